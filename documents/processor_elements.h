#pragma once
// The elements that store the hardware document's MIDI processors
// (`process`) and keyboard balances (`balance`), and their lists.

#include "documents/element_table.h"
#include "engine/records/processor_balance.h"

// Every attribute always written.
const ElementDescription<ProcessorRecord>& processElement();
// A key's minimum and maximum are written only where they differ from the
// defaults (1 and 126), as `balanceinmin` and `balanceinmax` children that
// name the key; on reading, such a child with no valid `pitch` or no `val`
// is ignored.
const ElementDescription<BalanceRecord>& balanceElement();

// The list elements, written only when the list holds an entry.
template <typename R>
Field<R> processListField(ProcessorList R::*member) {
  return Field<R>::list("listeprocess", member, processElement());
}
template <typename R>
Field<R> balanceListField(BalanceList R::*member) {
  return Field<R>::list("listebalance", member, balanceElement());
}

#pragma once
// The elements that store the translator's items, shared by the documents
// that hold them: `propage`, `note`, `chord`, `selecteur`, `sequence` and
// `mapping`, and their lists.

#include "documents/element_table.h"
#include "engine/records/item_params.h"
#include "engine/records/note_chord.h"
#include "engine/records/selecteur.h"

// The item's own values only; not written when all of them inherit.
const ElementDescription<ItemParams>& propageElement();
const ElementDescription<NoteRecord>& noteElement();
const ElementDescription<ChordRecord>& chordElement();
// Its trigger note is read into a note with the defaults first, and always
// written.
const ElementDescription<Selecteur>& selecteurElement();
const ElementDescription<SequenceRecord>& sequenceElement();
const ElementDescription<MappingRecord>& mappingElement();

// The list elements, written only when the list holds an entry.
template <typename R>
Field<R> noteListField(NoteList R::*member) {
  return Field<R>::list("listenote", member, noteElement());
}
template <typename R>
Field<R> chordListField(ChordList R::*member) {
  return Field<R>::list("listechord", member, chordElement());
}
template <typename R>
Field<R> sequenceListField(SequenceList R::*member) {
  return Field<R>::list("listesequence", member, sequenceElement());
}
template <typename R>
Field<R> mappingListField(MappingList R::*member) {
  return Field<R>::list("listemapping", member, mappingElement());
}

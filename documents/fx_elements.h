#pragma once
// The curve elements that the hardware, user, translator and score
// documents share: `fx` for one curve and `listefx` for a list of them.

#include "documents/element_table.h"
#include "engine/records/curves_programmes.h"

// All nine points always written, the name only when there is one.
const ElementDescription<SliderRecord>& fxElement();

// Written only when the list holds a curve.
template <typename R>
Field<R> fxListField(SliderList R::*member) {
  return Field<R>::list("listefx", member, fxElement());
}

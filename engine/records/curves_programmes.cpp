/*
 * Copies one programme set's slots to another, unless either is null.
 */
#include "engine/records/curves_programmes.h"

void assignProgrammeSet(ProgrammeSet* target, const ProgrammeSet* source) {
  if (target && source) target->programme = source->programme;
}

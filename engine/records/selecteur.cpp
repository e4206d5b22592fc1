/*
 * Clones a mapping, or builds a default one, with no chord playing.
 */
#include "engine/records/selecteur.h"

std::unique_ptr<MappingRecord> cloneMappingRecord(const MappingRecord* source) {
  auto clone = cloneOrDefault(source);
  clone->chordIndex = -1;
  return clone;
}

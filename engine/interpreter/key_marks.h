#pragma once
// The marks that the monitor's keyboard draws on trigger keys, written as
// styles, cells and documents become current.

#include "engine/records/translateur.h"

// A mark on the key, shown (`on`) or cleared, in the monitor's layer of
// trigger marks when `mark`, else in the layer released notes clear; the
// window learns of it through the key mark table.
void postMonitorKeyMark(int pitch, int channel, int sign, int colour, bool on, bool mark);
// The selecteur's own note and the notes of its trigger chords, moved by
// `transposition`.
void markSelecteurKeys(const Selecteur& selecteur, bool on, int defaultSign, int transposition);
template <typename List>
void markSequenceListKeys(const List& sequencesOrMappings, bool on) {
  for (const auto* entry : sequencesOrMappings) markSelecteurKeys(entry->selecteur, on, 1, 0);
}
void markCellListKeys(const CellList& cells, bool on);
void markStyleListKeys(const StyleList& styles, bool on);
void markCellSubListKeys(const CellRecord& cell, bool on);

#pragma once
// The marks that the monitor's keyboard draws on trigger keys, posted to
// the window message ring as styles, cells and documents become current.

#include "engine/records/translateur.h"

// A mark message: a note-on (shown) or note-off (cleared) on the key, whose
// data 2 carries the look; code GUI_KEY_MARK when `mark`, else
// GUI_KEY_UNMARK.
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

#pragma once
// The horizontal spacing of each measure: every position at which a note
// value or rest starts, with the width of the shortest value there, so
// that the score window spaces the measure by what it holds.
//
// The thread that holds the engine lock pair (the layout); the score
// window reads the slots under scoreMutex. Nothing here allocates.

#include "engine/records/partition.h"

// Where a position lies in its measure's slot.
struct SlotPosition {
  int offset = 0;  // the widths of the earlier positions
  int index = 0;
  int count = 0;
  int total = 1;  // the measure's total width
};

// Records a value of `valueCode` at `unitTick` (unit ticks from the start
// of `measure`; a tick past the measure's length falls in a later one).
// A position already there keeps the smaller width; a new one past the
// slot's 128 is dropped.
void recordSlotEntry(int unitTick, int valueCode, int systemIndex, int measure, int measureLength,
                     TavuPartition& score);
// The width of the position at `unitTick`, with `where` it lies; 0 and
// the empty position when the slot does not hold it.
int findScoreEventInGroup(int unitTick, int systemIndex, int measure, SlotPosition& where, int measureLength,
                          const TavuPartition& score);

#pragma once
// The rhythm synthesis: each voice's groups and each displayed track's
// events written as note values, rests, ties and beams, measure by
// measure, into the events' groups, with every position recorded in its
// measure's spacing. Lanes 0-3 are the voices, 4-19 the tracks.
//
// The thread that holds the engine lock pair (the layout), after the
// compile and the chaining; one synthesis at a time. A lane carries at
// most 64 pieces into later measures; the rest are left unbeamed.

#include "engine/records/partition.h"

// Every measure of every system, unless both rhythms are drawn graphically.
// A system that reads what its last synthesis in the same layout read
// keeps what that wrote: only the systems an edit touched are written
// again.
void layoutScoreSynthesis();
// Measure `measure` of the system at `systemIndex`, whose events are
// [first, end) (an empty range for a measure without events), on every
// lane that is shown.
void buildScoreSynthesis(SystemRecord& system, int systemIndex, int first, int end, int measure);

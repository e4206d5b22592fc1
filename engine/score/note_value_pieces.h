#pragma once
// Note values, and the splitting of a span of time into at most 16
// printable values with ties, which the rhythm synthesis draws. Lengths in
// "ticks" are 960 a quarter note; in "unit ticks", 960 a beat unit.

#include <array>

#include "engine/records/partition.h"
#include "engine/records/tuning.h"

inline constexpr std::array<int, 30> noteValueTable = {6720, 5760, 3840, 3360, 2880, 1920, 1680, 1440, 1280, 960,
                                                       840,  720,  640,  480,  420,  360,  320,  240,  192,  180,
                                                       160,  137,  120,  106,  96,   80,   60,   40,   0,    0};
constexpr int kEmptyPlaceholderCode = 29;

// 0 for an unknown code.
int noteValueTicks(int code);
// The value's length in unit ticks of the record's beat (a record without a
// usable beat counts in quarter notes).
int durationTicks(int code, const TempoRecord& tempo);

std::unique_ptr<ScoreEventGroup> newScoreEventGroup();
// Index of the new piece; -1 when the group is full.
int addScoreEventToGroup(ScoreEventGroup& group, int pieceTicks, int pieceStart, int measureIndex, int valueCode,
                         bool isRest);
// The new count; -1 when the two together would fill the group.
int mergeScoreEventGroups(ScoreEventGroup& target, const ScoreEventGroup& source);
void markGroupTies(ScoreEventGroup& group);
void reverseGroupPieces(ScoreEventGroup& group, bool includeLast);

// How a span is split: the measure's beat, its beat groups, and whether
// neighbouring values may merge (mergeMode 2: the plain rows only; above 2:
// all of them).
struct SplitRules {
  int unitsPerMeasure = 4;
  int unitLength = 24;  // 96ths of a whole note
  const int* beatGroupTable = nullptr;
  int beatGroupCount = 0;
  bool mergeAllowed = false;
  int mergeMode = 0;
};
// Splits `spanLength` unit ticks from `spanStart` (counted from the start
// of the reference measure) into note values; the first piece starts at
// `firstPieceStart`. The piece count, or -1 when the group filled up.
int rebuildScoreEventGroup(ScoreEventGroup& group, int spanStart, int firstPieceStart, int spanLength,
                           const SplitRules& rules, bool isRest);

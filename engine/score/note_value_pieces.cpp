#include "engine/score/note_value_pieces.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kMaxPieces = 16;
constexpr int kUnitTicks = 960;
constexpr int kQuarterBeat = 24;

struct MergeRow {
  int previous, current, merged;
  bool plain;  // applies from mergeMode 2; the others above 2
};
constexpr MergeRow kMergeRows[] = {
    {9, 9, 5, true},     {13, 9, 7, true},    {12, 12, 8, true},   {9, 13, 7, false},   {13, 13, 9, false},
    {17, 13, 11, false}, {16, 16, 12, false}, {13, 17, 11, false}, {17, 17, 13, false}, {22, 17, 15, false},
    {17, 22, 15, false}, {22, 22, 17, false}, {26, 22, 19, false}, {22, 26, 19, false}, {26, 26, 22, false},
};

int mergedCode(int previous, int current, int mergeMode) {
  for (const MergeRow& row : kMergeRows)
    if (row.previous == previous && row.current == current && (row.plain ? mergeMode >= 2 : mergeMode > 2))
      return row.merged;
  return -1;
}

// Merges neighbours of one kind in one measure until none merges.
void mergePieces(ScoreEventGroup& group, int mergeMode) {
  for (int i = 1; i < group.count;) {
    ScoreEventPiece& previous = group.pieces[i - 1];
    const ScoreEventPiece& current = group.pieces[i];
    int merged = previous.isRest == current.isRest && previous.measureIndex == current.measureIndex
                     ? mergedCode(previous.valueCode, current.valueCode, mergeMode)
                     : -1;
    if (merged < 0) {
      ++i;
      continue;
    }
    previous.valueCode = merged;
    previous.pieceTicks += current.pieceTicks;
    std::move(group.pieces.begin() + i + 1, group.pieces.begin() + group.count, group.pieces.begin() + i);
    --group.count;
    i = 1;
  }
}

}  // namespace

int noteValueTicks(int code) {
  return code >= 0 && code < static_cast<int>(noteValueTable.size()) ? noteValueTable[code] : 0;
}

int durationTicks(int code, const TempoRecord& tempo) {
  int beat = tempo.beatLength > 0 ? tempo.beatLength : kQuarterBeat;
  return static_cast<int>(static_cast<std::int64_t>(noteValueTicks(code)) * kQuarterBeat / beat);
}

std::unique_ptr<ScoreEventGroup> newScoreEventGroup() { return std::make_unique<ScoreEventGroup>(); }

int addScoreEventToGroup(ScoreEventGroup& group, int pieceTicks, int pieceStart, int measureIndex, int valueCode,
                         bool isRest) {
  if (group.count >= kMaxPieces) return -1;
  ScoreEventPiece& piece = group.pieces[group.count] = ScoreEventPiece{};
  piece.pieceTicks = pieceTicks;
  piece.pieceStart = pieceStart;
  piece.measureIndex = measureIndex;
  piece.valueCode = valueCode;
  piece.isRest = isRest ? 1 : 0;
  int index = group.count++;
  markGroupTies(group);
  return index;
}

int mergeScoreEventGroups(ScoreEventGroup& target, const ScoreEventGroup& source) {
  if (target.count + source.count >= kMaxPieces) return -1;
  for (int i = 0; i < source.count; ++i) {
    ScoreEventPiece& piece = target.pieces[target.count++] = source.pieces[i];
    piece.slotWidth = 0;
    piece.tieMark = 0;
  }
  markGroupTies(target);
  return target.count;
}

void markGroupTies(ScoreEventGroup& group) {
  for (int i = 0; i < group.count; ++i) {
    ScoreEventPiece& piece = group.pieces[i];
    piece.tieMark = 0;
    if (piece.isRest) continue;
    bool first = i == 0, last = i == group.count - 1;
    bool nextIsNote = !last && !group.pieces[i + 1].isRest;
    int previousMark = first ? 0 : group.pieces[i - 1].tieMark;
    if (previousMark == 0) {
      if (nextIsNote) piece.tieMark = 1;
    } else {
      piece.tieMark = nextIsNote ? 2 : 3;
    }
  }
}

void reverseGroupPieces(ScoreEventGroup& group, bool includeLast) {
  int n = includeLast ? group.count : group.count - 1;
  if (n < 2) return;
  int start = group.pieces[0].pieceStart;
  std::reverse(group.pieces.begin(), group.pieces.begin() + n);
  for (int i = 0; i < n; ++i) {
    group.pieces[i].pieceStart = start;
    start += group.pieces[i].pieceTicks;
  }
  markGroupTies(group);
}

int rebuildScoreEventGroup(ScoreEventGroup& group, int spanStart, int firstPieceStart, int spanLength,
                           const SplitRules& rules, bool isRest) {
  group.count = 0;
  // A measure without a usable beat is counted in 4/4.
  std::int64_t units = rules.unitsPerMeasure > 0 ? rules.unitsPerMeasure : 4;
  std::int64_t unitLength = rules.unitLength > 0 ? rules.unitLength : kQuarterBeat;
  std::int64_t measureLength = units * kUnitTicks;
  bool offBeat = spanStart % kUnitTicks != 0;
  bool beatRule = rules.beatGroupTable && rules.beatGroupCount > 0 && !(rules.mergeAllowed && !offBeat);
  // Beat units past the table are groups of their own.
  auto beatGroup = [&](std::int64_t tick) {
    std::int64_t unit = ((tick / kUnitTicks) % units + units) % units;
    return unit < rules.beatGroupCount ? rules.beatGroupTable[unit] : static_cast<int>(-1 - unit);
  };

  std::int64_t start = spanStart;
  std::int64_t remaining = spanLength;
  std::int64_t previousBeat = 0;
  bool reversed = false;
  while (remaining > 0) {
    std::int64_t space = measureLength - ((start % measureLength) + measureLength) % measureLength;
    // The longest value that fits, in the table's units: compared before
    // any division, most values are passed over at the cost of a compare.
    const std::int64_t fits = std::min(space, remaining) * unitLength / kQuarterBeat;
    const int startGroup = beatRule ? beatGroup(start) : 0;
    std::int64_t piece = 0;
    int code = 0;
    for (; code <= 27; ++code) {
      std::int64_t value = noteValueTable[code];
      if (value > fits) continue;
      piece = value * kQuarterBeat / unitLength;
      if (piece < 1) continue;
      if (beatRule && startGroup != beatGroup(start + piece - 1)) continue;
      break;
    }
    if (code > 27) break;
    bool first = group.count == 0;
    std::int64_t ticks = first ? piece - firstPieceStart + spanStart : piece;
    std::int64_t pieceStart = first ? firstPieceStart : start;
    if (addScoreEventToGroup(group, static_cast<int>(ticks), static_cast<int>(pieceStart),
                             static_cast<int>(start / measureLength), code, isRest) < 0)
      return -1;
    start += piece;
    remaining -= piece;
    std::int64_t beat = (start - 1) / kUnitTicks;
    if (beatRule && !first && beat != previousBeat && offBeat && !reversed) {
      reverseGroupPieces(group, false);
      reversed = true;
    }
    previousBeat = beat;
  }
  if (group.count == 0 && !isRest &&
      addScoreEventToGroup(group, 0, static_cast<int>(start), 0, kEmptyPlaceholderCode, false) < 0)
    return -1;
  if (rules.mergeAllowed) {
    mergePieces(group, rules.mergeMode);
    // A tie to a piece merged away ends with it.
    markGroupTies(group);
  }
  return group.count;
}

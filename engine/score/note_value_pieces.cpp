#include "engine/score/note_value_pieces.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

namespace {

constexpr int kMaxPieces = GroupPieces::kCapacity;
constexpr int kUnitTicks = 960;
constexpr int kQuarterBeat = 24;
// Codes 0-27, longest first, which a split may take.
constexpr int kPrintedValues = 28;
static_assert(std::is_sorted(noteValueTable.begin(), noteValueTable.begin() + kPrintedValues, std::greater<>()));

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
    for (int k = i + 1; k < group.count; ++k) group.pieces[k - 1] = group.pieces[k];
    --group.count;
    i = 1;
  }
}

// Ties are a function of the pieces' kinds alone: appending several and
// marking once gives what marking after each append does.
int appendPiece(ScoreEventGroup& group, int pieceTicks, int pieceStart, int measureIndex, int valueCode, bool isRest) {
  if (group.count >= kMaxPieces) return -1;
  ScoreEventPiece& piece = group.pieces.place(group.count) = ScoreEventPiece{};
  piece.pieceTicks = pieceTicks;
  piece.pieceStart = pieceStart;
  piece.measureIndex = measureIndex;
  piece.valueCode = valueCode;
  piece.isRest = isRest ? 1 : 0;
  return group.count++;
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
  int index = appendPiece(group, pieceTicks, pieceStart, measureIndex, valueCode, isRest);
  if (index >= 0) markGroupTies(group);
  return index;
}

int mergeScoreEventGroups(ScoreEventGroup& target, const ScoreEventGroup& source) {
  if (target.count + source.count >= kMaxPieces) return -1;
  for (int i = 0; i < source.count; ++i) {
    ScoreEventPiece& piece = target.pieces.place(target.count++) = source.pieces[i];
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
  for (int i = 0, k = n - 1; i < k; ++i, --k) std::swap(group.pieces[i], group.pieces[k]);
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

  std::int64_t start = spanStart;
  // The start's measure (rounded down) and its place in it, carried along
  // as the start advances so that a piece costs no division by the measure.
  std::int64_t measure = 0, position = 0;
  auto place = [&] {
    measure = start / measureLength - (start % measureLength < 0 ? 1 : 0);
    position = start - measure * measureLength;
  };
  place();
  // The beat group of a tick at `at` in its measure; beat units past the
  // table are groups of their own. A tick before the reference measure
  // counts its beat units towards zero.
  auto beatGroup = [&](std::int64_t at, bool before) {
    std::int64_t unit = at / kUnitTicks;
    if (before && at % kUnitTicks != 0 && ++unit == units) unit = 0;
    return unit < rules.beatGroupCount ? rules.beatGroupTable[unit] : static_cast<int>(-1 - unit);
  };

  std::int64_t remaining = spanLength;
  std::int64_t previousBeat = 0;
  bool reversed = false;
  int result = 0;
  while (remaining > 0) {
    // A piece never passes the bar line, so it ends in the start's measure.
    const std::int64_t space = measureLength - position;
    const bool before = start < 0;
    // The longest value that fits, in the table's units: the values too
    // long are passed over by a search before any division.
    const std::int64_t fits = std::min(space, remaining) * unitLength / kQuarterBeat;
    const int startGroup = beatRule ? beatGroup(position, before) : 0;
    std::int64_t piece = 0;
    int code = static_cast<int>(std::partition_point(noteValueTable.begin(), noteValueTable.begin() + kPrintedValues,
                                                     [fits](int value) { return value > fits; }) -
                                noteValueTable.begin());
    for (; code < kPrintedValues; ++code) {
      std::int64_t value = noteValueTable[code];
      piece = unitLength == kQuarterBeat ? value : value * kQuarterBeat / unitLength;
      if (piece < 1) continue;
      if (beatRule && startGroup != beatGroup(position + piece - 1, before)) continue;
      break;
    }
    if (code >= kPrintedValues) break;
    bool first = group.count == 0;
    std::int64_t ticks = first ? piece - firstPieceStart + spanStart : piece;
    std::int64_t pieceStart = first ? firstPieceStart : start;
    // Rounded towards zero, as a division of the start would.
    std::int64_t measureIndex = measure + (before && position != 0 ? 1 : 0);
    if (appendPiece(group, static_cast<int>(ticks), static_cast<int>(pieceStart), static_cast<int>(measureIndex), code,
                    isRest) < 0) {
      result = -1;
      break;
    }
    start += piece;
    remaining -= piece;
    position += piece;
    if (position == measureLength) place();
    std::int64_t beat = (start - 1) / kUnitTicks;
    if (beatRule && !first && beat != previousBeat && offBeat && !reversed) {
      reverseGroupPieces(group, false);
      reversed = true;
    }
    previousBeat = beat;
  }
  if (result == 0 && group.count == 0 && !isRest &&
      appendPiece(group, 0, static_cast<int>(start), 0, kEmptyPlaceholderCode, false) < 0)
    result = -1;
  if (result == 0 && rules.mergeAllowed) mergePieces(group, rules.mergeMode);
  // Once, for every piece appended, and after a merge for a tie to a piece
  // merged away.
  markGroupTies(group);
  return result < 0 ? -1 : group.count;
}

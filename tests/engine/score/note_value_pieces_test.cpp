/*
 * Checks how a span of ticks is split into written note values, kept as tied pieces in a group.
 * The fixed cases build split rules, fill a group and compare it through piecesOf, which turns the
 * pieces into plain values that can be compared and printed. Others cover the size limit of a
 * group, the merging of two groups and reversing. The last test compares random spans with
 * straightforwardSplit, which tries the values one by one.
 */
#include "engine/score/note_value_pieces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// The tie is 0 for none, 1 where a tie starts, 2 in the middle and 3 where it ends; rests have 0.
struct Piece {
  int code, ticks, start, measure, tie;
  bool operator==(const Piece&) const = default;
};
// Lets gtest print pieces readably on a failure. It is found by argument-dependent lookup, so it
// has to stay in the namespace of Piece.
std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << "{code " << p.code << ", ticks " << p.ticks << ", start " << p.start << ", measure " << p.measure
             << ", tie " << p.tie << "}";
}

std::vector<Piece> piecesOf(const ScoreEventGroup& group) {
  std::vector<Piece> pieces;
  for (int i = 0; i < group.count; ++i) {
    const ScoreEventPiece& p = group.pieces[i];
    pieces.push_back({p.valueCode, p.pieceTicks, p.pieceStart, p.measureIndex, p.tieMark});
  }
  return pieces;
}

// Each beat is a group of its own. The array needs static storage, as the rules returned by
// fourFour merely point to it.
constexpr int kFourBeats[] = {0, 1, 2, 3};

SplitRules fourFour(bool mergeAllowed = false, int mergeMode = 0) {
  return {4, 24, kFourBeats, 4, mergeAllowed, mergeMode};
}

}  // namespace

TEST(NoteValues, TicksAndUnitTicksFollowTheBeat) {
  TempoRecord quarterBeat, dottedQuarterBeat, noBeat;
  quarterBeat.beatLength = 24;
  dottedQuarterBeat.beatLength = 36;
  struct Case {
    int code;
    const TempoRecord& tempo;
    int ticks, unitTicks;
  };
  // Unit ticks are the value's ticks times 24 over the beat length: 1440 * 24 / 36 = 960 and 480 *
  // 24 / 36 = 320. An unset beat leaves the ticks as they are; codes 29, 30 and -1 have no length.
  const Case cases[] = {
      {9, quarterBeat, 960, 960}, {7, dottedQuarterBeat, 1440, 960}, {13, dottedQuarterBeat, 480, 320},
      {9, noBeat, 960, 960},      {21, quarterBeat, 137, 137},       {29, quarterBeat, 0, 0},
      {30, quarterBeat, 0, 0},    {-1, quarterBeat, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(noteValueTicks(c.code), c.ticks);
    EXPECT_EQ(durationTicks(c.code, c.tempo), c.unitTicks);
  }
}

TEST(NoteValues, ASpanSplitsIntoValuesWithinBeatGroupsAndMeasures) {
  struct Case {
    const char* what;
    int spanStart, spanLength;
    SplitRules rules;
    bool rest;
    std::vector<Piece> expected;
  };
  constexpr int kSixEight[] = {0, 0, 0, 1, 1, 1};  // two groups of three eighths
  constexpr int kTwoInOne[] = {0, 0};
  // Starts and lengths count 960 per beat unit, whatever the unit is. In the first case a dotted
  // quarter from 0 would end in the second beat group, so a quarter fills 0-959 and an eighth
  // follows at 960. In 6/8 the unit is an eighth, so the dotted quarter takes 1440 * 24 / 12 =
  // 2880.
  const Case cases[] = {
      {"a dotted quarter on the beat, unmerged: quarter tied to eighth",
       0,
       1440,
       fourFour(),
       false,
       {{9, 960, 0, 0, 1}, {13, 480, 960, 0, 3}}},
      {"off the beat, merged in mode 3: eighth and quarter make a dotted quarter",
       480,
       1440,
       fourFour(true, 3),
       false,
       {{7, 1440, 480, 0, 0}}},
      {"on the beat with merging allowed the beat groups do not bind",
       0,
       1440,
       fourFour(true, 0),
       false,
       {{7, 1440, 0, 0, 0}}},
      {"off the beat, merged in mode 3: eighth and sixteenth make a dotted eighth",
       480,
       720,
       fourFour(true, 3),
       false,
       {{11, 720, 480, 0, 0}}},
      {"not in mode 2: the eighth-sixteenth row is no plain one",
       480,
       720,
       fourFour(true, 2),
       false,
       {{13, 480, 480, 0, 1}, {17, 240, 960, 0, 3}}},
      {"the same in mode 2: the eighth-quarter row is a plain one",
       480,
       1440,
       fourFour(true, 2),
       false,
       {{7, 1440, 480, 0, 0}}},
      {"off the beat across beats: eighth, quarter, eighth",
       480,
       1920,
       fourFour(),
       false,
       {{13, 480, 480, 0, 1}, {9, 960, 960, 0, 2}, {13, 480, 1920, 0, 3}}},
      {"across the bar line, in two measures",
       2880,
       1920,
       fourFour(),
       false,
       {{9, 960, 2880, 0, 1}, {9, 960, 3840, 1, 3}}},
      {"a rest has no ties", 0, 1440, fourFour(), true, {{9, 960, 0, 0, 0}, {13, 480, 960, 0, 0}}},
      {"no length: one empty piece for a note", 960, 0, fourFour(), false, {{29, 0, 960, 0, 0}}},
      {"no length: nothing for a rest", 960, 0, fourFour(), true, {}},
      {"6/8: three eighth beats make a dotted quarter",
       0,
       2880,
       {6, 12, kSixEight, 6, true, 3},
       false,
       {{7, 2880, 0, 0, 0}}},
      {"5/4: nothing crosses the bar line",
       0,
       5760,
       {5, 24, nullptr, 0, true, 3},
       false,
       {{2, 3840, 0, 0, 1}, {9, 960, 3840, 0, 2}, {9, 960, 4800, 1, 3}}},
      {"no usable beat counts as 4/4",
       0,
       1440,
       {0, 0, kFourBeats, 4, false, 0},
       false,
       {{9, 960, 0, 0, 1}, {13, 480, 960, 0, 3}}},
      {"beat units past the table are groups of their own",
       0,
       3840,
       {4, 24, kTwoInOne, 2, false, 0},
       false,
       {{5, 1920, 0, 0, 1}, {9, 960, 1920, 0, 2}, {9, 960, 2880, 0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScoreEventGroup group;
    group.count = 5;  // emptied first
    int count = rebuildScoreEventGroup(group, c.spanStart, c.spanStart, c.spanLength, c.rules, c.rest);
    EXPECT_EQ(count, static_cast<int>(c.expected.size()));
    EXPECT_EQ(piecesOf(group), c.expected);
  }
}

TEST(NoteValues, TheFirstPieceMayBeginBeforeTheEventItPrints) {
  ScoreEventGroup group;
  // The span starts at 0 but the event only at 240.
  ASSERT_EQ(rebuildScoreEventGroup(group, 0, 240, 960, fourFour(), false), 1);
  // The quarter covers 960 ticks from 0; cut off before 240 it keeps its code and has 960 - 240 =
  // 720 ticks left.
  EXPECT_EQ(piecesOf(group), (std::vector<Piece>{{9, 720, 240, 0, 0}}));
}

TEST(NoteValues, AGroupHoldsSixteenPiecesAtMost) {
  ScoreEventGroup group;
  // Adding returns the index of the new piece, or -1 once the group is full. The tie marks span
  // the whole group afterwards: 1 on the first piece, 3 on the last and 2 in between.
  for (int i = 0; i < 16; ++i) ASSERT_EQ(addScoreEventToGroup(group, 60, 60 * i, 0, 26, false), i);
  EXPECT_EQ(addScoreEventToGroup(group, 60, 960, 0, 26, false), -1);
  EXPECT_EQ(group.count, 16);
  EXPECT_EQ(group.pieces[0].tieMark, 1);
  EXPECT_EQ(group.pieces[7].tieMark, 2);
  EXPECT_EQ(group.pieces[15].tieMark, 3);

  ScoreEventGroup eight, other;
  for (int i = 0; i < 8; ++i) {
    addScoreEventToGroup(eight, 60, 60 * i, 0, 26, false);
    addScoreEventToGroup(other, 60, 60 * i, 0, 26, true);
  }
  // A merge to 16 pieces is refused, though adding one by one gets that far: 8 + 8 leaves the
  // target at 8, while 8 + 7 = 15 goes through.
  EXPECT_EQ(mergeScoreEventGroups(eight, other), -1);
  EXPECT_EQ(eight.count, 8);
  other.count = 7;
  // Planted to tell two fields apart: a merged piece loses its slot width but keeps its beams.
  other.pieces[0].slotWidth = 5;
  other.pieces[0].beamsToNext[1] = 2;
  EXPECT_EQ(mergeScoreEventGroups(eight, other), 15);
  EXPECT_EQ(eight.pieces[8].slotWidth, 0);
  EXPECT_EQ(eight.pieces[8].beamsToNext[1], 2);
  EXPECT_EQ(eight.pieces[7].tieMark, 3) << "a rest follows";

  // A split that cannot end in sixteen values keeps what it made.
  ScoreEventGroup full;
  // No piece crosses a bar line, so sixteen of them reach 16 * 3840 = 61440 ticks at most, far
  // short of this span.
  EXPECT_EQ(rebuildScoreEventGroup(full, 0, 0, 2'000'000'000, fourFour(), false), -1);
  EXPECT_EQ(full.count, 16);
}

TEST(NoteValues, ReversingRestartsThePiecesFromTheFirstStart) {
  ScoreEventGroup group;
  addScoreEventToGroup(group, 480, 100, 0, 13, false);
  addScoreEventToGroup(group, 960, 580, 0, 9, false);
  addScoreEventToGroup(group, 240, 1540, 0, 17, true);
  // With false the closing rest keeps its place; with true it moves to the front. Starts are
  // summed again from 100: 100 + 240 = 340, then 340 + 480 = 820. The tie marks follow the new
  // order.
  reverseGroupPieces(group, false);
  EXPECT_EQ(piecesOf(group), (std::vector<Piece>{{9, 960, 100, 0, 1}, {13, 480, 1060, 0, 3}, {17, 240, 1540, 0, 0}}));
  reverseGroupPieces(group, true);
  EXPECT_EQ(piecesOf(group), (std::vector<Piece>{{17, 240, 100, 0, 0}, {13, 480, 340, 0, 1}, {9, 960, 820, 0, 3}}));
}

namespace {

// The split as the rules read, dividing wherever they name a measure, a
// beat or a value's length in unit ticks; without merging.
int straightforwardSplit(ScoreEventGroup& group, int spanStart, int firstPieceStart, int spanLength,
                         const SplitRules& rules, bool isRest) {
  group.count = 0;
  const std::int64_t units = rules.unitsPerMeasure > 0 ? rules.unitsPerMeasure : 4;
  const std::int64_t unitLength = rules.unitLength > 0 ? rules.unitLength : 24;
  const std::int64_t measure = units * 960;
  const bool offBeat = spanStart % 960 != 0;
  const bool beatRule = rules.beatGroupTable && rules.beatGroupCount > 0 && !(rules.mergeAllowed && !offBeat);
  // The double modulo brings negative units into the measure. A unit past the table gets a
  // negative number of its own: units 2 and 3 after a table of two give -3 and -4, which match
  // neither each other nor a group in the tables used here.
  auto beatGroup = [&](std::int64_t tick) {
    std::int64_t unit = ((tick / 960) % units + units) % units;
    return unit < rules.beatGroupCount ? rules.beatGroupTable[unit] : -1 - unit;
  };
  std::int64_t start = spanStart, remaining = spanLength, previousBeat = 0;
  bool reversed = false;
  while (remaining > 0) {
    // Room up to the next bar line, or a full measure when start lies on one. Adding the measure
    // before the second modulo keeps this true for starts below 0.
    const std::int64_t space = measure - (start % measure + measure) % measure;
    std::int64_t piece = 0;
    int code = 0;
    // The first code whose value fits is taken, so the order of noteValueTable decides the split.
    for (; code <= 27; ++code) {
      const std::int64_t value = noteValueTable[code];
      piece = value * 24 / unitLength;
      // Space and remainder are scaled by unitLength / 24 to compare with the table's value.
      // Requiring a piece of at least 1 rejects values that round to nothing and would leave start
      // where it is. The group is tested at the last tick, start + piece - 1, so a value may end
      // right on a boundary.
      if (value <= space * unitLength / 24 && value <= remaining * unitLength / 24 && piece >= 1 &&
          (!beatRule || beatGroup(start) == beatGroup(start + piece - 1)))
        break;
    }
    // No value fits what is left of the span: it is dropped, and the pieces made so far stand.
    if (code > 27) break;
    const bool first = group.count == 0;
    if (addScoreEventToGroup(group, static_cast<int>(first ? piece - firstPieceStart + spanStart : piece),
                             static_cast<int>(first ? firstPieceStart : start), static_cast<int>(start / measure), code,
                             isRest) < 0)
      return -1;
    // Advances by the full value even when the first piece was shortened for a later start, so the
    // pieces after it stay in place.
    start += piece;
    remaining -= piece;
    const std::int64_t beat = (start - 1) / 960;
    if (beatRule && !first && beat != previousBeat && offBeat && !reversed) {
      reverseGroupPieces(group, false);
      reversed = true;
    }
    previousBeat = beat;
  }
  if (group.count == 0 && !isRest) addScoreEventToGroup(group, 0, static_cast<int>(start), 0, 29, false);
  return group.count;
}

}  // namespace

// Spans anywhere, before the reference measure too, in common and odd
// measures and beats, against the split as the rules read.
TEST(NoteValues, EverySplitIsThatOfTheRulesAsTheyRead) {
  // A fixed seed repeats the same rounds, so the round number in a failure message can be found
  // again.
  std::mt19937 random(20261216);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // Twelve entries match the largest group count picked below; a shorter row could be read past
  // its end.
  constexpr int kTables[][12] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                                 {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3},
                                 {0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4}};
  constexpr int kBeats[] = {24, 12, 36, 6, 48, 18, 0, 7};
  for (int round = 0; round < 20000; ++round) {
    SplitRules rules;
    rules.unitsPerMeasure = pick(0, 12);
    rules.unitLength = kBeats[pick(0, 7)];
    rules.beatGroupTable = pick(0, 5) == 0 ? nullptr : kTables[pick(0, 2)];
    rules.beatGroupCount = pick(0, 12);
    rules.mergeAllowed = pick(0, 1) == 1;
    rules.mergeMode = pick(0, 1);  // no row merges: the merge has its own cases
    const int grain = pick(0, 2) == 0 ? 1 : 120;
    const int spanStart = pick(-40, 40) * grain * (pick(0, 3) == 0 ? 37 : 1);
    const int firstPieceStart = pick(0, 3) == 0 ? spanStart + pick(0, 480) : spanStart;
    const int spanLength = pick(0, 3) == 0 ? pick(0, 20000) : pick(0, 64) * 120;
    const bool rest = pick(0, 1) == 1;
    SCOPED_TRACE(testing::Message() << "round " << round << ": span " << spanStart << " + " << spanLength << ", "
                                    << rules.unitsPerMeasure << " units of " << rules.unitLength);
    ScoreEventGroup split, expected;
    // A leftover count, which the split has to discard before it fills the group.
    split.count = 3;
    const int count = rebuildScoreEventGroup(split, spanStart, firstPieceStart, spanLength, rules, rest);
    ASSERT_EQ(count, straightforwardSplit(expected, spanStart, firstPieceStart, spanLength, rules, rest));
    ASSERT_EQ(piecesOf(split), piecesOf(expected));
  }
}

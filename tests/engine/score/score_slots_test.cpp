// The spacing of a measure: positions by unit tick with the width of the
// shortest value there and the offsets that follow. Widths are a value's
// ticks plus 100 x proportionality (5 by default): a quarter 1460, an
// eighth 980, a half 2420.

#include "engine/score/score_slots.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/solution_fixture.h"

namespace {

constexpr int kQuarterCode = 9;
constexpr int kEighthCode = 13;
constexpr int kHalfCode = 5;
constexpr int kMeasure = 3840;  // 4/4

class SlotSpacing : public SolutionTest {
 protected:
  // Just measures 0, 1 and 255 of system 0 get a slot; the other pointers stay null, so a test
  // must keep to these three when it reads a slot.
  SlotSpacing() {
    score().order.layout = std::make_unique<ScoreLayout>();
    for (int m = 0; m < 2; ++m) slot(m) = newCompiledSlot();
    slot(255) = newCompiledSlot();
  }
  std::unique_ptr<CompiledSlot>& slot(int measure) { return score().order.layout->slots[0][measure]; }
  void record(int tick, int code, int measure = 0) { recordSlotEntry(tick, code, 0, measure, kMeasure, score()); }
  // Reads the first count entries, since what lies after them in the array is not part of the
  // spacing.
  std::vector<int> offsets(int measure = 0) {
    return {slot(measure)->offset.begin(), slot(measure)->offset.begin() + slot(measure)->count};
  }
};

// Entries arrive out of tick order and are still laid out by tick: 0, then 1460, then 1460 + 980 =
// 2440, and the half brings the total to 4860. An eighth at tick 0 then takes 480 off the first
// width, which moves both later offsets and the total down by 480.
TEST_F(SlotSpacing, SimultaneousValuesKeepTheShorterWidthAndLaterOffsetsShrink) {
  record(1920, kHalfCode);
  record(0, kQuarterCode);
  record(960, kEighthCode);
  EXPECT_EQ(offsets(), (std::vector<int>{0, 1460, 2440}));
  EXPECT_EQ(slot(0)->totalWidth, 4860);

  record(0, kEighthCode);
  record(0, kQuarterCode);  // wider: changes nothing
  EXPECT_EQ(slot(0)->count, 3);
  EXPECT_EQ(offsets(), (std::vector<int>{0, 980, 1960}));
  EXPECT_EQ(slot(0)->totalWidth, 4380);

  SlotPosition where;
  // The result is the width at the tick, while the offset is where it begins. Both are 980 here
  // because the first two positions are each an eighth wide.
  EXPECT_EQ(findScoreEventInGroup(960, 0, 0, where, kMeasure, score()), 980);
  EXPECT_EQ(where.offset, 980);
  EXPECT_EQ(where.index, 1);
  EXPECT_EQ(where.count, 3);
  EXPECT_EQ(where.total, 4380);
}

// Tick 4320 less one measure of 3840 is tick 480 of measure 1. The search carries over the same
// way, so both spellings of the place find the one entry.
TEST_F(SlotSpacing, ATickPastTheMeasureFallsInTheNext) {
  record(kMeasure + 480, kEighthCode);
  EXPECT_EQ(slot(0)->count, 0);
  ASSERT_EQ(slot(1)->count, 1);
  EXPECT_EQ(slot(1)->tickKey[0], 480);
  SlotPosition where;
  EXPECT_EQ(findScoreEventInGroup(kMeasure + 480, 0, 0, where, kMeasure, score()), 980);
  EXPECT_EQ(findScoreEventInGroup(480, 0, 1, where, kMeasure, score()), 980);
}

TEST_F(SlotSpacing, AnAbsentPositionHasNoWidthAndAWholeOfOne) {
  record(0, kQuarterCode);
  // Starts from sevens so that the zeros below prove the fields were written. The total becomes 1,
  // not 0, and so remains usable as a divisor.
  SlotPosition where{7, 7, 7, 7};
  EXPECT_EQ(findScoreEventInGroup(480, 0, 0, where, kMeasure, score()), 0);
  EXPECT_EQ(where.offset, 0);
  EXPECT_EQ(where.index, 0);
  EXPECT_EQ(where.count, 0);
  EXPECT_EQ(where.total, 1);
}

// Ticks 0 to 1270 fill the 128 positions; the last one, 1280, adds neither an entry nor width, and
// a search for it returns 0.
TEST_F(SlotSpacing, A129thPositionIsDropped) {
  for (int k = 0; k < 129; ++k) record(k * 10, kEighthCode);
  EXPECT_EQ(slot(0)->count, 128);
  EXPECT_EQ(slot(0)->tickKey[127], 1270);
  EXPECT_EQ(slot(0)->totalWidth, 128 * 980);
  SlotPosition where;
  EXPECT_EQ(findScoreEventInGroup(1280, 0, 0, where, kMeasure, score()), 0);
}

// Places outside the layout tables are left alone.
TEST_F(SlotSpacing, NothingIsRecordedOutsideTheTables) {
  record(kMeasure, kQuarterCode, 255);  // measure 256
  record(-1, kQuarterCode);
  recordSlotEntry(0, kQuarterCode, kMaxSystems, 0, kMeasure, score());
  recordSlotEntry(0, kQuarterCode, 0, -1, kMeasure, score());
  // A measure length of 0 gives no way to split a tick into measures, so nothing is recorded.
  recordSlotEntry(0, kQuarterCode, 0, 0, 0, score());
  EXPECT_EQ(slot(0)->count, 0);
  EXPECT_EQ(slot(255)->count, 0);
  SlotPosition where;
  EXPECT_EQ(findScoreEventInGroup(kMeasure, 0, 255, where, kMeasure, score()), 0);
}

}  // namespace

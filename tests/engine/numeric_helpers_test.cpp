#include "engine/numeric_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

TEST(NumericHelpers, ClampAndWrapAround) {
  EXPECT_EQ(clampInt(-5, 0, 10), 0);
  EXPECT_EQ(clampInt(15, 0, 10), 10);
  EXPECT_EQ(clampInt(7, 0, 10), 7);
  struct Case {
    int i, n, next, prev;
  } cases[] = {{3, 4, 0, 2}, {0, 4, 1, 3}, {-1, 4, 0, 3}, {2, 4, 3, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(nextIndexWrap(c.i, c.n), c.next) << c.i;
    EXPECT_EQ(prevIndexWrap(c.i, c.n), c.prev) << c.i;
  }
}

TEST(NumericHelpers, ByteSwapFloatAndKeyCodes) {
  EXPECT_EQ(byteSwap32(0x11223344u), 0x44332211u);
  EXPECT_EQ(floatToInt(-2.9f), -2);
  EXPECT_EQ(floatToInt(2.9f), 2);
  struct Case {
    std::uint32_t in, out;
  } cases[] = {{38, 49}, {142, 50}, {34, 51},  {39, 52}, {40, 53},   {164, 54}, {143, 55},
               {33, 56}, {141, 57}, {136, 48}, {65, 65}, {255, 255}, {300, 300}};
  for (const Case& c : cases) EXPECT_EQ(remapKeyCode(c.in), c.out) << c.in;
}

TEST(HumaniseValue, ZeroAmountClampsAndStillDrawsOnce) {
  std::srand(7);
  std::rand();
  int expectedNext = std::rand();
  std::srand(7);
  EXPECT_EQ(humaniseValue(200, 0, 1, 127), 127);
  EXPECT_EQ(std::rand(), expectedNext);
  EXPECT_EQ(humaniseValue(-4, 0, 1, 127), 1);
}

// The last amount is one a document may hold.
TEST(HumaniseValue, StaysWithinBoundsAndLeavesLoUpward) {
  struct Case {
    int value, amount, lo, hi;
  } cases[] = {{1, 50, 1, 127}, {127, 50, 1, 127}, {64, 20, 1, 127},       {0, 1000, 0, 1000},
               {5, 300, 5, 5},  {64, 500, 60, 70}, {500, INT_MAX, 0, 1000}};
  for (const Case& c : cases) {
    std::srand(1);
    bool moved = false;
    for (int i = 0; i < 2000; ++i) {
      int v = humaniseValue(c.value, c.amount, c.lo, c.hi);
      ASSERT_GE(v, c.lo) << c.value << " " << c.amount;
      ASSERT_LE(v, c.hi) << c.value << " " << c.amount;
      moved |= v != c.value;
    }
    // Only a range of one value can never move.
    EXPECT_EQ(moved, c.lo != c.hi) << c.value << " " << c.amount;
  }
}

TEST(HumaniseValue, AnAmountWiderThanTheRoomIsAPercentageOfIt) {
  // From 50 in [0, 60] with amount 50: up, the room 10 is smaller than the
  // amount, so a draw d moves d * 10 / 100, at most 4; down, the room 50 is
  // not, so d moves d, at most 49.
  std::srand(3);
  int highest = 50, lowest = 50;
  for (int i = 0; i < 20000; ++i) {
    int v = humaniseValue(50, 50, 0, 60);
    highest = std::max(highest, v);
    lowest = std::min(lowest, v);
  }
  EXPECT_EQ(highest, 54);
  EXPECT_EQ(lowest, 1);
}

/*
 * Checks the wrapping millisecond arithmetic on plain values, then clock, sleep and timer in real
 * time, then timers and sleeps under a ScopedFakeClock, where each test moves time with advance().
 * Real-time tests leave wide margins for a busy machine; fake ones can test to the exact
 * millisecond.
 */
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "platform/clock/fake_clock.h"

using namespace platform;
using namespace std::chrono_literals;

TEST(ClockCompare, IsWrapSafe) {
  struct Case {
    TimeMs now, due;
    bool reached;
    // Signed, and negative once due has passed: from 0xFFFFFFF0 to 0x10 the 32-bit difference
    // wraps to 0x20, 32 ms ahead.
    std::int32_t until;
  } cases[] = {
      {100, 100, true, 0},
      {99, 100, false, 1},
      {101, 100, true, -1},
      {0xFFFFFFF0u, 0x10u, false, 0x20},  // due just past the wrap
      {0x10u, 0xFFFFFFF0u, true, -0x20},  // now just past the wrap
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timeReached(c.now, c.due), c.reached) << c.now << " " << c.due;
    EXPECT_EQ(msUntil(c.now, c.due), c.until) << c.now << " " << c.due;
  }
}

TEST(RealClock, StartsWellAboveZeroAndNeverGoesBack) {
  TimeMs first = nowMs();
  EXPECT_GT(first, 1'000'000u);
  TimeMs previous = first;
  for (int i = 0; i < 1000; ++i) {
    TimeMs now = nowMs();
    // Two readings within one millisecond are equal, which timeReached counts as reached.
    EXPECT_TRUE(timeReached(now, previous));
    previous = now;
  }
  sleepMs(20);
  EXPECT_GE(msUntil(first, nowMs()), 20);
}

TEST(RealClock, StopFlagEndsASleepEarly) {
  StopFlag stop;
  auto sleeper = std::async(std::launch::async, [&] { sleepMs(60'000, &stop); });
  std::this_thread::sleep_for(20ms);
  stop.request();
  // Far below the 60 s asked for, so only the stop can end the sleep in time.
  EXPECT_EQ(sleeper.wait_for(5s), std::future_status::ready);
}

TEST(RealOneShotTimer, FiresOnceOnAnotherThreadAndALaterStartSupersedes) {
  std::atomic<int> first{0}, second{0};
  std::promise<std::thread::id> firedOn;
  OneShotTimer timer;
  timer.start(30, [&] { ++first; });
  timer.start(10, [&] {
    // Counted before the promise is set, so the test sees it once the future is ready.
    ++second;
    firedOn.set_value(std::this_thread::get_id());
  });
  auto fired = firedOn.get_future();
  ASSERT_EQ(fired.wait_for(5s), std::future_status::ready);
  EXPECT_NE(fired.get(), std::this_thread::get_id());
  // Long enough to pass the first start's 30 ms, had it still been pending.
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST(FakeClock, TimersFollowTheClockAndCancelOrSupersede) {
  ScopedFakeClock fake;
  std::vector<int> fired;
  OneShotTimer a, b, c;
  a.start(500, [&] { fired.push_back(1); });
  b.start(200, [&] { fired.push_back(2); });
  c.start(300, [&] { fired.push_back(3); });
  c.cancel();
  fake->advance(199);
  EXPECT_TRUE(fired.empty());
  // Superseding restarts the delay from now.
  a.start(100, [&] { fired.push_back(4); });
  fake->advance(1);
  EXPECT_EQ(fired, (std::vector<int>{2}));
  // Restarted at 199, a is now due at 299, not 500; the clock stands at 200.
  fake->advance(99);
  EXPECT_EQ(fired, (std::vector<int>{2, 4}));
  fake->advance(1000);
  EXPECT_EQ(fired, (std::vector<int>{2, 4}));
}

TEST(FakeClock, OneAdvanceFiresDueTimersInDueOrder) {
  ScopedFakeClock fake;
  std::vector<int> fired;
  OneShotTimer late, early;
  // Started in the opposite order to their due times, so firing in start order would fail.
  late.start(50, [&] { fired.push_back(50); });
  early.start(20, [&] { fired.push_back(20); });
  fake->advance(100);
  EXPECT_EQ(fired, (std::vector<int>{20, 50}));
}

TEST(FakeClock, SleepersWakeWhenTheClockPassesTheirDueTime) {
  ScopedFakeClock fake;
  std::atomic<int> cycles{0};
  StopFlag stop;
  std::thread sleeper([&] {
    while (!stop.requested()) {
      sleepMs(10, &stop);
      if (!stop.requested()) ++cycles;
    }
  });
  // The sleep must have begun before time moves, or its 10 ms would count from a later moment.
  ASSERT_TRUE(fake->waitForSleepers(1));
  fake->advance(9);
  EXPECT_EQ(cycles, 0);
  for (int i = 1; i <= 3; ++i) {
    fake->advance(i == 1 ? 1 : 10);
    // Asleep again means the previous cycle has been counted.
    ASSERT_TRUE(fake->waitForSleepers(1));
    EXPECT_EQ(cycles, i);
  }
  stop.request();
  sleeper.join();
  EXPECT_EQ(cycles, 3);
}

#include "platform/clock/cycle_moment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

using platform::CycleMoment;
using platform::MicroTime;

namespace {

constexpr double kRate = 48000;
constexpr std::uint32_t kPeriod = 256;
constexpr double kPeriodUs = kPeriod * 1e6 / kRate;
constexpr MicroTime kStartUs = 1'000'000'000;
constexpr int kCycles = 2000;
// Cycles until a wake-up on time has come, at the start and after a pause.
constexpr int kSettle = 16;

// A stream of cycles whose callbacks wake at their true moments plus a
// delay: each must be placed at its true moment, however late it woke.
TEST(CycleMoment, PlacesEachCycleAtItsFramesMoment) {
  struct Case {
    const char* name;
    bool lateWakeUps;     // all but every kSettle-th wake late at random
    double ppm;           // how much faster the audio clock runs
    int skipAt, skipped;  // an xrun: cycles neither rendered nor woken
    int pauseAt;          // callbacks stop for 3 s, longer than the window, the frames with them
    std::uint32_t firstFrame;
    MicroTime tolerance;
  } cases[] = {
      {"on time", false, 0, -1, 0, -1, 12345, 1},
      {"late wake-ups", true, 0, -1, 0, -1, 12345, 1},
      // The window lags a slower audio clock by as far as it drifts in it.
      {"audio clock 100 ppm fast", true, 100, -1, 0, -1, 0, 210},
      {"audio clock 100 ppm slow", true, -100, -1, 0, -1, 0, 210},
      {"xrun across the frames' wrap", true, 0, 700, 7, -1, 0xFFFFFFFFu - 700 * kPeriod, 1},
      {"long pause", true, 0, -1, 0, 700, 12345, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CycleMoment moment(kRate);
    std::mt19937 random(7);
    std::uniform_int_distribution<MicroTime> lateness(1, 3000);
    std::int64_t cycle = 0;
    MicroTime pausedUs = 0;
    int settledAt = kSettle;
    int wrong = 0;
    for (int n = 0; n < kCycles; ++n, ++cycle) {
      if (n == c.skipAt) cycle += c.skipped;
      if (n == c.pauseAt) {
        pausedUs += 3'000'000;
        settledAt = n + kSettle;
      }
      const std::uint32_t frame = c.firstFrame + static_cast<std::uint32_t>(cycle) * kPeriod;
      const MicroTime due = kStartUs + pausedUs + std::llround(cycle * kPeriodUs / (1 + c.ppm * 1e-6));
      const MicroTime late = c.lateWakeUps && n % kSettle != 0 ? lateness(random) : 0;
      const MicroTime placed = moment.place(frame, due + late);
      if (n >= settledAt && std::llabs(placed - due) > c.tolerance) {
        if (++wrong <= 3) ADD_FAILURE() << "cycle " << n << " placed " << placed - due << " us from its moment";
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace

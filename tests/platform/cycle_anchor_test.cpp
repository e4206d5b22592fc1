#include "platform/jack/cycle_anchor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "platform/clock/cycle_moment.h"
#include "platform/sound/render_clock.h"

using platform::CycleMoment;
using platform::MicroTime;
using platform::jack::CycleAnchor;
using platform::jack::placeAudioCycle;

namespace {

constexpr double kRate = 48000;
constexpr double kFramesPerMicro = kRate / 1e6;
constexpr std::uint32_t kPeriod = 256;
constexpr double kPeriodUs = kPeriod * 1e6 / kRate;
constexpr int kCycles = 2000;
// Cycles until a wake-up on time has come.
constexpr int kSettle = 16;

// The MIDI client wakes first in the graph, on time every kSettle-th cycle;
// the audio client after it, later by what the clients before it took,
// which wanders over seconds: its own least gap differs from the MIDI
// client's, differently window by window. An input stamped through the
// MIDI client's placement must still be answered on its own frame a period
// on, in whichever order the clients ran.
TEST(CycleAnchor, InputsAreAnsweredOnTheirFramesWhateverEachClientsWakeUps) {
  struct Case {
    const char* name;
    bool midiFirst;  // the MIDI client's cycle runs before the audio client's
    std::uint32_t firstFrame;
  } cases[] = {
      {"MIDI client first", true, 12345},
      {"audio client first", false, 12345},
      {"across the frames' wrap", true, 0xFFFFFFFFu - 700 * kPeriod},
  };
  const MicroTime startUs = platform::steadyMicros();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CycleAnchor shared;
    CycleMoment midiMoment(kRate), audioMoment(kRate);
    std::mt19937 random(11);
    std::uniform_int_distribution<MicroTime> midiLate(0, 300), audioExtra(0, 200);
    std::uniform_int_distribution<std::uint32_t> offsetIn(0, kPeriod - 1);
    MicroTime stamped = 0;  // the latest input's moment, and its offset
    std::uint32_t offset = 0;
    int wrong = 0;
    for (int n = 0; n < kCycles; ++n) {
      const std::uint32_t frame = c.firstFrame + static_cast<std::uint32_t>(n) * kPeriod;
      const MicroTime due = startUs + std::llround(n * kPeriodUs);
      const MicroTime midiWoke = due + 40 + (n % kSettle ? midiLate(random) : 0);
      const MicroTime graphUs = std::llround(90 + 60 * std::sin(n * kPeriodUs / 3e6 * 2 * M_PI));
      const MicroTime audioWoke = midiWoke + graphUs + audioExtra(random);
      auto midiCycle = [&] { shared.set(frame, midiMoment.place(frame, midiWoke)); };
      if (c.midiFirst) midiCycle();
      platform::sound::setRenderClock(
          {placeAudioCycle(shared, audioMoment, frame, audioWoke, kRate, kPeriod), kRate, static_cast<int>(kPeriod)});
      if (n > kSettle && stamped != 0) {
        const std::int64_t answered = platform::sound::answerFrame(stamped);
        if (answered != offset && ++wrong <= 3)
          ADD_FAILURE() << "cycle " << n << ": answered on frame " << answered << " instead of " << offset;
      }
      if (!c.midiFirst) midiCycle();
      offset = offsetIn(random);
      stamped = shared.last().momentOf(frame + offset, kFramesPerMicro);
    }
    EXPECT_EQ(wrong, 0);
  }
  platform::sound::setRenderClock({});
}

// With no anchor fresh for the cycle (no JACK MIDI client, or one that no
// longer runs) the audio client places its cycles by its own wake-ups.
TEST(CycleAnchor, WithoutAFreshAnchorTheAudioClientPlacesItsOwnCycles) {
  struct Case {
    const char* name;
    bool published;
    std::int64_t anchorPeriodsBack;  // where the anchor was last set
  } cases[] = {
      {"never set", false, 0},
      {"set five periods back", true, 5},
      {"set five periods ahead", true, -5},
  };
  const MicroTime startUs = platform::steadyMicros();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CycleAnchor shared;
    CycleMoment own(kRate);
    std::mt19937 random(5);
    std::uniform_int_distribution<MicroTime> late(1, 3000);
    int wrong = 0;
    for (int n = 0; n < kCycles; ++n) {
      const std::uint32_t frame = 777 + static_cast<std::uint32_t>(n) * kPeriod;
      const MicroTime due = startUs + std::llround(n * kPeriodUs);
      // Were it used, the anchor would place the cycle 5 ms off.
      if (c.published)
        shared.set(frame - static_cast<std::uint32_t>(c.anchorPeriodsBack * kPeriod),
                   due - std::llround(c.anchorPeriodsBack * kPeriodUs) + 5000);
      const MicroTime woke = due + (n % kSettle ? late(random) : 0);
      const MicroTime placed = placeAudioCycle(shared, own, frame, woke, kRate, kPeriod);
      if (n >= kSettle && std::llabs(placed - due) > 1 && ++wrong <= 3)
        ADD_FAILURE() << "cycle " << n << " placed " << placed - due << " us from its moment";
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace

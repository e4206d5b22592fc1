/*
 * Runs the outgoing MIDI clock on the fixture's fake time and compares the ticks sent, with their
 * times, and the status bar's count of late ones. The tests move time in two ways: run lets the
 * clock take its turns on the way, step jumps at once and so plays a stall. Clock state is
 * initialised and the ports opened before setMidiClock starts the ticks.
 */
#include "engine/midi/midi_clock_output.h"

#include <gtest/gtest.h>

#include "engine/clock_thread.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/status_message.h"
#include "tests/support/log_capture.h"
#include "tests/support/midi_output_fixture.h"

using MidiClockOutput = MidiOutputTest;

namespace {
// The MIDI timing clock, 24 to a quarter note: a quarter of 480 ms gives 480 / 24 = 20 ms between
// ticks.
constexpr MidiMsg kClock = 0xF8;
}

TEST_F(MidiClockOutput, ClockOutputStartsOnePeriodLater) {
  initClockState();
  openPorts({0, 0});
  platform::TimeMs t0 = fake->now();
  setMidiClock(false, true, 480);  // 20 ms a tick
  run(61);
  std::vector<Sent> expected = {{0, t0 + 20, kClock}, {1, t0 + 20, kClock}, {0, t0 + 40, kClock},
                                {1, t0 + 40, kClock}, {0, t0 + 60, kClock}, {1, t0 + 60, kClock}};
  EXPECT_EQ(sent(), expected);
}

TEST_F(MidiClockOutput, AnIncomingClockStopsTheInternalOneAndNonsenseIsIgnored) {
  initClockState();
  openPorts({0});
  setMidiClock(true, true, 480);
  EXPECT_TRUE(clockInputEnabled);
  run(100);
  EXPECT_TRUE(sentTo(0).empty());
  // The whole call is refused, so the input stays enabled although the first argument is false.
  setMidiClock(false, true, 0);
  EXPECT_TRUE(clockInputEnabled) << "a quarter of 0 ms changes nothing";
}

TEST_F(MidiClockOutput, AStalledClockThreadSendsOneTickAndCountsTheStallsInTheStatusBar) {
  LogCapture log;
  initClockState();
  openPorts({0});
  setMidiClock(false, true, 480);
  platform::TimeMs t0 = fake->now();
  step(60);  // three periods late
  EXPECT_EQ(sentTo(0).size(), 1u);
  // The ticks keep their grid after the stall: nothing at 79 ms, the next at 80, and the two
  // missed ones are not made up.
  run(19);
  EXPECT_EQ(sentTo(0).size(), 1u);
  step(1);
  EXPECT_EQ(sent().back(), (Sent{0, t0 + 80, kClock}));
  EXPECT_EQ(statusMessage(),
            "Tick du tempo sur Midi-Out dans le passe (1) : PC trop lent. Reglez la resolution du "
            "tempo dans le materiel.");
  step(100);
  EXPECT_NE(statusMessage().find("(2)"), std::string::npos) << statusMessage();
  EXPECT_TRUE(log.records().empty()) << "no box during a performance";
  resetMidiClockOutput();
  setMidiClock(false, true, 480);
  step(100);
  EXPECT_NE(statusMessage().find("(1)"), std::string::npos) << "counted again from a reset";
}

namespace {
struct IdleClockCase {
  const char* name;
  int cycleMs;
  int quarterMs;
  bool portOpen;
  std::uint32_t stallMs;  // one stall before the steady cycles, 0 none
  std::size_t ticks;      // at least, in 200 cycles
};
}  // namespace

// The status bar counted about 50 late ticks a second on an idle machine:
// a clock faster than the clock thread's cycle restarts from now at every
// cycle, which is no stall, and a stall with no device open delays nothing.
TEST_F(MidiClockOutput, NoLateTickIsCountedWithoutAStallOrWithoutAnOutput) {
  // At 500 ms a quarter, ticks are about 20.8 ms apart. 200 cycles of 5 ms last 1000 ms and hold
  // 48, one spared for rounding; cycles of 30 ms are longer than a tick, so each sends one, 200 in
  // all.
  const IdleClockCase cases[] = {
      {"a clock faster than the default cycle", 5, kFastestBeatMs, true, 0, 200},
      {"a clock at 120 beats a minute", 5, 500, true, 0, 47},
      {"a coarse cycle the user chose", 30, 500, true, 0, 200},
      {"a stall with no MIDI-out device open", 5, 480, false, 200, 0},
  };
  for (const IdleClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    initClockState();
    setStatusMessage("");
    tavuTimer timer;
    timer.setClockPeriod(c.cycleMs);
    clockThread = &timer;
    if (c.portOpen) openPorts({0});
    setMidiClock(false, true, c.quarterMs);
    if (c.stallMs > 0) step(c.stallMs);
    for (int i = 0; i < 200; ++i) step(c.cycleMs);
    // The timer lives on this turn's stack, so the global pointer must let go of it before the
    // turn ends.
    clockThread = nullptr;
    EXPECT_EQ(statusMessage(), "");
    EXPECT_GE(sentTo(0).size(), c.ticks) << "the clock still goes out";
    closeAllPorts();
  }
}

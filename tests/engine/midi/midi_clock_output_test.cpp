#include "engine/midi/midi_clock_output.h"

#include <gtest/gtest.h>

#include "engine/clock_thread.h"
#include "engine/status_message.h"
#include "tests/support/log_capture.h"
#include "tests/support/midi_output_fixture.h"

using MidiClockOutput = MidiOutputTest;

namespace {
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

// A hardware restart runs inside the engine lock while input arrives and
// the start-up silence ends on other threads. Closing a port or replacing
// the silence timer must not wait for a callback that waits for a lock the
// restart holds, and no callback may read a record the restart replaces. A
// deadlock ends the test run at once rather than hanging.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "engine/engine_locks.h"
#include "tests/support/midi_input_fixture.h"

using namespace std::chrono_literals;

namespace {

class MidiRestart : public MidiInputTest {
 protected:
  // Runs a restart on another thread; one that never ends is a deadlock,
  // which no test may survive.
  template <typename Restart>
  void restartWithin(const char* what, Restart&& restart) {
    auto done = std::async(std::launch::async, std::forward<Restart>(restart));
    if (done.wait_for(10s) == std::future_status::timeout) {
      std::fprintf(stderr, "%s: the restart is still blocked after 10 s: deadlock\n", what);
      std::_Exit(1);
    }
    done.get();
  }

  // Lets a callback started on another thread reach the lock it waits for.
  static void letItBlock() { std::this_thread::sleep_for(50ms); }
};

TEST_F(MidiRestart, ClosingAPortDoesNotWaitForInputThatWaitsForTheEngine) {
  restartWithin("closing a port", [&] {
    lockEngine();
    loopback->inject(keyboard, {0x90, 60, 100});  // delivered on the backend's thread
    letItBlock();
    initMidiEngine();
    unlockEngine(false, false);
  });
  EXPECT_TRUE(loopback->waitUntilDelivered());
  EXPECT_EQ(midiInRing.pendingEntries(), 0u) << "input during a restart is dropped";
}

TEST_F(MidiRestart, ClosingOnePortDoesNotWaitForItsInputEither) {
  restartWithin("closing one port", [&] {
    lockEngine();
    loopback->inject(keyboard, {0x90, 60, 100});
    letItBlock();
    closeMidiInPort(0);
    unlockEngine(false, false);
  });
  EXPECT_TRUE(loopback->waitUntilDelivered());
  EXPECT_TRUE(openMidiInPort(0, keyboard, 0, false, 0)) << "and it opens again";
  inject(makeMidiMsg(0x90, 61, 100));
  EXPECT_EQ(runEngine().size(), 1u);
}

TEST_F(MidiRestart, ReplacingTheSilenceTimerDoesNotWaitForItsEnd) {
  initMidiEngine();
  ASSERT_TRUE(openMidiOutPort(0, 0, 0));  // the end of the silence sends to it
  restartWithin("replacing the silence timer", [&] {
    lockEngine();
    allNotesOffSent = false;  // so that the end of the silence has something to send
    platform::TimeMs before = fake->now();
    std::thread clock([&] { fake->advance(500); });  // the silence ends on the clock's thread
    while (fake->now() == before) std::this_thread::yield();
    letItBlock();
    initMidiEngine();
    unlockEngine(false, false);
    clock.join();
  });
  EXPECT_FALSE(midiInputEnabled) << "the superseded silence does not end the new one";
  fake->advance(500);
  EXPECT_TRUE(midiInputEnabled);
}

TEST_F(MidiRestart, TheHardwareRecordIsReplacedWhileInputArrives) {
  hardware().inputProcessors.insert(nullptr, -1)->chandest = 2;
  std::thread loads([&] {
    for (int i = 0; i < 200; ++i) {
      lockEngine();
      currentSolution->hardware = cloneMateriel(currentSolution->hardware.get());
      unlockEngine(false, false);
    }
  });
  // Input on the backend's thread, output as the clock thread sends it.
  std::thread output([] {
    for (int i = 0; i < 200; ++i) sendMidi(makeMidiMsg(0xB0, 7, i % 128), -1, 0);
  });
  for (int i = 0; i < 200; ++i) loopback->inject(keyboard, {0x90, static_cast<std::uint8_t>(i % 128), 100});
  output.join();
  loads.join();
  EXPECT_TRUE(loopback->waitUntilDelivered());
  EXPECT_EQ(midiInRing.pendingEntries(), 200u);
  runEngine();
}

}  // namespace

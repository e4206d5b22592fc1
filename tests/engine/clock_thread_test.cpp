/*
 * Checks the clock cycle, called directly or run by a tavuTimer, and how its wake-ups let the
 * event thread notice a stop. The tests with a running timer step a fake clock: they wait until
 * the thread sleeps, advance the time, wait for the next sleep and then read the counters of the
 * recording doubles. The message rings outlive a test, so the tests that cause wake-ups take off
 * what these left.
 */
#include "engine/clock_thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "engine/engine_locks.h"
#include "engine/event_thread.h"
#include "platform/clock/fake_clock.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/ring_helpers.h"

using namespace std::chrono_literals;

TEST(ClockThread, WakesTheConsumersOnThe42ndCycleThenEvery41) {
  RecordingNeighbours neighbours;
  RecordingEngineSteps steps;
  initClockState();
  std::vector<int> wakeCycles;
  for (int cycle = 1; cycle <= 170; ++cycle) {
    int before = RecordingNeighbours::wakeFrames;
    timerTick();
    if (RecordingNeighbours::wakeFrames > before) wakeCycles.push_back(cycle);
  }
  EXPECT_EQ(wakeCycles, (std::vector<int>{42, 83, 124, 165}));
  // Each wake-up is a tick for the windows and a null entry for the engine.
  auto ticks = drainGuiMessages();
  ASSERT_EQ(ticks.size(), 4u);
  for (const GuiMessage& tick : ticks) {
    EXPECT_EQ(tick.code, GUI_TICK);
    EXPECT_EQ(tick.a, -1);
  }
  popMidiInEntries(4);
}

TEST(ClockThread, PollsTheJoysticksUnderEngineMutexOnlyWhileTheSurfaceExists) {
  RecordingNeighbours neighbours;
  initClockState();
  lockEngineMutex();
  // Surface closed: the cycle never waits for engineMutex.
  auto closed = std::async(std::launch::async, runClockCycle);
  // EXPECT rather than ASSERT: returning here with the mutex held would leave the future's
  // destructor waiting for a cycle that may never end.
  EXPECT_EQ(closed.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(RecordingNeighbours::joystickPolls, 0);

  RecordingNeighbours::surfaceExists = true;
  auto open = std::async(std::launch::async, runClockCycle);
  EXPECT_EQ(open.wait_for(30ms), std::future_status::timeout);
  unlockEngineMutex();
  ASSERT_EQ(open.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(RecordingNeighbours::joystickPolls, 1);
  EXPECT_EQ(RecordingNeighbours::resendClears, 1);
}

TEST(ClockThread, APeriodSetBeforeTheThreadRunsTakesEffectAtTheFirstSleep) {
  platform::ScopedFakeClock fake;
  RecordingNeighbours neighbours;
  RecordingNeighbours::surfaceExists = true;  // each cycle then polls the joysticks once
  tavuTimer timer;
  timer.setClockPeriod(25);
  ASSERT_TRUE(timer.run());
  // Time may move only once the thread sleeps; moved earlier, the sleep would start from the later
  // time and end late.
  ASSERT_TRUE(fake->waitForSleepers(1));
  fake->advance(24);
  ASSERT_TRUE(fake->waitForSleepers(1));
  EXPECT_EQ(RecordingNeighbours::joystickPolls, 0);
  fake->advance(1);
  ASSERT_TRUE(fake->waitForSleepers(1));
  EXPECT_EQ(RecordingNeighbours::joystickPolls, 1);
  timer.setClockPeriod(5);
  fake->advance(25);  // the sleep under way keeps its period
  ASSERT_TRUE(fake->waitForSleepers(1));
  fake->advance(5);
  ASSERT_TRUE(fake->waitForSleepers(1));
  // Polls at 25, 50 and 55 ms: the period of 5 first counts for the sleep begun at 50.
  EXPECT_EQ(RecordingNeighbours::joystickPolls, 3);
  timer.stop();
}

namespace {
// The limit runs on the real clock, so a fake one that stands still cannot stall it.
bool eventually(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Runs the event thread and waits until it has emptied the input ring.
void runWithEmptyRing(tavuThread& events) {
  // ASSERT needs a function returning void, and a failure leaves only this helper, not the test
  // that called it.
  ASSERT_TRUE(events.run());
  pushMidiInEvent(makeMidiMsg(0x90, 60, 100));
  ASSERT_TRUE(eventually([] { return !RecordingEngineSteps::events().empty(); }));
}
}  // namespace

TEST(WorkerThreads, WithNoInputAStopIsSeenOnThe42ndClockPeriod) {
  platform::ScopedFakeClock fake;
  RecordingNeighbours neighbours;
  RecordingEngineSteps steps;
  tavuTimer timer;
  tavuThread events;
  runWithEmptyRing(events);
  ASSERT_TRUE(timer.run());
  ASSERT_TRUE(fake->waitForSleepers(1));
  events.requestStop();
  // Each advance of 10 ms runs one cycle, and the first 41 give the event thread no entry that
  // would make it look at the stop.
  for (int cycle = 1; cycle <= 41; ++cycle) {
    fake->advance(10);
    ASSERT_TRUE(fake->waitForSleepers(1));
    ASSERT_TRUE(events.running()) << "stopped after cycle " << cycle;
  }
  fake->advance(10);
  EXPECT_TRUE(eventually([&] { return !events.running(); }));
  timer.stop();
  events.stop();
  // The 42nd cycle also left a tick for the windows.
  drainGuiMessages();
}

TEST(WorkerThreads, WakeConsumersLetsTheEventThreadSeeAStopAtOnce) {
  RecordingEngineSteps steps;
  tavuThread events;
  runWithEmptyRing(events);
  events.requestStop();
  // A real pause, which shows that the request alone does not wake the thread.
  std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(events.running());
  wakeConsumers();
  EXPECT_TRUE(eventually([&] { return !events.running(); }));
  events.stop();
  EXPECT_EQ(drainGuiMessages().size(), 1u);
}

TEST(WorkerThreads, StoppingTheEventThreadNeedsNoClockThread) {
  tavuThread events;
  ASSERT_TRUE(events.run());
  events.stop();
  EXPECT_FALSE(events.running());
}

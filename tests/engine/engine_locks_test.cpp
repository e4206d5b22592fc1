/*
 * Checks that lockEngine and unlockEngine take and free the engine, score and processor mutexes
 * together, which steps unlockEngine runs, and the one order in which locks may be taken.
 * Ownership is probed from a second thread, and the steps are read from the recording doubles.
 */
#include "engine/engine_locks.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/midi/gui_message_ring.h"
#include "engine/solution.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/ring_helpers.h"

namespace {
bool freeForAnotherThread(OrderedMutex& mutex) {
  // On a recursive mutex try_lock succeeds for the owner, so a new thread has to ask;
  // launch::async keeps get() from running the probe on the caller.
  return std::async(std::launch::async,
                    [&] {
                      if (!mutex.try_lock()) return false;
                      mutex.unlock();
                      return true;
                    })
      .get();
}
}  // namespace

TEST(EngineLocks, ANestedTakeOutlivesUnlockEngine) {
  lockEngine();
  lockEngineMutex();  // must not block
  // engineMutex was taken twice and is given back once here, so one hold remains while the other
  // two mutexes are free.
  unlockEngine(false, false);
  EXPECT_FALSE(freeForAnotherThread(engineMutex));
  EXPECT_TRUE(freeForAnotherThread(scoreMutex));
  EXPECT_TRUE(freeForAnotherThread(processorMutex));
  unlockEngineMutex();
  EXPECT_TRUE(freeForAnotherThread(engineMutex));
}

TEST(EngineLocks, UnlockRunsTheAskedStepsThenMarksTheEngineReady) {
  struct Case {
    bool recompile;
    bool reload;
    std::vector<std::string> calls;
  } cases[] = {
      {false, false, {"resyncScoreVoices"}},
      {true, false, {"recompileScore 0", "resyncScoreVoices"}},
      {true, true, {"recompileScore 0", "resetEngineAfterReload"}},
      {false, true, {"resetEngineAfterReload"}},
  };
  TavuSolution solution;
  currentSolution = &solution;
  // A reload replaces the resync: with both flags set the score is recompiled, then the engine is
  // reset, and no resync follows.
  for (const Case& c : cases) {
    RecordingEngineSteps steps;
    solution.engineReady = false;
    lockEngine();
    unlockEngine(c.recompile, c.reload);
    EXPECT_EQ(RecordingEngineSteps::calls(), c.calls);
    EXPECT_TRUE(solution.engineReady);
    EXPECT_TRUE(freeForAnotherThread(engineMutex));
  }
  currentSolution = nullptr;
  // With no solution yet the lock pair still works.
  lockEngine();
  unlockEngine(false, false);
  EXPECT_TRUE(freeForAnotherThread(engineMutex));
}

TEST(EngineLocks, TakesInTheOneOrderIncludingRecursiveRetakes) {
  // The hardware start-up retakes engineMutex inside the engine lock, and a
  // send inside it retakes processorMutex: both are held already.
  lockEngine();
  lockEngineMutex();
  lockProcessorMutex();
  lockLogMutex();
  unlockLogMutex();
  // Pushing takes a lock that comes before the log's in the order, so the log mutex is given back
  // first.
  pushGuiMessage(0, GUI_TICK, -1, -1);
  unlockProcessorMutex();
  unlockEngineMutex();
  unlockEngine(false, false);
  EXPECT_EQ(drainGuiMessages().size(), 1u);
}

TEST(EngineLocksDeathTest, ATakeAgainstTheOrderIsCaught) {
  if (!lockOrderChecked()) GTEST_SKIP() << "this build does not check the lock order";
  // The block runs in a child process, so the locks it takes are not held here afterwards.
  EXPECT_DEATH(
      {
        lockProcessorMutex();
        lockScoreMutex();
      },
      "lock order violated");
  EXPECT_DEATH(
      {
        lockLogMutex();
        pushGuiMessage(0, GUI_TICK, -1, -1);
      },
      "lock order violated");
}

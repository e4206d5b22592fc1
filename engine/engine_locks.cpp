/*
 * Defines the shared mutexes, each with its level in the locking order, and the pair that brackets
 * a document change, whose closing steps run with all three still held.
 */
#include "engine/engine_locks.h"

#include "engine/engine_steps.h"
#include "engine/solution.h"

OrderedMutex engineMutex{LockLevel::engine};
OrderedMutex scoreMutex{LockLevel::score};
OrderedMutex processorMutex{LockLevel::processor};
OrderedMutex logMutex{LockLevel::leaf};

void lockEngineMutex() { engineMutex.lock(); }
void unlockEngineMutex() { engineMutex.unlock(); }
void lockScoreMutex() { scoreMutex.lock(); }
void unlockScoreMutex() { scoreMutex.unlock(); }
void lockProcessorMutex() { processorMutex.lock(); }
void unlockProcessorMutex() { processorMutex.unlock(); }
void lockLogMutex() { logMutex.lock(); }
void unlockLogMutex() { logMutex.unlock(); }

void lockEngine() {
  engineMutex.lock();
  scoreMutex.lock();
  processorMutex.lock();
}

void unlockEngine(bool recompile, bool reload) {
  const EngineSteps& steps = engineSteps();
  // The score is recompiled before the voices are reset or realigned; a reload takes the reset in
  // place of the realignment.
  if (recompile && steps.recompileScore) steps.recompileScore(0);
  if (reload) {
    if (steps.resetEngineAfterReload) steps.resetEngineAfterReload();
  } else if (steps.resyncScoreVoices) {
    steps.resyncScoreVoices();
  }
  // Set before the release, so whoever locks next finds the engine ready.
  if (currentSolution) currentSolution->engineReady = true;
  engineMutex.unlock();
  scoreMutex.unlock();
  processorMutex.unlock();
}

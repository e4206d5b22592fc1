/*
 * Puts recorders into the engine's global service and step tables on construction and default,
 * empty tables back on destruction. The recordings are static because the installed lambdas
 * capture nothing, so each constructor first clears what an earlier instance left.
 */
#include "tests/support/recording_doubles.h"

RecordingNeighbours::RecordingNeighbours() {
  wakeFrames = joystickPolls = resendClears = 0;
  surfaceExists = false;
  Neighbours services;
  services.shell.wakeFrame = [] { ++wakeFrames; };
  services.windows.controlSurfaceExists = [] { return surfaceExists.load(); };
  services.windows.pollJoysticks = [] { ++joystickPolls; };
  services.windows.clearJoystickResend = [] { ++resendClears; };
  installNeighbours(services);
}

RecordingNeighbours::~RecordingNeighbours() { installNeighbours(Neighbours{}); }

RecordingEngineSteps::RecordingEngineSteps() {
  {
    // The lock ends with this block, before the steps are replaced.
    std::lock_guard lock(mutex_);
    calls_.clear();
    events_.clear();
  }
  EngineSteps& steps = engineSteps();
  steps.dispatchPerformanceEvent = [](const EngineEvent& event) {
    // Both lists grow under one lock, so the nth "dispatch" belongs to the nth event. Calling
    // record() here would lock the same non-recursive mutex twice.
    std::lock_guard lock(mutex_);
    calls_.push_back("dispatch");
    events_.push_back(event);
  };
  steps.recompileScore = [](int argument) { record("recompileScore " + std::to_string(argument)); };
  steps.resetEngineAfterReload = [] { record("resetEngineAfterReload"); };
  steps.resyncScoreVoices = [] { record("resyncScoreVoices"); };
}

RecordingEngineSteps::~RecordingEngineSteps() { engineSteps() = EngineSteps{}; }

void RecordingEngineSteps::record(std::string call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

std::vector<std::string> RecordingEngineSteps::calls() {
  // Returns a copy, which later calls cannot change.
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<EngineEvent> RecordingEngineSteps::events() {
  std::lock_guard lock(mutex_);
  return events_;
}

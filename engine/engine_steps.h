#pragma once
// The calls of the engine spine into steps of the engine that build on it:
// the interpreter, the output dispatch's clock work and the score at run
// time. Each entry may be left null, which does nothing; tests install
// recording doubles.

#include "engine/midi/midi_in_ring.h"

struct EngineSteps {
  void (*dispatchPerformanceEvent)(const EngineEvent& event) = nullptr;
  void (*processTimerTick)() = nullptr;
  void (*recompileScore)(int argument) = nullptr;
  void (*resetEngineAfterReload)() = nullptr;
  void (*resyncScoreVoices)() = nullptr;
};

// Install before the worker threads start; they read the table unlocked.
EngineSteps& engineSteps();

#pragma once
// The engine's current tempo and what set it.

#include <atomic>

#include "engine/records/tuning.h"

// Length of one beat in ms; also written unlocked from an incoming clock.
extern std::atomic<int> tempoMsPerBeat;
// The tempo record of the last tuning whose tempo was applied (engine
// thread, or GUI thread inside the engine lock).
extern TempoRecord currentTempoRecord;
extern bool currentMeterSimple;
// A tempo came from the player since the last score position refresh.
extern bool playerTempoSet;

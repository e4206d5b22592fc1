#pragma once
// The engine's current tempo and what set it.

#include <atomic>

#include "engine/records/tuning.h"
#include "platform/clock/clock.h"

// Length of one beat in ms; also written unlocked from an incoming clock.
extern std::atomic<int> tempoMsPerBeat;

// A MIDI clock ticks 24 times a beat: every 2 ms (1250 beats a minute) to
// every 250 ms (10 a minute). A longer gap is a pause, not a tempo; the
// player's pace through the score is held to the same range.
constexpr int kClockTicksPerBeat = 24;
constexpr int kMinClockTickMs = 2;
constexpr int kMaxClockTickMs = 250;
constexpr int kFastestBeatMs = kMinClockTickMs * kClockTicksPerBeat;
constexpr int kSlowestBeatMs = kMaxClockTickMs * kClockTicksPerBeat;
// The tempo record of the last tuning whose tempo was applied (engine
// thread, or GUI thread inside the engine lock).
extern TempoRecord currentTempoRecord;
extern bool currentMeterSimple;
// A tempo came from the player since the last score position refresh.
extern bool playerTempoSet;

// The last tempo-reference event of the score play: its start in ticks (-1
// none), the clock time it was played and its beat length.
struct ScoreTempoReference {
  int start = -1;
  platform::TimeMs time = 0;
  int beatLength = 24;
};
extern ScoreTempoReference scoreTempoReference;
// The voice the score play played last, -1 none.
extern int lastScoreVoice;

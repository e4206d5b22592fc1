#pragma once
// The MIDI timing clock that the clock thread sends to the MIDI-out
// devices, and whether an incoming clock sets the tempo instead.

#include <atomic>

#include "platform/clock/clock.h"

extern std::atomic<bool> clockInputEnabled;
extern std::atomic<bool> clockOutputEnabled;

// Ignored for a quarter of 0 ms or less. Clock output alone starts one
// period (a 24th of the quarter) from now; with clock input the internal
// clock stops.
void setMidiClock(bool clockIn, bool clockOut, int quarterMs);
// Clock-thread start: period 1000 ms, stopped, flags off, warning armed.
void resetMidiClockOutput();
// Clock thread: sends at most one clock message when it is due. A tick counts
// as late in the status bar only when a MIDI-out device took it and the clock
// thread woke well over one of its cycles after the tick was due.
void emitMidiClock(platform::TimeMs now);

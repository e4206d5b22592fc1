#include "engine/midi/midi_clock_output.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/clock_thread.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/ordered_mutex.h"
#include "engine/status_message.h"

std::atomic<bool> clockInputEnabled{false};
std::atomic<bool> clockOutputEnabled{false};

namespace {
// Written by setMidiClock on the engine or GUI thread, read by the clock
// thread: the period and next time go together under this small lock.
OrderedMutex clockMutex{LockLevel::leaf};
double clockPeriod = 1000.0;
double nextClockTime = 0.0;
platform::TimeMs nextClockTick = 0;  // 0: stopped
// Late ticks since the clock was last reset: a loaded machine's passing
// stall is counted in the status bar, never put before the player in a box.
int lateTicks = 0;
constexpr MidiMsg kClockMessage = 0xF8;
// A tick may go out up to one clock-thread cycle after it was due, and a
// clock faster than the cycle keeps restarting from now: neither is a slow
// PC. Only a tick this much later than a cycle counts.
constexpr int kSchedulingSlackMs = 10;

int clockCycleMs() {
  tavuTimer* thread = clockThread;
  return thread ? std::max(1, thread->clockPeriod()) : 1;
}

// Clock times live on the 32-bit millisecond circle.
void setNextClockTime(double time) {
  nextClockTime = std::fmod(time, 4294967296.0);
  nextClockTick = static_cast<platform::TimeMs>(nextClockTime);
}
}  // namespace

void setMidiClock(bool clockIn, bool clockOut, int quarterMs) {
  if (quarterMs <= 0) return;
  std::lock_guard lock(clockMutex);
  clockInputEnabled = clockIn;
  clockOutputEnabled = clockOut;
  clockPeriod = quarterMs / 24.0;
  if (!clockIn && clockOut) {
    setNextClockTime(platform::nowMs() + clockPeriod);
  } else {
    nextClockTime = 0.0;
    nextClockTick = 0;
  }
}

void resetMidiClockOutput() {
  std::lock_guard lock(clockMutex);
  clockInputEnabled = false;
  clockOutputEnabled = false;
  clockPeriod = 1000.0;
  nextClockTime = 0.0;
  nextClockTick = 0;
  lateTicks = 0;
}

void emitMidiClock(platform::TimeMs now) {
  bool fellBehind = false;
  {
    std::lock_guard lock(clockMutex);
    if (clockInputEnabled || !clockOutputEnabled || nextClockTick == 0 || !platform::timeReached(now, nextClockTick))
      return;
    const int lateness = platform::msUntil(nextClockTick, now);
    setNextClockTime(nextClockTime + clockPeriod);
    if (!platform::timeReached(nextClockTick, now)) {
      // Too far behind to catch up: plan from now.
      setNextClockTime(now + clockPeriod);
      fellBehind = lateness > clockCycleMs() + kSchedulingSlackMs;
    }
  }
  if (!sendToOpenMidiOutDevices(kClockMessage, "Tick") || !fellBehind) return;
  int late;
  {
    std::lock_guard lock(clockMutex);
    late = ++lateTicks;
  }
  setStatusMessage(StatusText::midiClockLate, late);
}

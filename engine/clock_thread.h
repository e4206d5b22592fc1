#pragma once
// The MIDI clock thread: every clock period it runs the output dispatch's
// timed work, polls the joysticks while the control surface exists, and
// every 41 cycles wakes the main window and the event processor.

#include <atomic>

#include "engine/published_pointer.h"
#include "engine/worker_thread.h"

class tavuTimer {
 public:
  bool run();
  void stop() { thread_.stop(); }
  // Milliseconds between cycles; read at each sleep.
  void setClockPeriod(int ms) { period_.store(ms, std::memory_order_relaxed); }
  int clockPeriod() const { return period_.load(std::memory_order_relaxed); }

 private:
  void Entry(const platform::StopFlag& stop);

  std::atomic<int> period_{10};
  WorkerThread thread_;
};

// The one clock thread, null before the main window creates it.
extern Published<tavuTimer> clockThread;

// Every cycle count after which the consumers are woken.
constexpr int kWakeCycles = 41;

void initClockState();
// One cycle of the clock thread's work, after its sleep.
void runClockCycle();
void timerTick();
void clockTickJoysticks();
// Wakes the main window (a tick) and the event processor (a null entry).
void wakeConsumers();

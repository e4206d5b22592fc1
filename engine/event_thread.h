#pragma once
// The MIDI event processor: takes each input event out of the MIDI-input
// ring and runs the interpreter on it under engineMutex.

#include "engine/worker_thread.h"

class tavuThread {
 public:
  bool run();
  // The loop looks at the request after its next entry of the ring: one
  // from wakeConsumers, or the clock thread's periodic one.
  void requestStop() { thread_.requestStop(); }
  // Asks, wakes the loop itself (so that a stop never depends on the clock
  // thread) and waits until the loop has ended.
  void stop();
  bool running() const { return thread_.running(); }

 private:
  static void Entry(const platform::StopFlag& stop);

  WorkerThread thread_;
};

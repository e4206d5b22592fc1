#pragma once
// The MIDI event processor: takes each input event out of the MIDI-input
// ring and runs the interpreter on it under engineMutex.

#include "engine/worker_thread.h"

class tavuThread {
 public:
  bool run();
  // Waits until the loop has seen the request; the loop only looks after an
  // entry of the ring (wakeConsumers, or the clock thread's periodic one).
  void stop() { thread_.stop(); }

 private:
  static void Entry(const platform::StopFlag& stop);

  WorkerThread thread_;
};

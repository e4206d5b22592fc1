#pragma once
// A thread with a cooperative stop, as the engine's two worker threads use it.

#include <functional>
#include <thread>

#include "platform/clock/clock.h"

class WorkerThread {
 public:
  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread() { stop(); }

  // Starts `loop` on a new thread at real-time priority when the system
  // grants it, at normal priority otherwise. False when no thread could be
  // created. The loop ends when it sees its stop flag.
  bool run(std::function<void(const platform::StopFlag&)> loop);
  // Asks the loop to stop and waits until it has ended.
  void stop();

 private:
  platform::StopFlag stop_;
  std::thread thread_;
};

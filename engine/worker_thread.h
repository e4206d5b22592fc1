#pragma once
// A thread with a cooperative stop, as the engine's two worker threads use it.

#include <atomic>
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
  void requestStop() { stop_.request(); }
  // Waits until the loop has ended.
  void join();
  void stop() {
    requestStop();
    join();
  }
  bool running() const { return running_.load(std::memory_order_acquire); }

 private:
  platform::StopFlag stop_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

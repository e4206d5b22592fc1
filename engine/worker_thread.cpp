/*
 * Runs one loop at a time on a thread of its own, with flags to stop it and to tell whether it
 * runs.
 */
#include "engine/worker_thread.h"

#include <system_error>

#include "platform/thread/realtime_priority.h"

bool WorkerThread::run(std::function<void(const platform::StopFlag&)> loop) {
  // A loop that has ended leaves its thread joinable, so join() must come before another run().
  if (thread_.joinable()) return false;
  stop_.reset();
  running_ = true;
  try {
    thread_ = std::thread([this, loop = std::move(loop)] {
      loop(stop_);
      running_.store(false, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    running_ = false;
    return false;
  }
  platform::requestRealtimePriority(thread_);
  return true;
}

void WorkerThread::join() {
  if (thread_.joinable()) thread_.join();
}

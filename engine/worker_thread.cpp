#include "engine/worker_thread.h"

#include <system_error>

#include "platform/thread/realtime_priority.h"

bool WorkerThread::run(std::function<void(const platform::StopFlag&)> loop) {
  if (thread_.joinable()) return false;
  stop_.reset();
  try {
    thread_ = std::thread([this, loop = std::move(loop)] { loop(stop_); });
  } catch (const std::system_error&) {
    return false;
  }
  platform::requestRealtimePriority(thread_);
  return true;
}

void WorkerThread::stop() {
  if (!thread_.joinable()) return;
  stop_.request();
  thread_.join();
}

#pragma once
// Pending one-shot timers; shared by the real and the fake clock, which
// differ only in who waits for the next due time.

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/clock/clock.h"

namespace platform {

class TimerQueue {
 public:
  TimerId add(TimeMs due, std::function<void()> callback);
  void cancel(TimerId id);
  // Runs every timer due at `now`, earliest first, outside the queue's lock.
  void runDue(TimeMs now);
  // Milliseconds from `now` to the next timer (0 when overdue), -1 when none.
  long msToNext(TimeMs now);

 private:
  struct Entry {
    TimeMs due;
    std::function<void()> callback;
  };
  bool takeEarliestDue(TimeMs now, TimerId& id, std::function<void()>& callback);

  std::mutex mutex_;
  std::condition_variable firingDone_;
  std::map<TimerId, Entry> entries_;
  TimerId nextId_ = 1;
  TimerId firing_ = 0;
  std::thread::id firingThread_;
};

}  // namespace platform

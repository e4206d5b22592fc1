#pragma once
// A clock that only moves when a test advances it. Sleepers wake and timers
// fire as it passes their due times, so threads can be stepped by hand.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/clock/timer_queue.h"

namespace platform {

class FakeClock final : public ClockSource {
 public:
  explicit FakeClock(TimeMs start = 500'000u) : now_(start) {}

  TimeMs now() override { return now_.load(std::memory_order_acquire); }
  void sleepUntil(TimeMs due, const StopFlag* stop) override;
  void wakeSleepers() override;
  // Timers fire on the thread that advances the clock, before advance returns.
  TimerId startTimer(TimeMs due, std::function<void()> callback) override;
  void cancelTimer(TimerId id) override { timers_.cancel(id); }

  void advance(std::uint32_t ms);
  // Waits (in real time, up to `limit`) until `count` threads sleep on this
  // clock with due times it has not reached: a stepped thread has finished
  // its cycle once it sleeps again.
  bool waitForSleepers(int count, std::chrono::milliseconds limit = std::chrono::seconds(5));

 private:
  int pendingSleepers();

  std::atomic<TimeMs> now_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<TimeMs> sleeperDues_;
  TimerQueue timers_;
};

// Installs a fake clock for the lifetime of the object.
class ScopedFakeClock {
 public:
  ScopedFakeClock() { useClockSource(&clock_); }
  ~ScopedFakeClock() { useClockSource(nullptr); }
  FakeClock& operator*() { return clock_; }
  FakeClock* operator->() { return &clock_; }

 private:
  FakeClock clock_;
};

}  // namespace platform

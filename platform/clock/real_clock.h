/*
 * Keeps sleeping callers and timers apart behind the ClockSource interface: each has a mutex and a
 * condition variable of its own, and the timers a thread member besides.
 */
#pragma once
// The monotonic clock of the machine, in the layer's millisecond form.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/clock/timer_queue.h"

namespace platform {

class RealClock final : public ClockSource {
 public:
  RealClock();
  ~RealClock() override;

  TimeMs now() override;
  void sleepUntil(TimeMs due, const StopFlag* stop) override;
  void wakeSleepers() override;
  TimerId startTimer(TimeMs due, std::function<void()> callback) override;
  void cancelTimer(TimerId id) override;

 private:
  void timerLoop();

  std::mutex sleepMutex_;
  std::condition_variable sleepWake_;

  // Locks its own entries, so timerMutex_ is not what keeps them consistent.
  TimerQueue timers_;
  std::mutex timerMutex_;
  std::condition_variable timerWake_;
  bool timerThreadStop_ = false;
  std::thread timerThread_;
};

}  // namespace platform

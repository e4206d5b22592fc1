/*
 * Time is a number that advance() raises under the mutex; sleepers then recheck their due times,
 * and due timers run on the advancing thread.
 */
#include "platform/clock/fake_clock.h"

#include <algorithm>

namespace platform {

void FakeClock::sleepUntil(TimeMs due, const StopFlag* stop) {
  std::unique_lock lock(mutex_);
  sleeperDues_.push_back(due);
  changed_.notify_all();
  changed_.wait(lock, [&] { return timeReached(now(), due) || (stop && stop->requested()); });
  // Sleepers with equal due times are interchangeable, so erasing the first match is enough.
  sleeperDues_.erase(std::find(sleeperDues_.begin(), sleeperDues_.end(), due));
  changed_.notify_all();
}

void FakeClock::wakeSleepers() {
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

TimerId FakeClock::startTimer(TimeMs due, std::function<void()> callback) {
  return timers_.add(due, std::move(callback));
}

void FakeClock::advance(std::uint32_t ms) {
  {
    std::lock_guard lock(mutex_);
    now_.store(now() + ms, std::memory_order_release);
    changed_.notify_all();
  }
  // Runs after the mutex is released, so a callback can request a stop, which locks it in
  // wakeSleepers().
  timers_.runDue(now());
}

// Needs mutex_ held. Sleepers already due but not yet awake are left out.
int FakeClock::pendingSleepers() {
  return static_cast<int>(
      std::count_if(sleeperDues_.begin(), sleeperDues_.end(), [&](TimeMs due) { return !timeReached(now(), due); }));
}

bool FakeClock::waitForSleepers(int count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return pendingSleepers() >= count; });
}

}  // namespace platform

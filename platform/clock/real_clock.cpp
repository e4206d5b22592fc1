/*
 * Reads the monotonic clock and fires timers from one thread of its own. Sleepers and that thread
 * wait on separate mutexes and conditions. Both work out the time left again after each wake-up,
 * so an early or spurious one does no harm.
 */
#include "platform/clock/real_clock.h"

#include <time.h>

#include <chrono>

#include "platform/thread/realtime_priority.h"

namespace platform {

namespace {
// Times stay clear of 0, which callers use as "not set".
constexpr TimeMs kStartOffsetMs = 1'000'000'000u;
}  // namespace

RealClock::RealClock() : timerThread_([this] { timerLoop(); }) {
  // Timers end silences and start sounds: they must not wait behind the GUI.
  requestRealtimePriority(timerThread_);
}

RealClock::~RealClock() {
  {
    std::lock_guard lock(timerMutex_);
    timerThreadStop_ = true;
  }
  timerWake_.notify_all();
  timerThread_.join();
}

TimeMs RealClock::now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000u;
  // The cast keeps the low 32 bits, so the result wraps about every 49.7 days.
  return static_cast<TimeMs>(ms) + kStartOffsetMs;
}

void RealClock::sleepUntil(TimeMs due, const StopFlag* stop) {
  std::unique_lock lock(sleepMutex_);
  for (;;) {
    if (stop && stop->requested()) return;
    std::int32_t left = msUntil(now(), due);
    if (left <= 0) return;
    sleepWake_.wait_for(lock, std::chrono::milliseconds(left));
  }
}

void RealClock::wakeSleepers() {
  // With the lock held, a sleeper has either not yet checked its flag or is already waiting, so
  // the wake-up cannot fall in between.
  std::lock_guard lock(sleepMutex_);
  sleepWake_.notify_all();
}

TimerId RealClock::startTimer(TimeMs due, std::function<void()> callback) {
  TimerId id = timers_.add(due, std::move(callback));
  // Locked after the add: the loop works out its wait under this mutex, so it either sees the new
  // timer or gets the notification.
  std::lock_guard lock(timerMutex_);
  timerWake_.notify_all();
  return id;
}

void RealClock::cancelTimer(TimerId id) { timers_.cancel(id); }

void RealClock::timerLoop() {
  std::unique_lock lock(timerMutex_);
  while (!timerThreadStop_) {
    long wait = timers_.msToNext(now());
    if (wait < 0) {
      timerWake_.wait(lock);
    } else if (wait > 0) {
      timerWake_.wait_for(lock, std::chrono::milliseconds(wait));
    } else {
      // Callbacks run unlocked because starting another timer takes this mutex.
      lock.unlock();
      timers_.runDue(now());
      lock.lock();
    }
  }
}

}  // namespace platform

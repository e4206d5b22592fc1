#pragma once
// The millisecond clock of all real-time work, its sleeps and one-shot timers.
// Everything here follows the installed clock source: the real monotonic
// clock, or a fake one that tests advance by hand.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace platform {

using TimeMs = std::uint32_t;
using TimerId = std::uint64_t;
using MicroTime = std::int64_t;

// True once `now` has reached `due`; valid across the 32-bit wrap as long as
// the two are less than 2^31 ms apart.
constexpr bool timeReached(TimeMs now, TimeMs due) { return static_cast<std::int32_t>(now - due) >= 0; }

// Signed milliseconds from `from` to `to`, across the wrap.
constexpr std::int32_t msUntil(TimeMs from, TimeMs to) { return static_cast<std::int32_t>(to - from); }

// A request to stop that interrupts the sleeps that watch it.
class StopFlag {
 public:
  void request();
  bool requested() const { return flag_.load(std::memory_order_acquire); }
  void reset() { flag_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> flag_{false};
};

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual TimeMs now() = 0;
  // Returns once the clock reaches `due`, or early when `stop` is requested.
  virtual void sleepUntil(TimeMs due, const StopFlag* stop) = 0;
  // Wakes every sleeper so that it looks at its stop flag again.
  virtual void wakeSleepers() = 0;
  // Runs `callback` once the clock reaches `due`, on the source's timer thread.
  virtual TimerId startTimer(TimeMs due, std::function<void()> callback) = 0;
  // Forgets a timer that has not fired; waits for one that is firing on
  // another thread. Unknown ids are ignored.
  virtual void cancelTimer(TimerId id) = 0;
};

// The real clock (installing null restores it) or a test's fake. Install a
// source before the threads that use it start, and restore it after they end.
void useClockSource(ClockSource* source);
ClockSource& clockSource();

// The layer's milliseconds: monotonic, unsigned 32-bit, well above 0 at
// start. Any thread; never blocks.
inline TimeMs nowMs() { return clockSource().now(); }

// The real monotonic clock in microseconds, whatever source is installed:
// what devices time their messages by. Any thread; never blocks.
MicroTime steadyMicros();

// Sleeps `ms` on the layer's clock, or until `stop` is requested.
void sleepMs(std::uint32_t ms, const StopFlag* stop = nullptr);

// A timer that fires once; a later start supersedes an earlier one that has
// not fired yet.
class OneShotTimer {
 public:
  OneShotTimer() = default;
  OneShotTimer(const OneShotTimer&) = delete;
  OneShotTimer& operator=(const OneShotTimer&) = delete;
  ~OneShotTimer() { cancel(); }

  // Any thread. The callback runs on the clock source's timer thread and
  // must not start or cancel its own timer.
  void start(std::uint32_t delayMs, std::function<void()> callback);
  // Returns once the timer can no longer fire.
  void cancel();

 private:
  void replace(ClockSource* source, TimerId id);

  std::mutex mutex_;
  ClockSource* source_ = nullptr;
  std::uint64_t sourceGeneration_ = 0;
  TimerId id_ = 0;
};

}  // namespace platform

#include "platform/clock/clock.h"

#include <time.h>

#include <utility>

#include "platform/clock/real_clock.h"

namespace platform {

namespace {
std::atomic<ClockSource*> installedSource{nullptr};
// Changes with every installation: a timer started on a source that has
// been replaced (and may be gone) is not touched again.
std::atomic<std::uint64_t> sourceGeneration{1};

// Never destroyed: timers of other static objects are cancelled on it while
// the program exits.
ClockSource& realClock() {
  static RealClock* clock = new RealClock;
  return *clock;
}
}  // namespace

void useClockSource(ClockSource* source) {
  installedSource.store(source, std::memory_order_release);
  sourceGeneration.fetch_add(1, std::memory_order_acq_rel);
}

ClockSource& clockSource() {
  ClockSource* source = installedSource.load(std::memory_order_acquire);
  return source ? *source : realClock();
}

void StopFlag::request() {
  flag_.store(true, std::memory_order_release);
  clockSource().wakeSleepers();
}

MicroTime steadyMicros() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<MicroTime>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void sleepMs(std::uint32_t ms, const StopFlag* stop) {
  ClockSource& source = clockSource();
  source.sleepUntil(source.now() + ms, stop);
}

void OneShotTimer::start(std::uint32_t delayMs, std::function<void()> callback) {
  ClockSource& source = clockSource();
  replace(&source, source.startTimer(source.now() + delayMs, std::move(callback)));
}

void OneShotTimer::cancel() { replace(nullptr, 0); }

void OneShotTimer::replace(ClockSource* source, TimerId id) {
  ClockSource* oldSource;
  TimerId oldId;
  std::uint64_t generation = sourceGeneration.load(std::memory_order_acquire);
  std::uint64_t oldGeneration;
  {
    std::lock_guard lock(mutex_);
    oldSource = std::exchange(source_, source);
    oldId = std::exchange(id_, id);
    oldGeneration = std::exchange(sourceGeneration_, generation);
  }
  if (oldSource && oldGeneration == generation) oldSource->cancelTimer(oldId);
}

}  // namespace platform

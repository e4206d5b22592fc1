#include "platform/thread/bounded_worker.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>

namespace platform {

namespace {

constexpr std::uint32_t kIdle = 0;
constexpr std::uint32_t kHanded = 1;   // the worker runs the job, or is about to
constexpr std::uint32_t kEnded = 2;    // in time: the waiter takes it back to idle
constexpr std::uint32_t kOverrun = 3;  // its waiter gave up: the worker tidies up after it
constexpr std::uint32_t kQuit = 4;

// A job ending within this is waited for awake: being put to sleep and woken
// again would cost more.
constexpr MicroTime kSpinUs = 20;

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the futex waits on the atomic's own word");

std::uint32_t* futexWord(std::atomic<std::uint32_t>& state) { return reinterpret_cast<std::uint32_t*>(&state); }

// Sleeps while `state` holds `seen`, at most `timeout` when one is given. It
// may return early, for no reason: callers look again.
void sleepWhile(std::atomic<std::uint32_t>& state, std::uint32_t seen, const timespec* timeout = nullptr) {
  syscall(SYS_futex, futexWord(state), FUTEX_WAIT_PRIVATE, seen, timeout, nullptr, 0);
}

void wakeAll(std::atomic<std::uint32_t>& state) {
  syscall(SYS_futex, futexWord(state), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

timespec span(MicroTime us) { return {static_cast<std::time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000}; }

bool underWay(std::uint32_t state) { return state == kHanded || state == kOverrun; }

// A number of each thread's own, never given to another (thread ids are).
std::atomic<std::uint64_t> threadsNumbered{0};
thread_local const std::uint64_t threadNumber = threadsNumbered.fetch_add(1) + 1;

}  // namespace

BoundedWorker::BoundedWorker(std::function<void()> job, std::function<void()> afterOverrun)
    : job_(std::move(job)), afterOverrun_(std::move(afterOverrun)), thread_([this] { run(); }) {}

BoundedWorker::~BoundedWorker() {
  state_.store(kQuit);
  wakeAll(state_);
  thread_.join();
}

void BoundedWorker::run() {
  for (;;) {
    const std::uint32_t seen = state_.load(std::memory_order_acquire);
    if (seen == kQuit) return;
    // A job its waiter gave up on before it began still runs.
    if (!underWay(seen)) {
      sleepWhile(state_, seen);
      continue;
    }
    if (waiter_.changed) {
      waiter_.changed = false;
      pthread_setschedparam(pthread_self(), waiter_.policy, &waiter_.param);
    }
    job_();
    std::uint32_t expected = kHanded;
    if (!state_.compare_exchange_strong(expected, kEnded, std::memory_order_acq_rel)) {
      afterOverrun_();
      state_.store(kIdle, std::memory_order_release);
    }
    wakeAll(state_);
  }
}

bool BoundedWorker::hand() {
  if (state_.load(std::memory_order_acquire) != kIdle) return false;
  // The job runs as its waiter does: above it, a job that spins would keep
  // the waiter from its processor; below it, the job would queue behind
  // whatever the waiter outranks.
  if (waiter_.thread != threadNumber) {
    waiter_.thread = threadNumber;
    waiter_.policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    waiter_.changed = waiter_.policy >= 0 && sched_getparam(0, &waiter_.param) == 0;
  }
  handedAtUs_.store(steadyMicros(), std::memory_order_relaxed);
  state_.store(kHanded, std::memory_order_release);
  wakeAll(state_);
  return true;
}

bool BoundedWorker::await(MicroTime deadlineUs) {
  const MicroTime spinUntil = std::min(deadlineUs, steadyMicros() + kSpinUs);
  std::uint32_t seen = kHanded;
  while ((seen = state_.load(std::memory_order_acquire)) == kHanded) {
    const MicroTime now = steadyMicros();
    if (now >= deadlineUs) break;
    if (now < spinUntil) continue;
    const timespec left = span(deadlineUs - now);
    sleepWhile(state_, kHanded, &left);
  }
  if (seen == kHanded && state_.compare_exchange_strong(seen, kOverrun, std::memory_order_acq_rel)) return false;
  state_.store(kIdle, std::memory_order_relaxed);
  return true;
}

bool BoundedWorker::busy() const { return underWay(state_.load(std::memory_order_acquire)); }

bool BoundedWorker::overdue(std::chrono::microseconds patience) const {
  return busy() && steadyMicros() - handedAtUs_.load(std::memory_order_relaxed) >= patience.count();
}

bool BoundedWorker::settle(std::chrono::milliseconds patience) {
  const MicroTime deadline = steadyMicros() + std::chrono::microseconds(patience).count();
  for (std::uint32_t seen; underWay(seen = state_.load(std::memory_order_acquire));) {
    const MicroTime now = steadyMicros();
    if (now >= deadline) return false;
    const timespec left = span(deadline - now);
    sleepWhile(state_, seen, &left);
  }
  return true;
}

}  // namespace platform

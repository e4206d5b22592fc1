#pragma once
// A thread of its own that runs a job for the render thread, which waits for
// it no longer than it can afford: a job that overruns is left to end on its
// own time (or never), and the worker takes no other until it has. The
// handover is an atomic word the two threads wait on through the kernel's
// futex, so neither side ever takes a lock.

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/clock/clock.h"

namespace platform {

class BoundedWorker {
 public:
  // Control thread: starts the thread. It runs `job` for each handover, at
  // the scheduling of the thread that handed it over (when granted);
  // `afterOverrun` follows a job its waiter gave up on, once that job has
  // ended.
  BoundedWorker(std::function<void()> job, std::function<void()> afterOverrun);
  // Control thread: ends the thread. No job may be under way: a worker stuck
  // in one cannot be ended, only kept.
  ~BoundedWorker();
  BoundedWorker(const BoundedWorker&) = delete;
  BoundedWorker& operator=(const BoundedWorker&) = delete;

  // Render thread; never blocks: hands the job over. False, with nothing
  // handed, while an overrun job is still under way.
  bool hand();
  // Render thread, after a hand(): waits until the job ends or the moment
  // `deadlineUs` (steadyMicros) passes. True when it ended in time; false
  // leaves it to end on its own.
  bool await(MicroTime deadlineUs);

  // Any thread: whether a job is under way, and whether one has been since
  // at least `patience` ago.
  bool busy() const;
  bool overdue(std::chrono::microseconds patience) const;
  // Any thread but the render thread: waits up to `patience` for the job
  // under way, if any, to end. True once none is.
  bool settle(std::chrono::milliseconds patience);

 private:
  void run();

  // The scheduling the job is to run at, the waiter's: noted by hand() for
  // each new waiting thread, taken up by the worker with the job.
  struct Scheduling {
    std::uint64_t thread = 0;
    int policy = SCHED_OTHER;
    sched_param param{};
    bool changed = false;
  };

  std::function<void()> job_;
  std::function<void()> afterOverrun_;
  std::atomic<std::uint32_t> state_{0};
  // When the job under way was handed over.
  std::atomic<MicroTime> handedAtUs_{0};
  Scheduling waiter_;
  std::thread thread_;
};

}  // namespace platform

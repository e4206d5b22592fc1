// The worker a render thread hands jobs to and waits for within a bound:
// jobs back in time, jobs late, jobs whose waiter gave up before they began,
// and the scheduling they run at.

#include "platform/thread/bounded_worker.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock/clock.h"

using namespace std::chrono_literals;
using platform::BoundedWorker;
using platform::steadyMicros;

namespace {

// A job that waits while held, counting its runs and the tidy-ups after
// those its waiter gave up on.
struct Counted {
  std::atomic<bool> held{false};
  std::atomic<int> runs{0};
  std::atomic<int> overruns{0};
  BoundedWorker worker{[this] {
                         while (held.load()) std::this_thread::sleep_for(1ms);
                         runs.fetch_add(1);
                       },
                       [this] { overruns.fetch_add(1); }};
};

TEST(BoundedWorker, AJobBackInTimeIsNoOverrunAndTheNextOneIsTaken) {
  Counted counted;
  for (int job = 1; job <= 3; ++job) {
    ASSERT_TRUE(counted.worker.hand());
    EXPECT_TRUE(counted.worker.await(steadyMicros() + 5'000'000));
    EXPECT_EQ(counted.runs.load(), job);
    EXPECT_FALSE(counted.worker.busy());
  }
  EXPECT_EQ(counted.overruns.load(), 0);
}

// Held, the job overruns its deadline: the waiter comes back at it, no other
// job is taken while it is under way, and it counts as overdue once under
// way for longer than a patience; released, it ends on its own and the
// worker takes jobs again.
TEST(BoundedWorker, AJobLateIsLeftToEndOnItsOwnAndNoOtherIsTakenMeanwhile) {
  Counted counted;
  counted.held = true;
  ASSERT_TRUE(counted.worker.hand());
  const platform::MicroTime deadline = steadyMicros() + 20'000;
  EXPECT_FALSE(counted.worker.await(deadline));
  const platform::MicroTime back = steadyMicros();
  EXPECT_GE(back, deadline);
  EXPECT_LT(back, deadline + 200'000) << "the waiter came back at its deadline, give or take a busy machine";
  EXPECT_TRUE(counted.worker.busy());
  EXPECT_FALSE(counted.worker.hand()) << "the late job is still under way";
  EXPECT_FALSE(counted.worker.overdue(10s));
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(counted.worker.overdue(40ms));
  EXPECT_FALSE(counted.worker.settle(20ms));

  counted.held = false;
  EXPECT_TRUE(counted.worker.settle(5s));
  EXPECT_EQ(counted.runs.load(), 1);
  EXPECT_EQ(counted.overruns.load(), 1);
  EXPECT_FALSE(counted.worker.overdue(0us));
  ASSERT_TRUE(counted.worker.hand());
  EXPECT_TRUE(counted.worker.await(steadyMicros() + 5'000'000));
  EXPECT_EQ(counted.runs.load(), 2);
  EXPECT_EQ(counted.overruns.load(), 1);
}

// The waiter runs ahead of the worker on one processor, so that the worker
// cannot begin a job before the waiter, whose deadline is already past,
// has given up on it: the job runs all the same once the waiter sleeps, and
// the worker takes the next one.
TEST(BoundedWorker, AJobItsWaiterGaveUpOnBeforeItBeganStillRuns) {
  bool ahead = false;
  int runs = 0, overruns = 0, givenUp = 0;
  std::thread waiter([&] {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (pthread_getaffinity_np(pthread_self(), sizeof cpus, &cpus) != 0) return;
    int first = 0;
    while (!CPU_ISSET(first, &cpus)) ++first;
    CPU_ZERO(&cpus);
    CPU_SET(first, &cpus);
    const sched_param param{10};
    if (pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus) != 0 ||
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0)
      return;
    ahead = true;
    Counted counted;  // its thread keeps the waiter's one processor
    for (int job = 0; job < 20; ++job) {
      if (!counted.worker.settle(5s) || !counted.worker.hand()) return;
      givenUp += counted.worker.await(steadyMicros() - 1) ? 0 : 1;
    }
    counted.worker.settle(5s);
    runs = counted.runs.load();
    overruns = counted.overruns.load();
  });
  waiter.join();
  if (!ahead) GTEST_SKIP() << "this process may not use real-time scheduling";
  EXPECT_EQ(givenUp, 20);
  EXPECT_EQ(runs, 20);
  EXPECT_EQ(overruns, 20);
}

struct Scheduling {
  int policy;
  int priority;
};

Scheduling schedulingOfThisThread() {
  sched_param param{};
  int policy = 0;
  pthread_getschedparam(pthread_self(), &policy, &param);
  return {policy, param.sched_priority};
}

// The job runs as the thread that hands it over does, whichever thread that
// is: a real-time waiter's job is not kept waiting behind others, and an
// ordinary waiter's job cannot take its processor from it.
TEST(BoundedWorker, TheJobRunsAtTheSchedulingOfTheThreadThatHandedItOver) {
  Scheduling seen{-1, -1};
  BoundedWorker worker([&] { seen = schedulingOfThisThread(); }, [] {});
  for (const Scheduling wanted : {Scheduling{SCHED_FIFO, 7}, Scheduling{SCHED_OTHER, 0}, Scheduling{SCHED_FIFO, 3}}) {
    SCOPED_TRACE(wanted.priority);
    Scheduling handedFrom{-1, -1};
    std::thread waiter([&] {
      const sched_param param{wanted.priority};
      if (pthread_setschedparam(pthread_self(), wanted.policy, &param) != 0) return;
      handedFrom = schedulingOfThisThread();
      if (worker.hand()) worker.await(steadyMicros() + 5'000'000);
    });
    waiter.join();
    if (handedFrom.policy < 0) GTEST_SKIP() << "this process may not use real-time scheduling";
    EXPECT_EQ(seen.policy, wanted.policy);
    EXPECT_EQ(seen.priority, wanted.priority);
  }
}

}  // namespace

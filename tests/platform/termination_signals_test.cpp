#include "platform/clock/termination_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;

namespace {
void runsHandlerThenDies(int signal) {
  platform::installTerminationHandler([] {
    // Visible only if the handler ran before the default action.
    std::fputs("handler ran\n", stderr);
    std::fflush(stderr);
  });
  kill(getpid(), signal);
  std::this_thread::sleep_for(10s);
  std::_Exit(0);
}
}  // namespace

TEST(TerminationSignalsDeathTest, HandlerRunsThenTheDefaultActionEndsTheProcess) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(runsHandlerThenDies(signal), testing::KilledBySignal(signal), "handler ran") << signal;
  }
}

template <typename Work>
std::chrono::steady_clock::duration timed(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::steady_clock::now() - start;
}

// A handler stuck in a device's stop: the signal still ends the program,
// soon. What a child costs to start and end on a loaded machine is not
// counted: one without a handler is timed alike.
TEST(TerminationSignalsDeathTest, AHandlerThatNeverReturnsDelaysTheEndOnlyBriefly) {
  auto child = [] {
    platform::installTerminationHandler([] {
      std::fputs("handler stuck\n", stderr);
      for (;;) std::this_thread::sleep_for(1s);
    });
    kill(getpid(), SIGTERM);
    std::this_thread::sleep_for(10s);
    std::_Exit(0);
  };
  const auto bare = timed([] { EXPECT_EXIT(kill(getpid(), SIGTERM), testing::KilledBySignal(SIGTERM), ""); });
  const auto stuck = timed([&] { EXPECT_EXIT(child(), testing::KilledBySignal(SIGTERM), "handler stuck"); });
  EXPECT_LT(stuck - bare, 3s);
}

TEST(TerminationSignalsDeathTest, SignalsAreBlockedForThreadsStartedAfterwards) {
  auto child = [] {
    platform::installTerminationHandler([] { std::fputs("handler ran\n", stderr); });
    std::thread other([] {
      sigset_t blocked;
      pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
      std::fputs(sigismember(&blocked, SIGTERM) ? "blocked\n" : "open\n", stderr);
    });
    other.join();
    std::_Exit(3);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(3), "blocked");
}

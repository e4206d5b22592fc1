#include "platform/clock/termination_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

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

// A call into a library that may hang, waited for a bounded time.

#include "platform/thread/call_within.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using platform::callWithin;

namespace {

// Lets go of what it holds slowly, as a client closing to its server does.
struct SlowRelease {
  std::shared_ptr<std::atomic<bool>> released;
  ~SlowRelease() {
    std::this_thread::sleep_for(100ms);
    released->store(true);
  }
};

TEST(CallWithin, ACallThatReturnedHasLetGoOfWhatItHeld) {
  auto released = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<SlowRelease> held(new SlowRelease{released});
  ASSERT_TRUE(callWithin(5s, [held = std::move(held)] {}));
  EXPECT_TRUE(released->load());
}

TEST(CallWithin, ACallThatOutlastsThePatienceIsLeftToItsThread) {
  auto hold = std::make_shared<std::atomic<bool>>(true);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  EXPECT_FALSE(callWithin(50ms, [hold, finished] {
    while (hold->load()) std::this_thread::sleep_for(1ms);
    finished->store(true);
  }));
  hold->store(false);
  for (int i = 0; i < 5000 && !finished->load(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(finished->load());
}

}  // namespace

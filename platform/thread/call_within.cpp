#include "platform/thread/call_within.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

bool callWithin(std::chrono::milliseconds patience, std::function<void()> call) {
  struct Done {
    std::mutex mutex;
    std::condition_variable returned;
    bool flag = false;
  };
  auto done = std::make_shared<Done>();
  std::thread([call = std::move(call), done]() mutable {
    call();
    // What the call holds goes with it: a caller told it returned may
    // count on its last hold of something being released, not racing it.
    call = nullptr;
    std::lock_guard lock(done->mutex);
    done->flag = true;
    done->returned.notify_all();
  }).detach();
  std::unique_lock lock(done->mutex);
  return done->returned.wait_for(lock, patience, [&] { return done->flag; });
}

}  // namespace platform

#pragma once
// Listens to the platform layer's notices of JACK server stops while it
// lives: counts them, and hands each on to `then` when there is one.

#include <atomic>
#include <functional>

#include "platform/jack/server_stop.h"

class ServerStopNotices {
 public:
  explicit ServerStopNotices(std::function<void()> then = {}) : then_(std::move(then)) {
    platform::jack::setServerStopListener([this] {
      if (then_) then_();
      count_.fetch_add(1);
    });
  }
  ~ServerStopNotices() { platform::jack::setServerStopListener(nullptr); }
  ServerStopNotices(const ServerStopNotices&) = delete;
  ServerStopNotices& operator=(const ServerStopNotices&) = delete;

  int count() const { return count_.load(); }

 private:
  std::function<void()> then_;
  std::atomic<int> count_{0};
};

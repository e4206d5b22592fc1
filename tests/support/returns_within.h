#pragma once
// Whether a call that may hang returns in time, asked without hanging.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

// Runs `work` on a thread of its own; true when it returns within `limit`.
// One that does not is left running (its test fails and goes on).
inline bool returnsWithin(std::chrono::seconds limit, std::function<void()> work) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> returned = done->get_future();
  std::thread([work = std::move(work), done] {
    work();
    done->set_value();
  }).detach();
  return returned.wait_for(limit) == std::future_status::ready;
}

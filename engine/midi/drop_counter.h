#pragma once
// Counts what a full ring had to drop and reports each burst once, when the
// ring takes an entry again.

#include <atomic>
#include <cstdint>

class DropCounter {
 public:
  explicit DropCounter(const char* what, const char* dropped = "messages dropped") : what_(what), dropped_(dropped) {}

  // Any thread; never blocks.
  void dropped() {
    total_.fetch_add(1, std::memory_order_relaxed);
    burst_.fetch_add(1, std::memory_order_relaxed);
  }
  // After a successful push, outside the ring's mutex: logs the burst that
  // just ended, if any.
  void accepted() {
    if (burst_.load(std::memory_order_relaxed) != 0) reportBurst();
  }
  std::uint32_t total() const { return total_.load(std::memory_order_relaxed); }

 private:
  void reportBurst();

  const char* what_;
  const char* dropped_;
  std::atomic<std::uint32_t> total_{0};
  std::atomic<std::uint32_t> burst_{0};
};

#pragma once
// Counts what a full ring had to drop. Its consumer reports the count from
// its own thread, so that no device or delivery thread writes to the log.

#include <atomic>
#include <cstdint>

class DropCounter {
 public:
  explicit DropCounter(const char* what, const char* dropped = "messages dropped") : what_(what), dropped_(dropped) {}

  // Any thread; never blocks.
  void dropped(std::uint32_t count = 1) {
    total_.fetch_add(count, std::memory_order_relaxed);
    burst_.fetch_add(count, std::memory_order_relaxed);
  }
  // The consumer's thread, outside the ring's mutex: logs what was dropped
  // since the last report, if anything.
  void report() {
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

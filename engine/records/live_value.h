#pragma once
// A document value that live controls and engine threads write without the
// engine lock (volumes, transposition): each read and write is one atomic
// 32-bit access. Copies take the value, so records stay copyable.

#include <atomic>

class LiveInt {
 public:
  constexpr LiveInt(int value = 0) : value_(value) {}
  LiveInt(const LiveInt& other) : value_(other.load()) {}
  LiveInt& operator=(const LiveInt& other) {
    store(other.load());
    return *this;
  }
  LiveInt& operator=(int value) {
    store(value);
    return *this;
  }
  operator int() const { return load(); }
  int load() const { return value_.load(std::memory_order_relaxed); }
  void store(int value) { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<int> value_;
};

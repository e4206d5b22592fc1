#pragma once
// A bounded lock-free ring between exactly one producer thread and one
// consumer thread. Neither side ever waits: what does not fit is refused,
// what is not there is not taken.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform::sound {

template <typename T>
class SpscRing {
  static_assert(std::is_trivially_copyable_v<T>, "items are copied in and out by value");

 public:
  // The capacity is rounded up to a power of two, so that the free-running
  // counters index it with a mask.
  explicit SpscRing(std::size_t capacity)
      : capacity_(std::bit_ceil(std::max<std::size_t>(capacity, 1))), items_(new T[capacity_]) {}
  SpscRing(const SpscRing&) = delete;
  SpscRing& operator=(const SpscRing&) = delete;

  // Producer thread; real-time safe. Queues the items that fit and returns
  // how many.
  std::size_t push(const T* items, std::size_t count) {
    const std::size_t write = written_.load(std::memory_order_relaxed);
    const std::size_t room = capacity_ - (write - read_.load(std::memory_order_acquire));
    count = std::min(count, room);
    copyIn(items, count, write);
    written_.store(write + count, std::memory_order_release);
    return count;
  }
  bool push(const T& item) { return push(&item, 1) == 1; }

  // Consumer thread; real-time safe. Takes up to `count` items and returns
  // how many.
  std::size_t pop(T* items, std::size_t count) {
    const std::size_t read = read_.load(std::memory_order_relaxed);
    count = std::min(count, written_.load(std::memory_order_acquire) - read);
    copyOut(items, count, read);
    read_.store(read + count, std::memory_order_release);
    return count;
  }
  bool pop(T& item) { return pop(&item, 1) == 1; }
  // Consumer thread; real-time safe: the oldest item, left in the ring.
  bool peek(T& item) const {
    const std::size_t read = read_.load(std::memory_order_relaxed);
    if (written_.load(std::memory_order_acquire) == read) return false;
    copyOut(&item, 1, read);
    return true;
  }

  // Consumer thread: whether the producer has left anything.
  bool empty() const { return written_.load(std::memory_order_acquire) == read_.load(std::memory_order_relaxed); }
  // Producer thread: whether one more item fits.
  bool full() const {
    return written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire) == capacity_;
  }

 private:
  void copyIn(const T* items, std::size_t count, std::size_t at) {
    for (std::size_t i = 0; i < count; ++i) items_[(at + i) & (capacity_ - 1)] = items[i];
  }
  void copyOut(T* items, std::size_t count, std::size_t at) const {
    for (std::size_t i = 0; i < count; ++i) items[i] = items_[(at + i) & (capacity_ - 1)];
  }

  const std::size_t capacity_;
  std::unique_ptr<T[]> items_;
  alignas(64) std::atomic<std::size_t> written_{0};
  alignas(64) std::atomic<std::size_t> read_{0};
};

}  // namespace platform::sound

#pragma once
// A program-wide pointer that one thread sets and others read: each read
// sees either none or an object that was whole when it was published.

#include <atomic>

template <typename T>
class Published {
 public:
  constexpr Published() = default;
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  Published& operator=(T* object) {
    pointer_.store(object, std::memory_order_release);
    return *this;
  }
  // The object published before, which the caller now frees or restores.
  T* exchange(T* object) { return pointer_.exchange(object, std::memory_order_acq_rel); }
  T* get() const { return pointer_.load(std::memory_order_acquire); }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }

 private:
  std::atomic<T*> pointer_{nullptr};
};

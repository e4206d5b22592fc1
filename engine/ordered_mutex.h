#pragma once
// A recursive mutex that knows its place in the engine's one lock order.
// Builds with lock-order checks abort on the first take that could deadlock:
// a mutex taken while the thread holds one later in the order, or a leaf
// taken while it holds another leaf.

#include <atomic>
#include <mutex>
#include <thread>

enum class LockLevel : int { engine = 0, score, processor, pendingNotes, delayedSend, leaf };

class OrderedMutex {
 public:
  explicit OrderedMutex(LockLevel level) : level_(level) {}
  OrderedMutex(const OrderedMutex&) = delete;
  OrderedMutex& operator=(const OrderedMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();
  // For a caller that tries again and again until it gets the mutex: the
  // order check of lock().
  void checkCanWait() const;
  LockLevel level() const { return level_; }

 private:
  void noteTaken();

  std::recursive_mutex mutex_;
  const LockLevel level_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;
};

// True when this build checks the lock order.
bool lockOrderChecked();

/*
 * Adds an owner, a depth and per-thread counts of held mutexes by level to a recursive mutex.
 * lock() checks the order before it can block; try_lock() skips the check because it never waits.
 * Owner and counts change only on the outermost take and release, while the mutex is still held.
 */
#include "engine/ordered_mutex.h"

#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kLevels = static_cast<int>(LockLevel::leaf) + 1;
thread_local int heldAtLevel[kLevels] = {};

[[maybe_unused]] void checkOrder(LockLevel level) {
  int wanted = static_cast<int>(level);
  // Score (1) then processor (2) passes; the reverse aborts. Only a leaf also tests its own level.
  for (int held = wanted + (level == LockLevel::leaf ? 0 : 1); held < kLevels; ++held) {
    if (heldAtLevel[held] > 0) {
      std::fprintf(stderr, "lock order violated: taking a level %d mutex while holding level %d\n", wanted, held);
      std::abort();
    }
  }
}
}  // namespace

bool lockOrderChecked() {
#ifdef SORV_LOCK_ORDER_CHECKS
  return true;
#else
  return false;
#endif
}

void OrderedMutex::checkCanWait() const {
#ifdef SORV_LOCK_ORDER_CHECKS
  // A thread that already owns the mutex cannot block on it, so nested takes are exempt.
  if (owner_.load(std::memory_order_relaxed) != std::this_thread::get_id()) checkOrder(level_);
#endif
}

void OrderedMutex::lock() {
  checkCanWait();
  mutex_.lock();
  noteTaken();
}

bool OrderedMutex::try_lock() {
  if (!mutex_.try_lock()) return false;
  noteTaken();
  return true;
}

void OrderedMutex::noteTaken() {
  if (++depth_ == 1) {
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++heldAtLevel[static_cast<int>(level_)];
  }
}

void OrderedMutex::unlock() {
  if (--depth_ == 0) {
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    --heldAtLevel[static_cast<int>(level_)];
  }
  mutex_.unlock();
}

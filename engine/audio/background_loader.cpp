/*
 * Passes starts to a single thread through one slot per kind, with one mutex guarding the slots
 * and flags. queue fills a slot and wakes loop, which copies the start out and runs the work
 * unlocked. waitIdle sleeps until the slots are empty and busy_ is false.
 */
#include "engine/audio/background_loader.h"

#include <algorithm>
#include <system_error>

void BackgroundLoader::queue(const BackgroundStart& start) {
  std::lock_guard lock(mutex_);
  auto kind = static_cast<std::size_t>(start.kind);
  slots_[kind] = start;
  waiting_[kind] = true;
  if (!thread_.joinable()) {
    stopping_ = false;
    try {
      thread_ = std::thread([this] { loop(); });
    } catch (const std::system_error&) {
      // No thread: the start is dropped, as if the file could not be read.
      waiting_[kind] = false;
      return;
    }
  }
  wake_.notify_one();
}

void BackgroundLoader::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !busy_ && !anyWaiting(); });
}

void BackgroundLoader::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.fill(false);
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  // The loop can leave without notifying after stop has emptied a slot, so waiters in waitIdle are
  // woken here.
  idle_.notify_all();
}

bool BackgroundLoader::anyWaiting() const {
  return std::ranges::any_of(waiting_, [](bool w) { return w; });
}

void BackgroundLoader::loop() {
  BackgroundStart start;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || anyWaiting(); });
    if (stopping_) break;
    auto kind = static_cast<std::size_t>(std::ranges::find(waiting_, true) - waiting_.begin());
    start = slots_[kind];
    waiting_[kind] = false;
    // Set under the lock that emptied the slot; otherwise waitIdle could return before the work
    // begins.
    busy_ = true;
    lock.unlock();
    work_(start);
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
}

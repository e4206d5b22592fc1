/*
 * Holds callbacks by id and runs the due ones with the lock released, so a callback may itself add
 * or cancel timers. runDue marks the timer it is running in firing_ and firingThread_; cancel
 * waits for that mark to clear.
 */
#include "platform/clock/timer_queue.h"

namespace platform {

TimerId TimerQueue::add(TimeMs due, std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  TimerId id = nextId_++;
  entries_.emplace(id, Entry{due, std::move(callback)});
  return id;
}

void TimerQueue::cancel(TimerId id) {
  if (id == 0) return;  // no timer has this id; 0 also marks "none firing"
  std::unique_lock lock(mutex_);
  entries_.erase(id);
  // A callback that cancels its own timer must not wait for itself.
  if (firingThread_ != std::this_thread::get_id()) {
    // The caller must hold no lock that the running callback needs, or neither would finish.
    firingDone_.wait(lock, [&] { return firing_ != id; });
  }
}

bool TimerQueue::takeEarliestDue(TimeMs now, TimerId& id, std::function<void()>& callback) {
  auto earliest = entries_.end();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (!timeReached(now, it->second.due)) continue;
    // Strictly earlier only: on equal due times the lower id goes first.
    if (earliest == entries_.end() || msUntil(it->second.due, earliest->second.due) > 0) earliest = it;
  }
  if (earliest == entries_.end()) return false;
  id = earliest->first;
  callback = std::move(earliest->second.callback);
  entries_.erase(earliest);
  return true;
}

void TimerQueue::runDue(TimeMs now) {
  std::unique_lock lock(mutex_);
  TimerId id;
  std::function<void()> callback;
  // A timer that a callback adds runs in this same call if it is already due at now.
  while (takeEarliestDue(now, id, callback)) {
    firing_ = id;
    firingThread_ = std::this_thread::get_id();
    lock.unlock();
    callback();
    lock.lock();
    firing_ = 0;
    firingThread_ = {};
    firingDone_.notify_all();
  }
}

long TimerQueue::msToNext(TimeMs now) {
  std::lock_guard lock(mutex_);
  long best = -1;
  for (const auto& [id, entry] : entries_) {
    long ms = std::max<long>(0, msUntil(now, entry.due));
    if (best < 0 || ms < best) best = ms;
  }
  return best;
}

}  // namespace platform

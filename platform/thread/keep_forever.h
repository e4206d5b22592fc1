#pragma once
// What a callback that never returned may still reach one day: kept
// reachable, so that a leak check does not count it, and never freed.

#include <mutex>
#include <utility>
#include <vector>

namespace platform {

// Any thread but the stuck callback's.
template <typename Owner>
void keepForever(Owner owned) {
  static std::mutex keptMutex;
  static auto* kept = new std::vector<Owner>();
  std::lock_guard lock(keptMutex);
  kept->push_back(std::move(owned));
}

}  // namespace platform

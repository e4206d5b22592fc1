#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The value of `sorted` below which `fraction` of them lie.
template <typename T>
T percentile(const std::vector<T>& sorted, double fraction) {
  auto index = static_cast<std::size_t>(static_cast<double>(sorted.size()) * fraction);
  return sorted[std::min(index, sorted.size() - 1)];
}

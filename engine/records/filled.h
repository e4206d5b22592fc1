#pragma once

#include <array>
#include <cstddef>

// An array whose every element is `value`, for record defaults.
template <std::size_t N, typename T>
constexpr std::array<T, N> filled(T value) {
  std::array<T, N> values{};
  values.fill(value);
  return values;
}

/*
 * Implements the helpers too large for the header: a key code table filled once and then only
 * read, a saturating conversion, and a random variation that draws on the C library's shared
 * generator.
 */
#include "engine/numeric_helpers.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {
constexpr std::array<std::uint32_t, 256> makeKeyCodeRemapTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) table[i] = i;
  constexpr std::uint32_t from[] = {38, 142, 34, 39, 40, 164, 143, 33, 141, 136};
  constexpr std::uint32_t to[] = {49, 50, 51, 52, 53, 54, 55, 56, 57, 48};
  for (int i = 0; i < 10; ++i) table[from[i]] = to[i];
  return table;
}
}  // namespace

const std::array<std::uint32_t, 256> keyCodeRemapTable = makeKeyCodeRemapTable();

std::uint32_t remapKeyCode(std::uint32_t keyCode) { return keyCode < 256 ? keyCodeRemapTable[keyCode] : keyCode; }

int saturateToInt(double value) {
  return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int humaniseValue(int value, int amount, int lo, int hi) {
  std::rand();
  value = clampInt(value, lo, hi);
  if (amount > 0) {
    int r = std::rand();
    // At lo the step goes up and at hi it goes down, so a value at one bound still varies.
    bool up = (r % 2 == 0 || value == lo) && value < hi;
    // A document's amount may be any size: the arithmetic is wide.
    std::int64_t d = std::rand() % amount;
    std::int64_t room = up ? std::int64_t{hi} - value : std::int64_t{value} - lo;
    // For value 100 in 0..127 with amount 50, the room upward is 27, so d = 49 gives 49 * 27 / 100
    // = 13; downward the room is 100 and d is used as it is.
    std::int64_t step = amount > room ? d * room / 100 : d;
    return static_cast<int>(std::clamp<std::int64_t>(value + (up ? step : -step), lo, hi));
  }
  return value;
}

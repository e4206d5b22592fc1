#pragma once
// Small numeric helpers shared by the engine and the windows. Any thread;
// none locks, allocates or blocks.

#include <array>
#include <climits>
#include <cstdint>

constexpr int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v < hi ? v : hi); }
// a + b, held at the ends of an int rather than wrapped.
constexpr int addClamped(int a, int b) {
  const std::int64_t sum = std::int64_t{a} + b;
  return static_cast<int>(sum < INT_MIN ? INT_MIN : sum > INT_MAX ? INT_MAX : sum);
}

// Wrap-around steps through n entries.
constexpr int nextIndexWrap(int i, int n) { return i + 1 < n ? i + 1 : 0; }
constexpr int prevIndexWrap(int i, int n) {
  if (i < 0) i = n;
  return i - 1 < 0 ? n - 1 : i - 1;
}

constexpr std::uint32_t byteSwap32(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

constexpr int floatToInt(float f) { return static_cast<int>(f); }
// Toward zero like a cast, but saturated at the int range: a product of
// document values may be any size.
int saturateToInt(double value);
constexpr int identityInt(int v) { return v; }

// Identity but for the unshifted digit row of an AZERTY keyboard (in Mac
// Roman codes), which becomes the digits 1-9 and 0.
extern const std::array<std::uint32_t, 256> keyCodeRemapTable;
std::uint32_t remapKeyCode(std::uint32_t keyCode);

// A random variation of `value` within [lo, hi] from the C library's
// generator. An amount larger than the room toward the chosen bound is read
// as a percentage of that room.
int humaniseValue(int value, int amount, int lo, int hi);

#pragma once
// Small numeric helpers shared by the engine and the windows. Any thread;
// none locks, allocates or blocks.

#include <array>
#include <cstdint>

constexpr int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v < hi ? v : hi); }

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
constexpr int identityInt(int v) { return v; }

// Identity but for the unshifted digit row of an AZERTY keyboard (in Mac
// Roman codes), which becomes the digits 1-9 and 0.
extern const std::array<std::uint32_t, 256> keyCodeRemapTable;
std::uint32_t remapKeyCode(std::uint32_t keyCode);

// A random variation of `value` within [lo, hi] from the C library's
// generator. An amount larger than the room toward the chosen bound is read
// as a percentage of that room.
int humaniseValue(int value, int amount, int lo, int hi);

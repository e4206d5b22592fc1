#pragma once
// Timing of audio blocks too short for the clock one at a time.

#include <chrono>

// Blocks timed together.
constexpr int kTimedBatch = 64;

// The mean time in ns of one call of `render` over a batch.
template <typename Render>
double nsPerBlock(Render render) {
  const auto start = std::chrono::steady_clock::now();
  for (int b = 0; b < kTimedBatch; ++b) render();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kTimedBatch;
}

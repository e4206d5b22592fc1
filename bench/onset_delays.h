#pragma once
// Frames from each input to the first sound it sets off at the output, for
// ours and for a bare floor given the same inputs: each input falls at a
// random place in its period, and is heard at best a period after it, the
// same wherever it came.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

// The first frame of interleaved stereo `stereo` that is not silent; -1
// when none is.
inline std::int64_t firstSoundingFrame(const std::vector<float>& stereo) {
  for (std::size_t i = 0; i < stereo.size(); ++i)
    if (std::fabs(stereo[i]) > 1e-6f) return static_cast<std::int64_t>(i / 2);
  return -1;
}

class OnsetDelays {
 public:
  explicit OnsetDelays(int period) : period_(period), place_(0, period - 1) {}

  // Where in its period the next input falls.
  int nextPlace() { return place_(random_); }
  void addOurs(std::int64_t frames) { ours_.push_back(static_cast<double>(frames)); }
  void addFloor(std::int64_t frames) { floor_.push_back(static_cast<double>(frames)); }

  // Mean and spread (largest less smallest) of each, and ours over the
  // floor's.
  void report(benchmark::State& state) const {
    if (ours_.empty() || floor_.empty()) return;
    const double oursMean = mean(ours_), floorMean = mean(floor_);
    const double oursSpread = spread(ours_), floorSpread = spread(floor_);
    state.counters["period_frames"] = period_;
    state.counters["mean_frames"] = oursMean;
    state.counters["spread_frames"] = oursSpread;
    state.counters["floor_mean_frames"] = floorMean;
    state.counters["floor_spread_frames"] = floorSpread;
    state.counters["mean_ratio"] = oursMean / floorMean;
    // A floor exact to the frame has no spread to divide by.
    state.counters["spread_ratio"] = (oursSpread + 1) / (floorSpread + 1);
  }

 private:
  static double mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
  }
  static double spread(const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return *high - *low;
  }

  int period_;
  std::uniform_int_distribution<int> place_;
  std::mt19937 random_{20240601};
  std::vector<double> ours_, floor_;
};

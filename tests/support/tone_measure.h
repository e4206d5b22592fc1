#pragma once
// Measures of what a source or the output played, for tests that listen.

#include <cmath>
#include <vector>

// The frequency of a tone on one side of interleaved samples, from its zero
// crossings over frames [from, to).
inline double zeroCrossingHertz(const std::vector<float>& samples, int channels, int side, int from, int to,
                                double rate) {
  int crossings = 0;
  for (int i = from + 1; i < to; ++i)
    crossings += (samples[(i - 1) * channels + side] < 0) != (samples[i * channels + side] < 0);
  return crossings / 2.0 / (static_cast<double>(to - from) / rate);
}

// The root mean square of interleaved samples over frames [from, to).
inline double rms(const std::vector<float>& samples, int channels, int from, int to) {
  double sum = 0;
  for (int i = from * channels; i < to * channels; ++i) sum += double{samples[i]} * samples[i];
  return to > from ? std::sqrt(sum / ((to - from) * channels)) : 0;
}

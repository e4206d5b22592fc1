#pragma once
// Audio files written for a test in a folder of its own: sines of known
// frequencies, one per channel, for a reader to be checked against.

#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

// A float WAV file at `rate`, `seconds` long, channel c a sine of
// `hertz[c]` at half of full scale that starts at 0.
inline void writeSineFile(const std::string& path, int rate, const std::vector<double>& hertz, double seconds) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = static_cast<int>(hertz.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
  const auto frames = static_cast<sf_count_t>(std::lround(seconds * rate));
  std::vector<float> samples(static_cast<std::size_t>(frames) * hertz.size());
  for (sf_count_t n = 0; n < frames; ++n)
    for (std::size_t c = 0; c < hertz.size(); ++c)
      samples[static_cast<std::size_t>(n) * hertz.size() + c] =
          static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hertz[c] * static_cast<double>(n) / rate));
  const sf_count_t written = sf_writef_float(file, samples.data(), frames);
  sf_close(file);
  if (written != frames) throw std::runtime_error("cannot write " + path);
}

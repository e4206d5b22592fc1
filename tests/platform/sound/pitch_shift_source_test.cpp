// Tones re-pitched, measured by the strongest frequency of a window after
// the start-up, and the stream that follows the start-up without gaps.

#include "platform/sound/pitch_shift_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

using platform::sound::PitchShiftSource;

namespace {

constexpr double kRate = 48000;

// A sine on each side, at its own frequency.
class Tones final : public platform::sound::SoundSource {
 public:
  explicit Tones(std::vector<double> hz) : hz_(std::move(hz)) {}
  int channels() const override { return static_cast<int>(hz_.size()); }
  void render(float* out, int frames) override {
    for (int i = 0; i < frames; ++i, ++frame_)
      for (std::size_t side = 0; side < hz_.size(); ++side)
        *out++ = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz_[side] * frame_ / kRate));
  }

 private:
  std::vector<double> hz_;
  long frame_ = 0;
};

std::vector<float> pull(PitchShiftSource& source, double seconds, int block) {
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<float> out(static_cast<std::size_t>(frames * source.channels()));
  for (int at = 0; at < frames; at += block)
    source.render(out.data() + at * source.channels(), std::min(block, frames - at));
  return out;
}

// The frequency of the strongest component of one side over the last half
// second: a coarse search, then a fine one around its peak.
double strongestHz(const std::vector<float>& out, int channels, int side) {
  const int frames = static_cast<int>(out.size()) / channels;
  const int count = static_cast<int>(kRate / 2);
  const int start = frames - count;
  std::vector<double> windowed(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    windowed[i] = (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / count)) * out[(start + i) * channels + side];
  auto level = [&](double hz) {
    const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi * hz / kRate);
    std::complex<double> phasor = 1;
    std::complex<double> sum = 0;
    for (double x : windowed) {
      sum += x * phasor;
      phasor *= turn;
    }
    return std::norm(sum);
  };
  auto peak = [&](double from, double to, double step) {
    double best = from;
    double bestLevel = -1;
    for (double hz = from; hz <= to; hz += step) {
      const double l = level(hz);
      if (l > bestLevel) bestLevel = l, best = hz;
    }
    return best;
  };
  const double coarse = peak(100, 2000, 4);
  return peak(coarse - 4, coarse + 4, 0.25);
}

}  // namespace

TEST(PitchShiftSource, ToneComesOutAtTheShiftedPitch) {
  struct Case {
    std::vector<double> inputHz;
    double semitones;
    std::vector<double> expectedHz;
  };
  const Case cases[] = {
      {{440}, 0, {440}}, {{440}, 12, {880}}, {{440}, -12, {220}}, {{440}, 7, {659.26}}, {{440, 330}, 12, {880, 660}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inputHz.size() << " channels, " << c.semitones << " semitones");
    PitchShiftSource source(std::make_unique<Tones>(c.inputHz), kRate);
    ASSERT_EQ(source.channels(), static_cast<int>(c.inputHz.size()));
    source.setSemitones(c.semitones);
    const auto out = pull(source, 1.5, 256);
    for (std::size_t side = 0; side < c.expectedHz.size(); ++side)
      EXPECT_NEAR(strongestHz(out, source.channels(), static_cast<int>(side)), c.expectedHz[side],
                  c.expectedHz[side] * 0.01);
  }
}

TEST(PitchShiftSource, AShiftSetWhilePlayingTakesOver) {
  PitchShiftSource source(std::make_unique<Tones>(std::vector<double>{440}), kRate);
  pull(source, 0.5, 128);
  source.setSemitones(12);
  EXPECT_NEAR(strongestHz(pull(source, 1, 128), 1, 0), 880, 8.8);
}

// Silence at first, then a tone with no gap: a sine's exact zeros never
// come two in a row.
TEST(PitchShiftSource, AfterTheStartUpEveryBlockIsWhole) {
  struct Case {
    int block;
    double semitones;
  };
  const Case cases[] = {{64, 12}, {64, -12}, {256, 5}, {1000, 5}, {4096, 5}, {1000, -7}, {4096, 12}, {10000, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.block << " frames a block, " << c.semitones << " semitones");
    PitchShiftSource source(std::make_unique<Tones>(std::vector<double>{440}), kRate);
    source.setSemitones(c.semitones);
    const auto out = pull(source, 3, c.block);
    std::size_t first = 0;
    while (first < out.size() && out[first] == 0) ++first;
    EXPECT_LT(static_cast<double>(first) / kRate, 0.25);
    std::size_t gaps = 0;
    for (std::size_t i = first + 1; i < out.size(); ++i) gaps += out[i] == 0 && out[i - 1] == 0;
    EXPECT_EQ(gaps, 0u);
  }
}

TEST(PitchShiftSource, WhatARiseWouldLiftPastTheNyquistFrequencyIsFilteredOut) {
  struct Case {
    double inputHz;
    double semitones;
    double largestLevel;  // of the output's RMS against the input's
  };
  // 20 kHz an octave up would fold back to 8 kHz; 5 kHz goes through.
  const Case cases[] = {{20000, 12, 0.03}, {14000, 19, 0.03}, {5000, 12, 1.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inputHz << " Hz, " << c.semitones << " semitones");
    PitchShiftSource source(std::make_unique<Tones>(std::vector<double>{c.inputHz}), kRate);
    source.setSemitones(c.semitones);
    const auto out = pull(source, 1, 256);
    double sum = 0;
    for (std::size_t i = out.size() / 2; i < out.size(); ++i) sum += double(out[i]) * out[i];
    const double level = std::sqrt(sum / static_cast<double>(out.size() / 2)) / (0.5 / std::sqrt(2.0));
    EXPECT_LT(level, c.largestLevel);
    if (c.largestLevel > 1) {
      EXPECT_GT(level, 0.5);
    }
  }
}

// What is left of the second half second once the expected sine, fitted
// window by window, is taken away: the splices of the stretch leave a few
// percent, a faulty interpolation between its frames several times more.
TEST(PitchShiftSource, AReadBetweenFramesKeepsAToneClean) {
  struct Case {
    double inputHz;
    double semitones;
  };
  const Case cases[] = {{440, 7}, {3000, -5}, {3000, 0.5}};
  constexpr int kWindow = 480;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inputHz << " Hz, " << c.semitones << " semitones");
    PitchShiftSource source(std::make_unique<Tones>(std::vector<double>{c.inputHz}), kRate);
    source.setSemitones(c.semitones);
    const auto out = pull(source, 1, 256);
    const double w = 2 * std::numbers::pi * c.inputHz * std::exp2(c.semitones / 12) / kRate;
    double residual = 0;
    double total = 0;
    for (std::size_t start = out.size() / 2; start + kWindow <= out.size(); start += kWindow) {
      double a = 0;
      double b = 0;
      for (std::size_t i = start; i < start + kWindow; ++i) {
        a += out[i] * std::cos(w * i) * 2 / kWindow;
        b += out[i] * std::sin(w * i) * 2 / kWindow;
      }
      for (std::size_t i = start; i < start + kWindow; ++i) {
        const double rest = out[i] - a * std::cos(w * i) - b * std::sin(w * i);
        residual += rest * rest;
        total += double(out[i]) * out[i];
      }
    }
    EXPECT_LT(std::sqrt(residual / total), 0.12);
  }
}

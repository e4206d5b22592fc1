// The chorus against a delay line written out sample by sample, its sweep
// measured from the phase of a tone, and its settings changed and clamped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "platform/sound/effects.h"

using platform::sound::ChorusSettings;

namespace {

// Feeds generated stereo buffers through a chorus in blocks and checks the samples that come back.
// Most tests build a ChorusSettings with settingsOf, make an input with tone or noise, and let
// chorused run it through a fresh chorus, so no delay line or sweep position carries over between
// cases. The sweep tests then turn the output into a series of delays with delayTrack, which works
// only on a tone of kToneHz; the others compare samples directly or look at the loudest one.
constexpr double kRate = 48000;
constexpr int kBlock = 64;
// A tone of exactly 100 samples a period, measured over whole periods.
constexpr double kToneHz = 480;
constexpr int kPeriod = 100;
// A whole number of periods, so that in delayTrack the products of sine and cosine sum to zero and
// leave only the phase.
constexpr int kWindow = 4 * kPeriod;

// Wet, depth and feedback are percentages, the frequency is in Hz. Values go in as given, since
// the limit tests depend on out-of-range ones reaching the chorus.
ChorusSettings settingsOf(float wet, float depth, float feedback, float frequency, int waveform, float delayMs,
                          int phase) {
  ChorusSettings s;
  s.wetDryMix = wet;
  s.depth = depth;
  s.feedback = feedback;
  s.frequency = frequency;
  s.waveform = waveform;
  s.delayMs = delayMs;
  s.phase = phase;
  return s;
}

// Works in place on its own copy, so the caller's input stays untouched for comparison. Sizes
// passed to process are frames, while offsets into the buffer are floats, two per frame.
std::vector<float> run(platform::sound::Chorus& chorus, std::vector<float> stereo) {
  const int frames = static_cast<int>(stereo.size() / 2);
  for (int at = 0; at < frames; at += kBlock) chorus.process(stereo.data() + 2 * at, std::min(kBlock, frames - at));
  return stereo;
}

std::vector<float> chorused(const ChorusSettings& settings, const std::vector<float>& stereo) {
  auto chorus = platform::sound::makeChorus(kRate);
  chorus->setSettings(settings);
  return run(*chorus, stereo);
}

// Both sides carry the same sample, since i / 2 is the frame, so a difference between the sides of
// an output comes from the chorus.
std::vector<float> tone(double seconds, double hz = kToneHz) {
  std::vector<float> stereo(static_cast<std::size_t>(2 * seconds * kRate));
  for (std::size_t i = 0; i < stereo.size(); ++i)
    stereo[i] = static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i / 2) / kRate));
  return stereo;
}

// The fixed seed gives the same samples on each call, and the two sides differ from each other.
std::vector<float> noise(double seconds) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> sample(-1, 1);
  std::vector<float> stereo(static_cast<std::size_t>(2 * seconds * kRate));
  for (float& s : stereo) s = sample(random);
  return stereo;
}

// The delay in ms of one side against the tone, window by window a period
// apart, from the tone's phase in each window followed across windows.
std::vector<double> delayTrack(const std::vector<float>& stereo, int side) {
  std::vector<double> track;
  double previous = 0;
  double turns = 0;
  const int frames = static_cast<int>(stereo.size() / 2);
  for (int start = 0; start + kWindow <= frames; start += kPeriod) {
    double re = 0;
    double im = 0;
    for (int i = start; i < start + kWindow; ++i) {
      const double angle = 2 * std::numbers::pi * i / kPeriod;
      // For a tone late by an angle p, re is proportional to cos p and im to -sin p, so atan2
      // gives -p: more delay means a lower phase.
      re += stereo[2 * i + side] * std::sin(angle);
      im += stereo[2 * i + side] * std::cos(angle);
    }
    double phase = std::atan2(im, re) / (2 * std::numbers::pi);
    // The phase is known only within a turn, so the shortest step from the last window is added.
    // This holds while the delay moves by less than half a period, about 1.04 ms, between windows.
    // A step from -0.45 to 0.45 turns counts as -0.1.
    if (!track.empty()) turns += std::remainder(phase - previous, 1.0);
    previous = phase;
    // One turn is one period of the tone: a fall of 0.48 turns is 1 ms more delay.
    track.push_back(-turns * 1000 / kToneHz);
  }
  return track;
}

// Both series need the same length and some variation: a constant one makes the division 0 / 0.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
  };
  const double ma = mean(a);
  const double mb = mean(b);
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return ab / std::sqrt(aa * bb);
}

}  // namespace

TEST(Chorus, AToneComesOutDelayedByTheSweepOfItsWaveform) {
  struct Case {
    int waveform;
    float depth;
    double sweepMs;        // from the shortest delay to the longest
    double shareNearPeak;  // of the time within a tenth of the sweep below the longest
  };
  // The sweep swings by the depth's share of the delay to either side: 10 ms at 50 % spans 5 to 15
  // ms. A straight-line sweep spends a tenth of its time in the top tenth; a sine is there while
  // its cosine exceeds 0.8, acos(0.8) / pi = 0.205 of the time. Without depth there is no peak,
  // and -1 skips that check.
  const Case cases[] = {{0, 50, 10, 0.1}, {1, 50, 10, 0.205}, {1, 100, 20, 0.205}, {1, 0, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "waveform " << c.waveform << ", depth " << c.depth);
    const auto out = chorused(settingsOf(100, c.depth, 0, 2, c.waveform, 10, 2), tone(1.1));
    const auto track = delayTrack(out, 0);
    // Two whole turns of the sweep, after the line has filled.
    const std::vector<double> turns(track.begin() + 20, track.begin() + 20 + 480);
    const auto [shortest, longest] = std::minmax_element(turns.begin(), turns.end());
    EXPECT_NEAR(*longest - *shortest, c.sweepMs, 0.5);
    if (c.shareNearPeak > 0) {
      const double top = *longest - 0.1 * c.sweepMs;
      const auto near = std::count_if(turns.begin(), turns.end(), [&](double d) { return d > top; });
      EXPECT_NEAR(static_cast<double>(near) / turns.size(), c.shareNearPeak, 0.04);
    }
    float loudest = 0;
    for (float s : out) loudest = std::max(loudest, std::abs(s));
    EXPECT_LE(loudest, 1.0001f);
  }
}

TEST(Chorus, TheRightSweepRunsAheadOfTheLeftByThePhase) {
  struct Case {
    int phase;
    double together;       // correlation of the sides' delays
    double quarterBehind;  // the right's against the left's a quarter turn later
  };
  // Each step from 2 shifts the right side by a quarter turn. Phases 1 and 3 both give 0 when
  // compared directly, so only the second correlation tells a lead from a lag.
  const Case cases[] = {{0, -1, 0}, {1, 0, -1}, {2, 1, 0}, {3, 0, 1}, {4, -1, 0}};
  // A turn at 2 Hz is 24000 samples, or 240 windows of 100.
  constexpr int kQuarterTurn = 60;  // windows, at 2 Hz
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase);
    const auto out = chorused(settingsOf(100, 50, 0, 2, 1, 10, c.phase), tone(1.5));
    const auto left = delayTrack(out, 0);
    const auto right = delayTrack(out, 1);
    const auto from = left.begin() + 20;
    const std::vector<double> rightTurns(right.begin() + 20, right.begin() + 20 + 480);
    EXPECT_NEAR(correlation(rightTurns, {from, from + 480}), c.together, 0.1);
    EXPECT_NEAR(correlation(rightTurns, {from + kQuarterTurn, from + kQuarterTurn + 480}), c.quarterBehind, 0.1);
  }
}

TEST(Chorus, AFixedDelayMixesTheDryAndTheFedBackDelayedSignal) {
  struct Case {
    float delayMs;
    float wet;
    float feedback;
  };
  // 2.09375 ms is 100.5 samples, read between two.
  const Case cases[] = {{10, 100, 0},  {10, 30, 0},        {0, 100, 0},         {10, 100, 50},
                        {10, 60, -50}, {2.09375f, 100, 0}, {2.09375f, 100, 90}, {0, 50, 99}};
  const auto input = noise(0.2);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delayMs << " ms, wet " << c.wet << ", feedback " << c.feedback);
    const auto out = chorused(settingsOf(c.wet, 0, c.feedback, 3, 1, c.delayMs, 3), input);
    // Nothing shorter than a sample: the line is read before it is written.
    const double delay = std::max(1.0, c.delayMs * kRate / 1000);
    const auto whole = static_cast<std::size_t>(delay);
    const double fraction = delay - static_cast<double>(whole);
    const std::size_t frames = input.size() / 2;
    double worst = 0;
    for (int side = 0; side < 2; ++side) {
      std::vector<double> line(frames, 0.0);
      // Before the start the line holds silence; the test on n also keeps the unsigned subtraction
      // from wrapping.
      auto at = [&](std::size_t n, std::size_t back) { return n >= back ? line[n - back] : 0.0; };
      for (std::size_t n = 0; n < frames; ++n) {
        const double x = input[2 * n + side];
        // At 100.5 samples this is the mean of the samples 100 and 101 back.
        const double delayed = at(n, whole) + fraction * (at(n, whole + 1) - at(n, whole));
        // The feedback takes the delayed signal alone, before the wet mix, so the wet share does
        // not change what circulates.
        line[n] = x + c.feedback / 100 * delayed;
        const double expected = (1 - c.wet / 100) * x + c.wet / 100 * delayed;
        worst = std::max(worst, std::abs(out[2 * n + side] - expected));
      }
    }
    EXPECT_LT(worst, 1e-5);
  }
}

TEST(Chorus, AllDryPassesTheInputExactly) {
  const auto input = noise(0.2);
  // The other settings sit at extremes, yet equality is exact: with no wet share nothing of the
  // line may leak in, not even by rounding.
  EXPECT_EQ(chorused(settingsOf(0, 100, 99, 10, 0, 20, 0), input), input);
}

TEST(Chorus, FullFeedbackAtTheLineResonanceStaysBounded) {
  struct Case {
    float feedback;
    double hz;
  };
  // 1 ms is 48 samples: the line holds a whole period of 1000 Hz and half
  // of one of 500 Hz, where a positive and a negative loop ring, and the
  // loop can at most multiply the input by 1 / (1 - 0.99).
  const Case cases[] = {{99, 1000}, {-99, 500}, {1000, 1000}, {-1000, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feedback);
    const auto out = chorused(settingsOf(100, 0, c.feedback, 0, 1, 1, 2), tone(10, c.hz));
    float loudest = 0;
    // A NaN would lose each comparison inside max and go unnoticed, so it becomes infinity, which
    // then stays the maximum.
    for (float s : out) loudest = std::isfinite(s) ? std::max(loudest, std::abs(s)) : INFINITY;
    EXPECT_LE(loudest, 100.01f);
    // Shows that the loop really rings, so the bound above is tested near resonance and not on a
    // quiet output.
    EXPECT_GT(loudest, 10.0f);
  }
}

TEST(Chorus, SettingsTakeEffectAtTheNextBlock) {
  const auto input = noise(0.1);
  const auto reference = chorused(ChorusSettings{}, input);
  auto chorus = platform::sound::makeChorus(kRate);
  auto out = input;
  constexpr int kBlocksBefore = 10;
  // No settings are given yet, so matching the reference also shows that a new chorus starts with
  // the defaults.
  for (int block = 0; block < kBlocksBefore; ++block) chorus->process(out.data() + 2 * kBlock * block, kBlock);
  // With wet at 0 the output must equal the input from the first sample of the next block, which
  // leaves no room for a gradual change.
  chorus->setSettings(settingsOf(0, 10, 25, 1.1f, 1, 16, 3));
  const int frames = static_cast<int>(out.size() / 2);
  // Full blocks fit exactly here: 0.1 s is 4800 frames, or 75 blocks of 64.
  for (int at = kBlocksBefore * kBlock; at < frames; at += kBlock) chorus->process(out.data() + 2 * at, kBlock);
  const auto changeAt = static_cast<std::ptrdiff_t>(2 * kBlocksBefore * kBlock);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + changeAt, reference.begin()));
  EXPECT_TRUE(std::equal(out.begin() + changeAt, out.end(), input.begin() + changeAt));
}

TEST(Chorus, SettingsOutOfRangeActAsTheirLimits) {
  struct Case {
    ChorusSettings given;
    ChorusSettings limit;
  };
  // Each pair differs in one setting, with the rest in range and audible, so a wrong limit shows
  // in the output.
  const Case cases[] = {
      {settingsOf(150, 50, 25, 2, 1, 10, 3), settingsOf(100, 50, 25, 2, 1, 10, 3)},
      {settingsOf(-10, 50, 25, 2, 1, 10, 3), settingsOf(0, 50, 25, 2, 1, 10, 3)},
      {settingsOf(50, 150, 25, 2, 1, 10, 3), settingsOf(50, 100, 25, 2, 1, 10, 3)},
      {settingsOf(50, -20, 25, 2, 1, 10, 3), settingsOf(50, 0, 25, 2, 1, 10, 3)},
      {settingsOf(50, 50, 500, 2, 1, 10, 3), settingsOf(50, 50, 99, 2, 1, 10, 3)},
      {settingsOf(50, 50, -500, 2, 1, 10, 3), settingsOf(50, 50, -99, 2, 1, 10, 3)},
      {settingsOf(50, 50, 25, 50, 1, 10, 3), settingsOf(50, 50, 25, 10, 1, 10, 3)},
      {settingsOf(50, 50, 25, -1, 1, 10, 3), settingsOf(50, 50, 25, 0, 1, 10, 3)},
      {settingsOf(50, 50, 25, 2, 7, 10, 3), settingsOf(50, 50, 25, 2, 1, 10, 3)},
      {settingsOf(50, 50, 25, 2, 1, 50, 3), settingsOf(50, 50, 25, 2, 1, 20, 3)},
      {settingsOf(50, 50, 25, 2, 1, 10, 9), settingsOf(50, 50, 25, 2, 1, 10, 4)},
      {settingsOf(50, 50, 25, 2, 1, 10, -2), settingsOf(50, 50, 25, 2, 1, 10, 0)},
  };
  const auto input = noise(0.3);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    EXPECT_EQ(chorused(cases[i].given, input), chorused(cases[i].limit, input));
  }
}

// The reverb over an impulse and over noise: its tail, how the settings
// shape it, and the clamping of the settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/sound/effects.h"

using platform::sound::ReverbSettings;

namespace {

constexpr double kRate = 48000;
constexpr int kBlock = 64;

// Interleaved stereo through a reverb with `settings`, in blocks.
std::vector<float> reverberate(const ReverbSettings& settings, std::vector<float> stereo) {
  // Each call builds a new reverb, so no tail of an earlier run leaks in and equal inputs can be
  // compared sample by sample. The buffer is taken by value and processed in place.
  auto reverb = platform::sound::makeReverb(kRate);
  reverb->setSettings(settings);
  const int frames = static_cast<int>(stereo.size() / 2);
  // The last block may be shorter than 64 frames; the offset is doubled because a frame is two
  // samples.
  for (int at = 0; at < frames; at += kBlock) reverb->process(stereo.data() + 2 * at, std::min(kBlock, frames - at));
  return stereo;
}

std::vector<float> impulse(double seconds) {
  std::vector<float> stereo(static_cast<std::size_t>(2 * seconds * kRate), 0.0f);
  stereo[0] = stereo[1] = 1;
  return stereo;
}

std::vector<float> noise(double seconds) {
  // The fixed seed gives the same samples on each call, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
  std::vector<float> stereo(static_cast<std::size_t>(2 * seconds * kRate));
  for (float& s : stereo) s = sample(random);
  return stereo;
}

// The energy of both sides from `fromMs` to `toMs`.
double energy(const std::vector<float>& stereo, double fromMs, double toMs) {
  // Milliseconds become an index into interleaved samples: 100 ms is 4800 frames, so index 9600.
  // The end is cut to the length of the buffer.
  const auto from = static_cast<std::size_t>(2 * fromMs * kRate / 1000);
  const auto to = std::min(stereo.size(), static_cast<std::size_t>(2 * toMs * kRate / 1000));
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(stereo[i]) * stereo[i];
  return sum;
}

// The time the response's remaining energy takes to fall by 60 dB, from its
// fall between -5 and -25 dB (a Schroeder backward integral).
double decayTimeMs(const std::vector<float>& stereo) {
  const std::size_t frames = stereo.size() / 2;
  std::vector<double> remaining(frames + 1, 0.0);
  // The index is unsigned, so it is tested before it is lowered and the loop ends after 0. The
  // extra last element stays 0 and starts the sum.
  for (std::size_t i = frames; i-- > 0;)
    remaining[i] =
        remaining[i + 1] + double(stereo[2 * i]) * stereo[2 * i] + double(stereo[2 * i + 1]) * stereo[2 * i + 1];
  // Returns the first frame whose remaining energy is no more than `db` relative to frame 1, or
  // the frame count if it never falls that far. Frame 0 is left out, since the dry impulse sits
  // there.
  auto reaches = [&](double db) {
    std::size_t i = 1;
    while (i < frames && 10 * std::log10(remaining[i] / remaining[1]) > db) ++i;
    return static_cast<double>(i);
  };
  // The two marks are 20 dB apart, so three times their distance stands for 60 dB: 16000 frames
  // between them give 48000, which is 1000 ms.
  return (reaches(-25) - reaches(-5)) * 3 / kRate * 1000;
}

// Whether the tail holds more of the highs: the energy of its differences
// against its own.
double brightness(const std::vector<float>& stereo, std::size_t from) {
  // Only the left side is measured, so `from` must be even. A constant signal gives 0, and one
  // alternating between 1 and -1 gives 4, as each step of 2 is squared.
  double difference = 0;
  double level = 0;
  for (std::size_t i = from; i + 2 < stereo.size(); i += 2) {
    const double step = stereo[i + 2] - stereo[i];
    difference += step * step;
    level += double(stereo[i]) * stereo[i];
  }
  return difference / level;
}

}  // namespace

TEST(Reverb, AnImpulseLeavesATailThatIsHeardBoundedAndFading) {
  // The settings are, in order, input gain in dB, mix in dB, reverb time in ms and high-frequency
  // ratio.
  const auto out = reverberate({0, 0, 1000, 0.5f}, impulse(2));
  const double early = energy(out, 100, 400);
  EXPECT_GT(early, 1e-3);
  EXPECT_LT(energy(out, 400, 700), early);
  // A fall of 60 dB a second would put this window, 1.4 s after the early one, about 84 dB lower;
  // the check asks for only 30 dB.
  EXPECT_LT(energy(out, 1500, 1800), early * 1e-3);
  float loudest = 0;
  // Starts at sample 2 to skip the dry impulse of 1 in the first frame.
  for (std::size_t i = 2; i < out.size(); ++i) loudest = std::max(loudest, std::abs(out[i]));
  EXPECT_LT(loudest, 0.5f);
}

TEST(Reverb, TheTailLastsAboutTheReverbTime) {
  double previous = 0;
  for (float timeMs : {300.0f, 1000.0f, 2000.0f, 3000.0f}) {
    SCOPED_TRACE(timeMs);
    // The buffer grows with the reverb time, from 0.95 s for 300 ms to 5 s for 3000 ms, so the
    // fall to -25 dB fits inside it.
    auto out = impulse(timeMs / 1000 * 1.5 + 0.5);
    // The ratio is at its upper limit, so that damping of the highs shortens the measured tail as
    // little as possible.
    out = reverberate({0, 0, timeMs, 0.999f}, out);
    out[0] = out[1] = 0;  // the dry impulse
    const double measured = decayTimeMs(out);
    EXPECT_GT(measured, previous);
    EXPECT_NEAR(measured, timeMs, timeMs * 0.35);
    previous = measured;
  }
}

TEST(Reverb, GainsInDecibelsScaleTheTailAndLeaveTheDrySignal) {
  struct Case {
    float inGainDb;
    float reverbMixDb;
    double tailScale;
  };
  // The scales are amplitudes, 10^(dB/20): -6 dB is 0.501187 and -20 dB is 0.1, and the two gains
  // multiply. At -96 dB the tail is expected to be 0, not the 0.0000158 of the formula.
  const Case cases[] = {{0, 0, 1},   {-6, 0, 0.501187}, {0, -20, 0.1}, {-12, -6, 0.251189 * 0.501187},
                        {-96, 0, 0}, {0, -96, 0}};
  const auto input = noise(0.5);
  auto tailOf = [&](const ReverbSettings& settings) {
    auto out = reverberate(settings, input);
    // Taking the input away leaves the tail alone. If a gain also changed the dry signal, a rest
    // of it would stay here and fail the comparison.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] -= input[i];
    return out;
  };
  const auto reference = tailOf({0, 0, 1000, 0.5f});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inGainDb << " dB in, " << c.reverbMixDb << " dB mix");
    const auto tail = tailOf({c.inGainDb, c.reverbMixDb, 1000, 0.5f});
    double worst = 0;
    for (std::size_t i = 0; i < tail.size(); ++i)
      worst = std::max(worst, std::abs(tail[i] - c.tailScale * reference[i]));
    EXPECT_LT(worst, 1e-5);
  }
}

TEST(Reverb, AMixAtItsFloorPassesTheInputUntouched) {
  const auto input = noise(0.5);
  // The comparison is exact, so even a rounding change to the dry samples would fail.
  EXPECT_EQ(reverberate({0, -96, 3000, 0.5f}, input), input);
}

TEST(Reverb, ASmallerHighFrequencyRatioDampsTheHighsOfTheTail) {
  // An index into interleaved samples: 48000 is frame 24000, half a second in, and even as
  // brightness needs it.
  const std::size_t afterHalfASecond = 2 * kRate / 2;
  const double dark = brightness(reverberate({0, 0, 2000, 0.1f}, impulse(1.5)), afterHalfASecond);
  const double bright = brightness(reverberate({0, 0, 2000, 0.9f}, impulse(1.5)), afterHalfASecond);
  EXPECT_LT(dark, bright * 0.5);
}

TEST(Reverb, SettingsOutOfRangeActAsTheirLimits) {
  struct Case {
    ReverbSettings given;
    ReverbSettings limit;
  };
  // Each pair moves one setting past a limit: gain and mix stay within -96 to 0 dB, the time
  // within 0.001 to 3000 ms, and the ratio within 0.001 to 0.999.
  const Case cases[] = {
      {{10, 0, 1000, 0.5f}, {0, 0, 1000, 0.5f}},     {{0, 6, 1000, 0.5f}, {0, 0, 1000, 0.5f}},
      {{0, 0, -5, 0.5f}, {0, 0, 0.001f, 0.5f}},      {{0, 0, 10000, 0.5f}, {0, 0, 3000, 0.5f}},
      {{0, 0, 1000, 0}, {0, 0, 1000, 0.001f}},       {{0, 0, 1000, 1.5f}, {0, 0, 1000, 0.999f}},
      {{0, -200, 1000, 0.5f}, {0, -96, 1000, 0.5f}}, {{-200, 0, 1000, 0.5f}, {-96, 0, 1000, 0.5f}},
  };
  const auto input = noise(0.3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.given.inGainDb << " dB in, " << c.given.reverbMixDb << " dB mix, "
                                    << c.given.reverbTimeMs << " ms, ratio " << c.given.highFreqRatio);
    // Exact equality holds only if the given value is clamped to the very limit; a value merely
    // close to it would change the tail.
    EXPECT_EQ(reverberate(c.given, input), reverberate(c.limit, input));
  }
}

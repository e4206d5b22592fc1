#include <algorithm>
#include <cmath>

#include "FreeVerb.h"
#include "platform/sound/effects.h"
#include "platform/sound/settings_mailbox.h"

namespace platform::sound {

namespace {

// The network's comb and all-pass lengths in samples at 44.1 kHz.
constexpr int kCombLengths[] = {1617, 1557, 1491, 1422, 1356, 1277, 1188, 1116};
constexpr int kAllPassLengths[] = {225, 556, 441, 341};
constexpr double kTuningRate = 44100;
constexpr int kStereoSpread = 23;
// FreeVerb's comb feedback is roomSize * 0.28 + 0.7.
constexpr double kRoomScale = 0.28;
constexpr double kRoomOffset = 0.7;
// Keeps a tail fading in silence from reaching subnormal numbers, which the
// processor computes slowly; far below anything audible.
constexpr double kDenormalGuard = 1e-20;

// The floor of the decibel range is silence, not a faint signal.
double gainOfDb(float db) { return db <= -96 ? 0.0 : std::pow(10.0, db / 20.0); }

ReverbSettings clamped(const ReverbSettings& s) {
  return {std::clamp(s.inGainDb, -96.0f, 0.0f), std::clamp(s.reverbMixDb, -96.0f, 0.0f),
          std::clamp(s.reverbTimeMs, 0.001f, 3000.0f), std::clamp(s.highFreqRatio, 0.001f, 0.999f)};
}

// FreeVerb sizes its lines from the library's global sample rate, and
// rescales its shared length table each time one is built at another rate;
// this one sizes its own from the rate it is given.
class FreeVerbAtRate final : public stk::FreeVerb {
 public:
  explicit FreeVerbAtRate(double sampleRate) {
    const double scale = sampleRate / kTuningRate;
    for (int i = 0; i < nCombs; ++i) {
      const auto length = static_cast<unsigned long>(std::floor(scale * kCombLengths[i]));
      combDelayL_[i].setMaximumDelay(length);
      combDelayL_[i].setDelay(length);
      combDelayR_[i].setMaximumDelay(length + kStereoSpread);
      combDelayR_[i].setDelay(length + kStereoSpread);
    }
    for (int i = 0; i < nAllpasses; ++i) {
      const auto length = static_cast<unsigned long>(std::floor(scale * kAllPassLengths[i]));
      allPassDelayL_[i].setMaximumDelay(length);
      allPassDelayL_[i].setDelay(length);
      allPassDelayR_[i].setMaximumDelay(length + kStereoSpread);
      allPassDelayR_[i].setDelay(length + kStereoSpread);
    }
    // The dry signal is added outside, at unity.
    setEffectMix(1.0);
  }
};

// The comb feedback that makes a comb of the network's mean length decay by
// 60 dB in `timeMs`: g = 10^(-3 * meanLength / time). It rises with the
// time, from 0 at the shortest to about 0.93 at 3 s, inside FreeVerb's own
// range (0.7 to 0.98 for room sizes 0 to 1); the comb's damping shortens
// the highs further.
double roomSizeOfTime(float timeMs) {
  double meanLengthMs = 0;
  for (int length : kCombLengths) meanLengthMs += length;
  meanLengthMs = meanLengthMs / std::size(kCombLengths) / kTuningRate * 1000.0;
  const double feedback = std::pow(10.0, -3.0 * meanLengthMs / timeMs);
  return (feedback - kRoomOffset) / kRoomScale;
}

class FreeVerbReverb final : public Reverb {
 public:
  explicit FreeVerbReverb(double sampleRate) : verb_(sampleRate) { apply(ReverbSettings{}); }

  void setSettings(const ReverbSettings& settings) override { mailbox_.post(settings); }

  // Render thread.
  void process(float* stereo, int frames) override {
    ReverbSettings posted;
    if (mailbox_.take(posted)) apply(posted);
    for (int i = 0; i < frames; ++i) {
      float* frame = stereo + 2 * i;
      verb_.tick(inGain_ * frame[0] + kDenormalGuard, inGain_ * frame[1]);
      frame[0] += static_cast<float>(wetGain_ * verb_.lastOut(0));
      frame[1] += static_cast<float>(wetGain_ * verb_.lastOut(1));
    }
  }

 private:
  // Render thread, or the constructing one.
  void apply(const ReverbSettings& settings) {
    const ReverbSettings s = clamped(settings);
    inGain_ = gainOfDb(s.inGainDb);
    wetGain_ = gainOfDb(s.reverbMixDb);
    verb_.setRoomSize(roomSizeOfTime(s.reverbTimeMs));
    // A smaller share of the time left to the highs is a stronger damping.
    verb_.setDamping(1.0 - s.highFreqRatio);
  }

  FreeVerbAtRate verb_;
  SettingsMailbox<ReverbSettings> mailbox_;
  double inGain_ = 1;
  double wetGain_ = 1;
};

}  // namespace

std::unique_ptr<Reverb> makeReverb(double sampleRate) { return std::make_unique<FreeVerbReverb>(sampleRate); }

}  // namespace platform::sound

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/sound/effects.h"
#include "platform/sound/settings_mailbox.h"

namespace platform::sound {

namespace {

constexpr float kMaxDelayMs = 20;

ChorusSettings clamped(const ChorusSettings& s) {
  return {std::clamp(s.wetDryMix, 0.0f, 100.0f),
          std::clamp(s.depth, 0.0f, 100.0f),
          std::clamp(s.feedback, -99.0f, 99.0f),
          std::clamp(s.frequency, 0.0f, 10.0f),
          std::clamp(s.waveform, 0, 1),
          std::clamp(s.delayMs, 0.0f, kMaxDelayMs),
          std::clamp(s.phase, 0, 4)};
}

// One delay line per side, read behind the write point at a delay swept
// around the base delay by an oscillator; the right side's oscillator runs
// ahead of the left one by the phase setting.
class DelayChorus final : public Chorus {
 public:
  // The sweep at full depth reaches twice the base delay; interpolation
  // reads one sample further.
  explicit DelayChorus(double sampleRate)
      : sampleRate_(sampleRate), length_(static_cast<int>(std::ceil(2 * kMaxDelayMs * sampleRate / 1000)) + 2) {
    for (auto& line : lines_) line.assign(length_, 0.0f);
    apply(ChorusSettings{});
  }

  void setSettings(const ChorusSettings& settings) override { mailbox_.post(settings); }

  // Render thread.
  void process(float* stereo, int frames) override {
    ChorusSettings posted;
    if (mailbox_.take(posted)) apply(posted);
    for (int i = 0; i < frames; ++i) {
      for (int side = 0; side < 2; ++side) {
        double position = phase_ + (side == 0 ? 0.0 : rightOffset_);
        if (position >= 1) position -= 1;
        const float delayed = read(side, centre_ + swing_ * oscillator(position));
        float& sample = stereo[2 * i + side];
        lines_[side][write_] = sample + feedback_ * delayed;
        sample = dry_ * sample + wet_ * delayed;
      }
      if (++write_ == length_) write_ = 0;
      phase_ += increment_;
      if (phase_ >= 1) phase_ -= 1;
    }
  }

 private:
  // Render thread, or the constructing one.
  void apply(const ChorusSettings& settings) {
    const ChorusSettings s = clamped(settings);
    wet_ = s.wetDryMix / 100;
    dry_ = 1 - wet_;
    feedback_ = s.feedback / 100;
    increment_ = s.frequency / sampleRate_;
    sine_ = s.waveform == 1;
    centre_ = s.delayMs * sampleRate_ / 1000;
    swing_ = centre_ * s.depth / 100;
    // -180°, -90°, 0°, 90°, 180° as a fraction of a turn in [0, 1).
    rightOffset_ = (s.phase - 2) * 0.25;
    if (rightOffset_ < 0) rightOffset_ += 1;
  }

  // Render thread: from +1 through -1 and back over a turn.
  double oscillator(double position) const {
    if (sine_) return std::cos(2 * std::numbers::pi * position);
    return 4 * std::abs(position - 0.5) - 1;
  }

  // Render thread: the line `delay` samples behind the write point, at least
  // one since the sample at the write point is not written yet.
  float read(int side, double delay) const {
    delay = std::max(delay, 1.0);
    const int whole = static_cast<int>(delay);
    const auto fraction = static_cast<float>(delay - whole);
    int newer = write_ - whole;
    if (newer < 0) newer += length_;
    const int older = newer == 0 ? length_ - 1 : newer - 1;
    const auto& line = lines_[side];
    return line[newer] + fraction * (line[older] - line[newer]);
  }

  const double sampleRate_;
  const int length_;
  std::array<std::vector<float>, 2> lines_;
  SettingsMailbox<ChorusSettings> mailbox_;
  int write_ = 0;
  double phase_ = 0;
  float wet_ = 0;
  float dry_ = 1;
  float feedback_ = 0;
  double increment_ = 0;
  bool sine_ = true;
  double centre_ = 0;
  double swing_ = 0;
  double rightOffset_ = 0;
};

}  // namespace

std::unique_ptr<Chorus> makeChorus(double sampleRate) { return std::make_unique<DelayChorus>(sampleRate); }

}  // namespace platform::sound

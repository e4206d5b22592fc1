#pragma once
// The output's mixer as it runs on stage: mono voices spread across the
// stereo field, each at its own volume, every one a signal of one block
// played over and over. Benchmarks of the full output chain build on it and
// add their DSP units.

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/sound/mixer.h"

// A mono source playing a stored signal in a loop.
class LoopSource final : public platform::sound::SoundSource {
 public:
  explicit LoopSource(std::vector<float> signal) : signal_(std::move(signal)) {}
  int channels() const override { return 1; }
  // Render thread.
  void render(float* out, int frames) override {
    while (frames > 0) {
      const int length = std::min(frames, static_cast<int>(signal_.size()) - at_);
      std::copy_n(signal_.begin() + at_, length, out);
      out += length;
      frames -= length;
      at_ = (at_ + length) % static_cast<int>(signal_.size());
    }
  }

 private:
  std::vector<float> signal_;
  int at_ = 0;
};

struct MixerRig {
  platform::sound::Mixer mixer;
  // What each voice plays and its gains into each side, for a bare mix of
  // the same voices to compare with.
  std::vector<std::vector<float>> signals;
  std::vector<float> leftGains, rightGains;
};

// `voices` sines of `signalFrames` frames at `sampleRate`, already taken in
// by the mixer.
inline std::unique_ptr<MixerRig> makeMixerRig(int voices, int signalFrames, double sampleRate) {
  auto rig = std::make_unique<MixerRig>();
  for (int v = 0; v < voices; ++v) {
    std::vector<float> signal(static_cast<std::size_t>(signalFrames));
    for (int i = 0; i < signalFrames; ++i)
      signal[i] = static_cast<float>(0.1 * std::sin(2 * std::numbers::pi * 220.0 * (v + 1) * i / sampleRate));
    const float pan = voices > 1 ? static_cast<float>(v) / static_cast<float>(voices - 1) : 0.5f;
    const float volume = 0.5f + 0.05f * static_cast<float>(v);
    auto handle = rig->mixer.addSource(std::make_unique<LoopSource>(signal));
    rig->mixer.setMatrix(handle, 1 - pan, pan);
    rig->mixer.setVolume(handle, volume);
    rig->signals.push_back(std::move(signal));
    rig->leftGains.push_back((1 - pan) * volume);
    rig->rightGains.push_back(pan * volume);
  }
  std::vector<float> block(static_cast<std::size_t>(signalFrames) * 2);
  rig->mixer.render(block.data(), signalFrames);  // takes the commands in
  return rig;
}

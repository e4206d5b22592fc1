#pragma once
// A source at a level and a pan that any thread may change, both taken
// once per block: a mono one placed in the stereo field, a stereo one with
// its two sides.

#include <atomic>
#include <memory>
#include <vector>

#include "platform/sound/sound_source.h"

namespace platform::sound {

class LevelSource final : public SoundSource {
 public:
  // `left` and `right`: its gains into each side at level 1 and pan 0.
  LevelSource(std::unique_ptr<SoundSource> input, float left, float right);

  int channels() const override { return 2; }
  // Any thread; never blocks.
  void setVolume(float volume) { volume_.store(volume, std::memory_order_relaxed); }
  // -1 only the left side, 0 both as placed, 1 only the right.
  void setPan(float pan) { pan_.store(pan, std::memory_order_relaxed); }
  // Render thread.
  void render(float* out, int frames) override;

 private:
  std::unique_ptr<SoundSource> input_;
  const float left_, right_;
  std::atomic<float> volume_{1.0f};
  std::atomic<float> pan_{0.0f};
  std::vector<float> block_;
};

}  // namespace platform::sound

/*
 * Pulls its input in pieces of at most 1024 frames through a scratch buffer and writes them out as
 * interleaved stereo, scaled by two gains worked out once per render call.
 */
#include "platform/sound/level_source.h"

#include <algorithm>

namespace platform::sound {

namespace {
constexpr int kBlockFrames = 1024;
}

LevelSource::LevelSource(std::unique_ptr<SoundSource> input, float left, float right)
    : input_(std::move(input)), left_(left), right_(right), block_(2 * kBlockFrames) {}

void LevelSource::render(float* out, int frames) {
  const float volume = volume_.load(std::memory_order_relaxed);
  const float pan = std::clamp(pan_.load(std::memory_order_relaxed), -1.0f, 1.0f);
  // A balance: the side the pan moves away from fades, the other stays.
  const float left = left_ * volume * (1.0f - std::max(pan, 0.0f));
  // At pan 0.5 the left gain is halved and the right is untouched; at -1 the right gain is 0.
  const float right = right_ * volume * (1.0f + std::min(pan, 0.0f));
  for (int done = 0; done < frames;) {
    const int count = std::min(kBlockFrames, frames - done);
    input_->render(block_.data(), count);
    const bool stereo = input_->channels() == 2;
    for (int i = 0; i < count; ++i) {
      out[2 * (done + i)] = block_[stereo ? 2 * i : i] * left;
      out[2 * (done + i) + 1] = block_[stereo ? 2 * i + 1 : i] * right;
    }
    done += count;
  }
}

}  // namespace platform::sound

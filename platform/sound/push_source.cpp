/*
 * Hides the sample ring behind a private type: push fills one end, render drains the other.
 */
#include "platform/sound/push_source.h"

#include <algorithm>

#include "platform/sound/spsc_ring.h"

namespace platform::sound {

struct PushSource::Ring : SpscRing<float> {
  using SpscRing::SpscRing;
};

// A capacity below 1 becomes 1, since a negative one would turn huge in the cast to size_t.
PushSource::PushSource(int capacityFrames)
    : ring_(std::make_unique<Ring>(static_cast<std::size_t>(std::max(capacityFrames, 1)))) {}

PushSource::~PushSource() = default;

int PushSource::push(const float* samples, int frames) {
  return frames <= 0 ? 0 : static_cast<int>(ring_->push(samples, static_cast<std::size_t>(frames)));
}

void PushSource::render(float* out, int frames) {
  if (frames <= 0) return;
  const auto taken = static_cast<int>(ring_->pop(out, static_cast<std::size_t>(frames)));
  std::fill(out + taken, out + frames, 0.0f);
}

}  // namespace platform::sound

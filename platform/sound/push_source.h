#pragma once
// A mono source fed from a device's input callback through a lock-free ring:
// one thread pushes, the render thread takes.

#include <memory>

#include "platform/sound/sound_source.h"

namespace platform::sound {

class PushSource final : public SoundSource {
 public:
  explicit PushSource(int capacityFrames = 16384);
  ~PushSource() override;

  int channels() const override { return 1; }
  // Input callback thread; never blocks: the frames that fit are queued and
  // their number returned, the rest dropped.
  int push(const float* samples, int frames);
  // Render thread: what was pushed, then silence when it runs out.
  void render(float* out, int frames) override;

 private:
  struct Ring;
  std::unique_ptr<Ring> ring_;
};

}  // namespace platform::sound

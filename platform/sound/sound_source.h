#pragma once
// What the mixer mixes: sources that render blocks of float frames, and DSP
// units that process the mix in place. Both are called on the render thread
// (a device's callback, or a test pulling blocks), which never waits.

namespace platform::sound {

class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // 1 (mono) or 2 (interleaved stereo).
  virtual int channels() const = 0;
  // Render thread; never blocks or allocates: writes `frames` frames of
  // channels() samples into `out` (silence when it has nothing).
  virtual void render(float* out, int frames) = 0;
};

class Dsp {
 public:
  virtual ~Dsp() = default;
  // Render thread; never blocks or allocates: interleaved stereo, in place.
  virtual void process(float* stereo, int frames) = 0;
};

}  // namespace platform::sound

#pragma once
// A source re-pitched without changing its tempo, for the live audio inputs
// that notes play at other pitches.

#include <memory>

#include "platform/sound/sound_source.h"

namespace platform::sound {

class PitchShiftSource final : public SoundSource {
 public:
  PitchShiftSource(std::unique_ptr<SoundSource> input, double sampleRate);
  ~PitchShiftSource() override;

  int channels() const override;
  // Any thread: the shift in semitones, taken at the next block.
  void setSemitones(double semitones);
  void render(float* out, int frames) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::sound

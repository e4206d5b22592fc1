#pragma once
// An audio file (WAV, AIFF, FLAC, Ogg, MP3) played at the output's rate: a
// decoder thread of its own reads, converts to stereo and resamples ahead
// into a ring, so the render thread never touches the disk.

#include <memory>
#include <string>

#include "platform/problem.h"
#include "platform/sound/sound_source.h"

namespace platform::sound {

class AudioFileSource final : public SoundSource {
 public:
  // Control thread: null with `error` set when the file cannot be opened or
  // decoded. The first part of the file is decoded before it returns, so
  // playback starts without a gap.
  static std::unique_ptr<AudioFileSource> open(const std::string& path, double outputRate, Problem& error);
  // Stops and joins the decoder thread.
  ~AudioFileSource() override;

  int channels() const override { return 2; }
  // Render thread: the decoded frames, then silence once the file has ended
  // (or when the decoder falls behind).
  void render(float* out, int frames) override;

 private:
  struct State;
  explicit AudioFileSource(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform::sound

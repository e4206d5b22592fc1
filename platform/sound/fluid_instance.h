#pragma once
// One FluidSynth synthesiser with its settings, as the synthesiser port and
// the MIDI-file player both make it: rendered into our mixer at the output's
// rate, its own reverb and chorus off (the mixer has its own).

#include <fluidsynth.h>

#include <string>

#include "platform/problem.h"

namespace platform::sound {

class FluidInstance {
 public:
  // Control thread; ok() says whether the synthesiser exists, error() why not.
  FluidInstance(double sampleRate, int midiChannels, bool sampleTimedPlayer);
  ~FluidInstance();
  FluidInstance(const FluidInstance&) = delete;
  FluidInstance& operator=(const FluidInstance&) = delete;

  bool ok() const { return synth_ != nullptr; }
  const Problem& error() const { return error_; }
  fluid_synth_t* synth() const { return synth_; }

  // Control thread: replaces the loaded font; false with `error` set.
  bool loadFont(const std::string& path, Problem& error);
  void unloadFont();
  fluid_sfont_t* font() const;

  // Render thread: interleaved stereo.
  void render(float* out, int frames);

 private:
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  int fontId_ = -1;
  Problem error_;
};

}  // namespace platform::sound

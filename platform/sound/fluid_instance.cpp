#include "platform/sound/fluid_instance.h"

#include <mutex>

namespace platform::sound {

namespace {
// The library's log stays off the console: each failure is told in our
// own words.
void silenceFluidLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, nullptr, nullptr);
  });
}
}  // namespace

FluidInstance::FluidInstance(double sampleRate, int midiChannels, bool sampleTimedPlayer) {
  silenceFluidLog();
  settings_ = new_fluid_settings();
  if (!settings_) {
    error_ = problem("the synthesiser cannot be created");
    return;
  }
  fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate);
  fluid_settings_setint(settings_, "synth.midi-channels", midiChannels);
  fluid_settings_setint(settings_, "synth.reverb.active", 0);
  fluid_settings_setint(settings_, "synth.chorus.active", 0);
  // The library's own 0.2 left a piano note played at 64 near -40 dBFS
  // behind the channel, port and master volumes: a whisper for a first note.
  fluid_settings_setnum(settings_, "synth.gain", 2.0);
  // The player then runs inside the render, in step with the audio, instead
  // of on a timer thread of the library's own.
  if (sampleTimedPlayer) fluid_settings_setstr(settings_, "player.timing-source", "sample");
  synth_ = new_fluid_synth(settings_);
  if (!synth_) error_ = problem("the synthesiser cannot be created");
}

FluidInstance::~FluidInstance() {
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

bool FluidInstance::loadFont(const std::string& path, Problem& error) {
  unloadFont();
  int id = fluid_synth_sfload(synth_, path.c_str(), 1);
  if (id == FLUID_FAILED) {
    error = problem("the file cannot be read as a SoundFont");
    return false;
  }
  fontId_ = id;
  return true;
}

void FluidInstance::unloadFont() {
  if (fontId_ < 0) return;
  fluid_synth_sfunload(synth_, fontId_, 1);
  fontId_ = -1;
}

fluid_sfont_t* FluidInstance::font() const {
  return fontId_ < 0 ? nullptr : fluid_synth_get_sfont_by_id(synth_, fontId_);
}

void FluidInstance::render(float* out, int frames) { fluid_synth_write_float(synth_, frames, out, 0, 2, out, 1, 2); }

}  // namespace platform::sound

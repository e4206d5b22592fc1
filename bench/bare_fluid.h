/*
 * Drives a FluidSynth synthesiser directly from packed MIDI messages and pulls its sound out as
 * float samples. The constructor does all the set-up, and ready() then tells whether the font
 * loaded. No audio driver is started, so notes sent are heard only in the blocks rendered
 * afterwards.
 */
#pragma once

#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <string>
#include <vector>

#include "engine/audio/synth_port.h"
#include "engine/midi/midi_msg.h"

// A synthesiser made as the port makes its own, without the engine.
class BareFluid {
 public:
  BareFluid(const std::string& font, double sampleRate, int blockFrames)
      : settings_(new_fluid_settings()), block_(2 * static_cast<std::size_t>(blockFrames)) {
    // Set before the synthesiser is created, because it reads its channel count from the settings
    // at creation.
    fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate);
    fluid_settings_setint(settings_, "synth.midi-channels", kSynthChannels);
    fluid_settings_setint(settings_, "synth.reverb.active", 0);
    fluid_settings_setint(settings_, "synth.chorus.active", 0);
    synth_ = new_fluid_synth(settings_);
    // Channels count from 0, so 9 is MIDI channel 10; 32 channels would give 9 and 25.
    for (int channel = 9; channel < kSynthChannels; channel += 16)
      fluid_synth_set_channel_type(synth_, channel, CHANNEL_TYPE_DRUM);
    fontLoaded_ = fluid_synth_sfload(synth_, font.c_str(), 1) != FLUID_FAILED;
    // The port's volume as it opens.
    for (int channel = 0; channel < 16; ++channel) fluid_synth_cc(synth_, channel, 7, 100);
  }
  ~BareFluid() {
    // The synthesiser goes first, since it still refers to the settings.
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }
  BareFluid(const BareFluid&) = delete;
  BareFluid& operator=(const BareFluid&) = delete;

  bool ready() const { return fontLoaded_; }
  int activeVoices() const { return fluid_synth_get_active_voice_count(synth_); }

  void send(MidiMsg msg) {
    const int channel = midiMsgChannel(msg), data1 = midiMsgData1(msg), data2 = midiMsgData2(msg);
    switch (midiMsgCommand(midiMsgStatus(msg))) {
      case 8:
        fluid_synth_noteoff(synth_, channel, data1);
        break;
      case 9:
        // FluidSynth takes velocity 0 as a note-off.
        fluid_synth_noteon(synth_, channel, data1, data2);
        break;
      case 0xB:
        fluid_synth_cc(synth_, channel, data1, data2);
        break;
      case 0xC:
        fluid_synth_program_change(synth_, channel, data1);
        break;
      // Other commands, pitch bend (0xE) among them, are dropped silently.
      default:
        break;
    }
  }
  void renderBlock() {
    render(block_.data(), static_cast<int>(block_.size() / 2));
    benchmark::DoNotOptimize(block_.data());
  }
  // Interleaved stereo.
  void render(float* stereo, int frames) { fluid_synth_write_float(synth_, frames, stereo, 0, 2, stereo, 1, 2); }

 private:
  fluid_settings_t* settings_;
  fluid_synth_t* synth_ = nullptr;
  bool fontLoaded_ = false;
  // Two floats per frame, so 64 frames need 128; each renderBlock() overwrites them.
  std::vector<float> block_;
};

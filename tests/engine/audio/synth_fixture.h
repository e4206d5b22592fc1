#pragma once
// Port 5 over the real synthesiser, mixed into the offline output, beside
// five loopback MIDI-out devices: fonts of sines written by the test, a
// full one (programmes 0-127) and a sparse one (0, 5 and 100).

#include <string>
#include <vector>

#include "engine/audio/synth_port.h"
#include "engine/midi/output_dispatch.h"
#include "engine/midi/port_numbers.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/support/midi_output_fixture.h"
#include "tests/support/sine_file.h"
#include "tests/support/tiny_soundfont.h"

using platform::sound::SoundingNote;

inline constexpr double kRate = 48000;

inline std::vector<TinyPreset> everyProgramme() {
  std::vector<TinyPreset> presets;
  for (int programme = 0; programme < 128; ++programme) presets.push_back({0, programme});
  return presets;
}

class SynthPortTest : public MidiOutputTest {
 protected:
  explicit SynthPortTest(int blockFrames = 64) : audio{kRate, 20, blockFrames} {
    writeTinySoundfont(fullFont, everyProgramme(), "Sines", "nobody", "for the tests");
    writeTinySoundfont(sparseFont, {{0, 0}, {0, 5}, {0, 100}});
  }
  ~SynthPortTest() override { closeAllPorts(); }

  // As a start of the hardware does: the port's tables cleared, the default
  // device, then the port with this harmonics level and bank offset.
  bool open(int level = 64, int bankOffset = 0, const std::string& font = "") {
    resetSynthPort();
    AudioInputRows none;
    none.inputChannel.fill(-1);
    if (!initAudio(0, -1, 0, false, none, 127, 127)) return false;
    return openSynthPort(font.empty() ? fullFont : font, 0, level, bankOffset, 127);
  }
  static void send(int status, int data1, int data2) { sendMidi(makeMidiMsg(status, data1, data2), -1, kSynthPort); }
  static std::vector<SoundingNote> synthNotes() { return synthStream()->soundingNotes(); }
  static std::vector<SoundingNote> synthNotesOn(int channel) {
    std::vector<SoundingNote> notes;
    for (const SoundingNote& note : synthNotes())
      if (note.channel == channel) notes.push_back(note);
    return notes;
  }
  static int controller(int channel, int number) { return synthStream()->controller(channel, number); }
  std::vector<float> pull(double seconds) { return audio.offline->pull(static_cast<int>(seconds * kRate)); }

  ScopedOfflineAudio audio;
  TempFolder folder;
  std::string fullFont = folder.file("full.sf2");
  std::string sparseFont = folder.file("sparse.sf2");
};

// Cost of a 64-frame output block at 48 kHz from what plays into the output
// mixer through the offline device: the synthesiser port given the same
// events every block as a bare FluidSynth with the same font and settings,
// and a tracker module beside a bare libopenmpt reading the same file.

#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bench/compare_blocks.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/background_playback.h"
#include "engine/audio/synth_port.h"
#include "platform/sound/offline_audio.h"

namespace {

namespace sound = platform::sound;

constexpr int kBlockFrames = 64;
constexpr int kSampleRate = 48000;
const std::string kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const std::string kModule = "/usr/share/games/tecnoballz/musics/area1-game.mod";

// The pattern: three channels of their own programmes take turns for a
// new note, and the note started kHeldNotes notes before it ends, so that
// kHeldNotes keys stay down. Piano, bass and flute, and a note changed
// every 43 ms, keep about 27 voices sounding with the release tails; a
// change every few blocks or a string pad would fill the whole polyphony.
constexpr std::array<int, 3> kProgrammes{0, 32, 73};
constexpr int kChannels = static_cast<int>(kProgrammes.size());
constexpr int kHeldNotes = 12;
// Seven semitones apart over two octaves: any 24 notes in a row differ.
constexpr int kNotesPerCycle = 24;
constexpr int kBlocksPerNote = 32;

MidiMsg patternNote(int n, bool on) {
  const int channel = n % kChannels, pitch = 48 + n * 7 % kNotesPerCycle;
  return on ? makeMidiMsg(0x90 | channel, pitch, 100) : makeMidiMsg(0x80 | channel, pitch, 0);
}

// The programmes, then the first notes held.
std::vector<MidiMsg> patternStart() {
  std::vector<MidiMsg> events;
  for (int channel = 0; channel < kChannels; ++channel)
    events.push_back(makeMidiMsg(0xC0 | channel, kProgrammes[channel], 0));
  for (int n = 0; n < kHeldNotes; ++n) events.push_back(patternNote(n, true));
  return events;
}

// The events of each block, repeated: an expression change every block and
// a note changed every kBlocksPerNote blocks.
std::vector<std::vector<MidiMsg>> patternBlocks() {
  std::vector<std::vector<MidiMsg>> blocks(kNotesPerCycle * kBlocksPerNote);
  for (int b = 0; b < static_cast<int>(blocks.size()); ++b) {
    blocks[b].push_back(makeMidiMsg(0xB0 | b % kChannels, 11, 100 + b % 28));
    if (b % kBlocksPerNote != 0) continue;
    const int n = kHeldNotes + b / kBlocksPerNote;
    blocks[b].push_back(patternNote(n - kHeldNotes, false));
    blocks[b].push_back(patternNote(n, true));
  }
  return blocks;
}

// The repeating events one block after another.
class PatternCursor {
 public:
  explicit PatternCursor(const std::vector<std::vector<MidiMsg>>& blocks) : blocks_(blocks) {}
  const std::vector<MidiMsg>& next() { return blocks_[at_++ % blocks_.size()]; }

 private:
  const std::vector<std::vector<MidiMsg>>& blocks_;
  std::size_t at_ = 0;
};

// The engine's output opened on the default device of an offline backend,
// at full volume, and closed with the object.
class OfflineOutput {
 public:
  OfflineOutput() {
    auto owned = std::make_unique<sound::OfflineAudio>(kSampleRate, kBlockFrames, 20);
    offline_ = owned.get();
    offline_->addDevice(sound::DeviceRole::systemDefault, "Default");
    sound::installAudioBackend(std::move(owned));
    AudioInputRows none{};
    none.inputChannel.fill(-1);
    open_ = initAudio(0, -1, 0, false, none, 127, 127);
  }
  ~OfflineOutput() {
    resetAudioOutput();
    sound::installAudioBackend(nullptr);
  }
  OfflineOutput(const OfflineOutput&) = delete;
  OfflineOutput& operator=(const OfflineOutput&) = delete;

  bool open() const { return open_; }
  void renderBlock() { benchmark::DoNotOptimize(offline_->pull(kBlockFrames).data()); }

 private:
  sound::OfflineAudio* offline_ = nullptr;
  bool open_ = false;
};

// A synthesiser made as the port makes its own, without the engine.
class BareFluid {
 public:
  BareFluid() : settings_(new_fluid_settings()) {
    fluid_settings_setnum(settings_, "synth.sample-rate", kSampleRate);
    fluid_settings_setint(settings_, "synth.midi-channels", kSynthChannels);
    fluid_settings_setint(settings_, "synth.reverb.active", 0);
    fluid_settings_setint(settings_, "synth.chorus.active", 0);
    synth_ = new_fluid_synth(settings_);
    for (int channel = 9; channel < kSynthChannels; channel += 16)
      fluid_synth_set_channel_type(synth_, channel, CHANNEL_TYPE_DRUM);
    fontLoaded_ = fluid_synth_sfload(synth_, kFont.c_str(), 1) != FLUID_FAILED;
    // The port's volume as it opens.
    for (int channel = 0; channel < 16; ++channel) fluid_synth_cc(synth_, channel, 7, 100);
  }
  ~BareFluid() {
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
        fluid_synth_noteon(synth_, channel, data1, data2);
        break;
      case 0xB:
        fluid_synth_cc(synth_, channel, data1, data2);
        break;
      case 0xC:
        fluid_synth_program_change(synth_, channel, data1);
        break;
      default:
        break;
    }
  }
  void renderBlock() {
    fluid_synth_write_float(synth_, kBlockFrames, block_.data(), 0, 2, block_.data(), 1, 2);
    benchmark::DoNotOptimize(block_.data());
  }

 private:
  fluid_settings_t* settings_;
  fluid_synth_t* synth_ = nullptr;
  bool fontLoaded_ = false;
  std::array<float, 2 * kBlockFrames> block_{};
};

void synthPortBlock(benchmark::State& state) {
  OfflineOutput output;
  resetSynthPort();
  // Harmonics level 0: no shadow voices, the same notes as the bare side.
  if (!output.open() || !openSynthPort(kFont, 0, 0, 0, 127) || soundfontPresetCount() == 0) {
    state.SkipWithError(("the synthesiser port does not open with " + kFont).c_str());
    return;
  }
  BareFluid bare;
  if (!bare.ready()) {
    state.SkipWithError(("FluidSynth cannot load " + kFont).c_str());
    return;
  }
  for (MidiMsg msg : patternStart()) {
    sendToSynthPort(msg);
    bare.send(msg);
  }
  const auto blocks = patternBlocks();
  PatternCursor oursCursor(blocks), bareCursor(blocks);
  compareBlocks(
      state,
      [&] {
        for (MidiMsg msg : oursCursor.next()) sendToSynthPort(msg);
        output.renderBlock();
      },
      [&] {
        for (MidiMsg msg : bareCursor.next()) bare.send(msg);
        bare.renderBlock();
      },
      "port", "fluidsynth");
  state.counters["voices_at_end"] = bare.activeVoices();
}

void moduleBlock(benchmark::State& state) {
  OfflineOutput output;
  if (!output.open() || !playModuleFile(kModule, 127, -1)) {
    state.SkipWithError(("the module does not play: " + kModule).c_str());
    return;
  }
  // The module is read on a thread of its own: it plays once handed over.
  waitForBackgroundStarts();
  std::ifstream file(kModule, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::ostream quiet(nullptr);
  openmpt::module bare(bytes, quiet);
  std::array<float, 2 * kBlockFrames> block{};
  compareBlocks(
      state, [&] { output.renderBlock(); },
      [&] {
        bare.read_interleaved_stereo(kSampleRate, kBlockFrames, block.data());
        benchmark::DoNotOptimize(block.data());
      },
      "module", "openmpt");
}

// The time is ours per block; each iteration times a batch of each side,
// so a fixed count keeps the run short.
BENCHMARK(synthPortBlock)->UseManualTime()->Iterations(3000);
// 900 batches of 64 blocks are 77 s of the 84 s module: both sides play
// music throughout, never the silence after its end.
BENCHMARK(moduleBlock)->UseManualTime()->Iterations(900);

}  // namespace

// Cost of a 64-frame output block at 48 kHz from what plays into the output
// mixer through the offline device: the synthesiser port given the same
// events every block as a bare FluidSynth with the same font and settings,
// and a tracker module beside a bare libopenmpt reading the same file. And
// the delay from a played note's input to its first sound, through the
// port and through a bare FluidSynth client that renders up to each
// note's frame, over the offline device with the inputs' moments made up.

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

#include "bench/bare_fluid.h"
#include "bench/compare_blocks.h"
#include "bench/offline_output.h"
#include "bench/onset_delays.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/background_playback.h"
#include "engine/audio/synth_port.h"
#include "platform/midi/midi_ports.h"

namespace {

constexpr int kBlockFrames = 64;
constexpr int kSampleRate = OfflineOutput::kSampleRate;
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

void synthPortBlock(benchmark::State& state) {
  OfflineOutput output(kBlockFrames);
  resetSynthPort();
  // Harmonics level 0: no shadow voices, the same notes as the bare side.
  if (!output.open() || !openSynthPort(kFont, 0, 0, 0, 127) || soundfontPresetCount() == 0) {
    state.SkipWithError(("the synthesiser port does not open with " + kFont).c_str());
    return;
  }
  BareFluid bare(kFont, kSampleRate, kBlockFrames);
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
  OfflineOutput output(kBlockFrames);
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

// A note, then all sound off until both sides are silent again, for each
// iteration; the time is our delay.
void synthOnsetDelay(benchmark::State& state) {
  const int period = static_cast<int>(state.range(0));
  OfflineOutput output(period);
  resetSynthPort();
  if (!output.open() || !openSynthPort(kFont, 0, 0, 0, 127) || soundfontPresetCount() == 0)
    return state.SkipWithError(("the synthesiser port does not open with " + kFont).c_str());
  BareFluid bare(kFont, kSampleRate, kBlockFrames);
  if (!bare.ready()) return state.SkipWithError(("FluidSynth cannot load " + kFont).c_str());
  const MidiMsg note = makeMidiMsg(0x90, 60, 100), silence = makeMidiMsg(0xB0, 120, 0);
  OnsetDelays delays(period);
  std::vector<float> bareBlock(2 * static_cast<std::size_t>(period));
  output.pull(4 * period);
  for (auto _ : state) {
    const int place = delays.nextPlace();
    // Ours: the input came in the period just rendered, as the engine
    // hands a note over while the next one renders.
    const std::int64_t input = output.framesRendered() - period + place;
    {
      platform::midi::AnswerScope answering(output.momentOfFrame(input));
      sendToSynthPort(note);
    }
    std::int64_t onset = -1;
    for (int block = 0; block < 4 && onset < 0; ++block) {
      const std::int64_t start = output.framesRendered();
      if (std::int64_t at = firstSoundingFrame(output.pull(period)); at >= 0) onset = start + at;
    }
    if (onset < 0) return state.SkipWithError("the port's note was never heard");
    delays.addOurs(onset - input);
    state.SetIterationTime(static_cast<double>(onset - input) / OfflineOutput::kSampleRate);
    sendToSynthPort(silence);
    output.pull(2 * period);
    // The floor: the same place, rendered up to the note's frame a period
    // after its input.
    bare.render(bareBlock.data(), place);
    bare.send(note);
    bare.render(bareBlock.data() + 2 * place, period - place);
    std::int64_t bareOnset = firstSoundingFrame(bareBlock);
    for (int block = 1; block < 4 && bareOnset < 0; ++block) {
      bare.render(bareBlock.data(), period);
      if (std::int64_t at = firstSoundingFrame(bareBlock); at >= 0) bareOnset = block * period + at;
    }
    if (bareOnset < 0) return state.SkipWithError("the bare note was never heard");
    delays.addFloor(period + bareOnset - place);
    bare.send(silence);
    for (int block = 0; block < 2; ++block) bare.render(bareBlock.data(), period);
  }
  delays.report(state);
}

// The time is ours per block; each iteration times a batch of each side,
// so a fixed count keeps the run short.
BENCHMARK(synthPortBlock)->UseManualTime()->Iterations(3000);
// 900 batches of 64 blocks are 77 s of the 84 s module: both sides play
// music throughout, never the silence after its end.
BENCHMARK(moduleBlock)->UseManualTime()->Iterations(900);
BENCHMARK(synthOnsetDelay)->ArgName("period")->Arg(256)->Arg(1024)->UseManualTime()->Iterations(500);

}  // namespace

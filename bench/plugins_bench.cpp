// Cost of a 64-frame block at 48 kHz of the plug-in host and the audio
// instrument: eight tiny instruments in a mixer as the engine holds them,
// beside eight more driven by a bare host of a few lines with the same
// events, and a re-pitched input beside bare SoundTouch re-pitching the
// same tone by the same interval. And the delay from a played note's input
// to its first sound, through the engine's instrument slot and through a
// bare host giving the note at its frame, over the offline device with the
// inputs' moments made up.

#include <benchmark/benchmark.h>
#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/bare_instrument.h"
#include "bench/compare_blocks.h"
#include "bench/mixer_rig.h"
#include "bench/offline_output.h"
#include "bench/onset_delays.h"
#include "engine/audio/vst_slots.h"
#include "platform/midi/midi_ports.h"
#include "platform/plugins/plugin.h"
#include "platform/plugins/plugin_audio.h"
#include "platform/sound/level_source.h"
#include "platform/sound/mixer.h"
#include "platform/sound/pitch_shift_source.h"

namespace {

namespace sound = platform::sound;
using platform::plugins::Plugin;

constexpr int kBlockFrames = 64;
constexpr int kSampleRate = OfflineOutput::kSampleRate;
constexpr const char* kInstrument = SORV_TINY_INSTRUMENT;
constexpr int kInstances = 8;

// The pattern: block b sends one event to instance b % kInstances, its next
// in turn: a new note, then the release of its oldest, so that each holds
// kHeldNotes notes and one more half the time.
constexpr int kHeldNotes = 2;
// Seven semitones apart over two octaves: any 24 notes in a row differ.
constexpr int kNotesPerCycle = 24;
constexpr int kPatternBlocks = kInstances * 2 * kNotesPerCycle;

struct Cue {
  int instance;
  std::uint32_t message;  // status in bits 0-7, then the data bytes
};

Cue patternNote(int instance, int note, bool on) {
  const auto pitch = static_cast<std::uint32_t>(48 + (note * 7 + instance) % kNotesPerCycle);
  return {instance, on ? 0x90 | pitch << 8 | 100u << 16 : 0x80 | pitch << 8};
}

std::vector<Cue> patternStart() {
  std::vector<Cue> cues;
  for (int instance = 0; instance < kInstances; ++instance)
    for (int note = 0; note < kHeldNotes; ++note) cues.push_back(patternNote(instance, note, true));
  return cues;
}

// One cue a block, repeated.
std::vector<Cue> patternBlocks() {
  std::vector<Cue> cues;
  for (int b = 0; b < kPatternBlocks; ++b) {
    const int instance = b % kInstances, turn = b / kInstances;
    cues.push_back(turn % 2 == 0 ? patternNote(instance, kHeldNotes + turn / 2, true)
                                 : patternNote(instance, turn / 2, false));
  }
  return cues;
}

void pluginHostBlock(benchmark::State& state) {
  sound::Mixer mixer;
  std::vector<Plugin*> hosted;  // held by the mixer
  for (int i = 0; i < kInstances; ++i) {
    platform::Problem error;
    auto plugin = Plugin::load(kInstrument, kSampleRate, kBlockFrames, error);
    if (!plugin) {
      state.SkipWithError(("our host cannot load the tiny instrument: " + error.english()).c_str());
      return;
    }
    hosted.push_back(plugin.get());
    mixer.addSource(std::make_unique<sound::LevelSource>(
        std::make_unique<platform::plugins::PluginSource>(std::move(plugin)), 1.0f, 1.0f));
  }
  std::vector<std::unique_ptr<BareInstrument>> bare;
  for (int i = 0; i < kInstances; ++i) {
    bare.push_back(std::make_unique<BareInstrument>(kInstrument, kSampleRate, kBlockFrames));
    if (!bare.back()->ready()) {
      state.SkipWithError("a bare dlopen of the tiny instrument gives no effect");
      return;
    }
  }
  for (const Cue& cue : patternStart()) {
    hosted[cue.instance]->queueMidi(cue.message);
    bare[cue.instance]->send(cue.message);
  }
  const auto cues = patternBlocks();
  std::size_t oursAt = 0, bareAt = 0;
  std::array<float, 2 * kBlockFrames> oursBlock{}, bareBlock{};
  compareBlocks(
      state,
      [&] {
        const Cue& cue = cues[oursAt++ % cues.size()];
        hosted[cue.instance]->queueMidi(cue.message);
        mixer.render(oursBlock.data(), kBlockFrames);
        benchmark::DoNotOptimize(oursBlock.data());
      },
      [&] {
        const Cue& cue = cues[bareAt++ % cues.size()];
        bare[cue.instance]->send(cue.message);
        std::fill(bareBlock.begin(), bareBlock.end(), 0.0f);
        for (const auto& instrument : bare) {
          instrument->render();
          const float *left = instrument->left(), *right = instrument->right();
          for (int i = 0; i < kBlockFrames; ++i) {
            bareBlock[2 * i] += left[i];
            bareBlock[2 * i + 1] += right[i];
          }
        }
        benchmark::DoNotOptimize(bareBlock.data());
      },
      "host", "bare");
  // Both sides rendered as many blocks: the last ones agree, and sound, if
  // both did the work.
  float difference = 0, peak = 0;
  for (std::size_t i = 0; i < oursBlock.size(); ++i) {
    difference = std::max(difference, std::abs(oursBlock[i] - bareBlock[i]));
    peak = std::max(peak, std::abs(bareBlock[i]));
  }
  state.counters["last_block_max_difference"] = difference;
  state.counters["last_block_peak"] = peak;
}

// A second of a 440 Hz tone: a whole number of cycles, so that it loops
// without a click.
std::vector<float> toneSecond() {
  std::vector<float> tone(kSampleRate);
  for (int i = 0; i < kSampleRate; ++i)
    tone[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * i / kSampleRate));
  return tone;
}

// Blocks played before the timing, past both sides' start-up latency.
constexpr int kWarmUpBlocks = 1000;

void audioInstrumentBlock(benchmark::State& state) {
  const auto tone = toneSecond();
  auto shifted = std::make_unique<sound::PitchShiftSource>(std::make_unique<LoopSource>(tone), kSampleRate);
  shifted->setSemitones(7);
  // A lone input sits in the middle, as the engine places it.
  sound::LevelSource ours(std::move(shifted), 0.5f, 0.5f);
  soundtouch::SoundTouch bare;
  bare.setSampleRate(kSampleRate);
  bare.setChannels(1);
  bare.setPitchSemiTones(7);
  LoopSource bareInput(tone);
  std::array<float, kBlockFrames> bareIn{}, bareOut{};
  std::array<float, 2 * kBlockFrames> oursBlock{};
  auto renderOurs = [&] {
    ours.render(oursBlock.data(), kBlockFrames);
    benchmark::DoNotOptimize(oursBlock.data());
  };
  auto renderBare = [&] {
    bareInput.render(bareIn.data(), kBlockFrames);
    bare.putSamples(bareIn.data(), kBlockFrames);
    benchmark::DoNotOptimize(bare.receiveSamples(bareOut.data(), kBlockFrames));
    benchmark::DoNotOptimize(bareOut.data());
  };
  for (int b = 0; b < kWarmUpBlocks; ++b) {
    renderOurs();
    renderBare();
  }
  compareBlocks(state, renderOurs, renderBare, "pitch_shift", "soundtouch");
}

// A note and its release for each iteration; the time is our delay.
void pluginOnsetDelay(benchmark::State& state) {
  const int period = static_cast<int>(state.range(0));
  OfflineOutput output(period);
  if (!output.open() || !openVstInstrument(0, kInstrument, 0, true, 127, 0))
    return state.SkipWithError("the engine's instrument slot does not open the tiny instrument");
  BareInstrument bare(kInstrument, kSampleRate, period);
  if (!bare.ready()) return state.SkipWithError("a bare dlopen of the tiny instrument gives no effect");
  const std::uint32_t note = 0x90 | 69 << 8 | 100 << 16, release = 0x80 | 69 << 8;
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
      sendToVstInstrument(note, 0);
    }
    std::int64_t onset = -1;
    for (int block = 0; block < 4 && onset < 0; ++block) {
      const std::int64_t start = output.framesRendered();
      if (std::int64_t at = firstSoundingFrame(output.pull(period)); at >= 0) onset = start + at;
    }
    if (onset < 0) return state.SkipWithError("the slot's note was never heard");
    delays.addOurs(onset - input);
    state.SetIterationTime(static_cast<double>(onset - input) / kSampleRate);
    sendToVstInstrument(release, 0);
    output.pull(4 * period);
    // The floor: the note at its frame a period after its input.
    bare.send(note, place);
    std::int64_t bareOnset = -1;
    for (int block = 0; block < 4 && bareOnset < 0; ++block) {
      bare.render();
      for (int i = 0; i < period; ++i) bareBlock[2 * i] = bare.left()[i];
      if (std::int64_t at = firstSoundingFrame(bareBlock); at >= 0) bareOnset = block * period + at;
    }
    if (bareOnset < 0) return state.SkipWithError("the bare note was never heard");
    delays.addFloor(period + bareOnset - place);
    bare.send(release);
    for (int block = 0; block < 4; ++block) bare.render();
  }
  delays.report(state);
}

// The time is ours per block; each iteration times a batch of each side,
// so a fixed count keeps the run short.
BENCHMARK(pluginHostBlock)->UseManualTime()->Iterations(2000);
BENCHMARK(audioInstrumentBlock)->UseManualTime()->Iterations(3000);
BENCHMARK(pluginOnsetDelay)->ArgName("period")->Arg(256)->Arg(1024)->UseManualTime()->Iterations(500);

}  // namespace

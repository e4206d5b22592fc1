// Cost of the output effects on 64-frame stereo blocks at 48 kHz: the
// reverb beside a bare STK FreeVerb fed the same blocks, the chorus as a
// share of a block's duration, and the whole output chain (eight voices
// through the mixer, then the reverb and the chorus) likewise.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "FreeVerb.h"
#include "bench/block_timing.h"
#include "bench/mixer_rig.h"
#include "bench/percentiles.h"
#include "platform/sound/effects.h"

namespace {

constexpr int kBlockFrames = 64;
constexpr double kSampleRate = 48000;
constexpr double kBlockNs = 1e9 * kBlockFrames / kSampleRate;

// A stereo block of two tones, the effects' input each time.
std::vector<float> toneBlock() {
  std::vector<float> block(2 * kBlockFrames);
  for (int i = 0; i < kBlockFrames; ++i) {
    block[2 * i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * i / kSampleRate));
    block[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 660 * i / kSampleRate));
  }
  return block;
}

double median(std::vector<double>& ns) {
  std::sort(ns.begin(), ns.end());
  return percentile(ns, 0.5);
}

void reverbBlock(benchmark::State& state) {
  auto reverb = platform::sound::makeReverb(kSampleRate);
  // Its delay lengths are those of 44.1 kHz, the same work per frame.
  stk::FreeVerb bare;
  const auto input = toneBlock();
  std::vector<float> block(input.size());
  std::vector<double> oursNs, bareNs;
  for (auto _ : state) {
    oursNs.push_back(nsPerBlock([&] {
      std::copy(input.begin(), input.end(), block.begin());
      reverb->process(block.data(), kBlockFrames);
      benchmark::DoNotOptimize(block.data());
      benchmark::ClobberMemory();
    }));
    bareNs.push_back(nsPerBlock([&] {
      std::copy(input.begin(), input.end(), block.begin());
      for (int i = 0; i < kBlockFrames; ++i) {
        block[2 * i] = static_cast<float>(bare.tick(block[2 * i], block[2 * i + 1]));
        block[2 * i + 1] = static_cast<float>(bare.lastOut(1));
      }
      benchmark::DoNotOptimize(block.data());
      benchmark::ClobberMemory();
    }));
    state.SetIterationTime(oursNs.back() / 1e9);
  }
  const double ours = median(oursNs), freeVerb = median(bareNs);
  state.counters["reverb_median_ns"] = ours;
  state.counters["freeverb_median_ns"] = freeVerb;
  state.counters["reverb_to_freeverb"] = ours / freeVerb;
  state.counters["share_of_block"] = ours / kBlockNs;
}

void chorusBlock(benchmark::State& state) {
  auto chorus = platform::sound::makeChorus(kSampleRate);
  const auto input = toneBlock();
  std::vector<float> block(input.size());
  std::vector<double> ns;
  for (auto _ : state) {
    ns.push_back(nsPerBlock([&] {
      std::copy(input.begin(), input.end(), block.begin());
      chorus->process(block.data(), kBlockFrames);
      benchmark::DoNotOptimize(block.data());
      benchmark::ClobberMemory();
    }));
    state.SetIterationTime(ns.back() / 1e9);
  }
  const double perBlock = median(ns);
  state.counters["chorus_median_ns"] = perBlock;
  state.counters["share_of_block"] = perBlock / kBlockNs;
}

void outputChainBlock(benchmark::State& state) {
  auto rig = makeMixerRig(8, kBlockFrames, kSampleRate);
  rig->mixer.addDsp(platform::sound::makeReverb(kSampleRate), 2);
  rig->mixer.addDsp(platform::sound::makeChorus(kSampleRate), 1);
  std::vector<float> block(2 * kBlockFrames);
  rig->mixer.render(block.data(), kBlockFrames);  // takes the units in
  std::vector<double> ns;
  for (auto _ : state) {
    ns.push_back(nsPerBlock([&] {
      rig->mixer.render(block.data(), kBlockFrames);
      benchmark::DoNotOptimize(block.data());
      benchmark::ClobberMemory();
    }));
    state.SetIterationTime(ns.back() / 1e9);
  }
  const double chain = median(ns);
  state.counters["chain_median_ns"] = chain;
  state.counters["share_of_block"] = chain / kBlockNs;
}

BENCHMARK(reverbBlock)->UseManualTime();
BENCHMARK(chorusBlock)->UseManualTime();
BENCHMARK(outputChainBlock)->UseManualTime();

}  // namespace

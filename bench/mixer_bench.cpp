// Cost of one output block through the mixer, eight mono voices at 48 kHz
// in blocks of 64 frames, beside a bare sum of the same eight buffers with
// the same gains, and as a share of the block's own duration. The mixer
// mends every sample it takes in and gives out; the bare sum mends none.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/block_timing.h"
#include "bench/mixer_rig.h"
#include "bench/percentiles.h"

namespace {

constexpr int kVoices = 8;
constexpr int kBlockFrames = 64;
constexpr double kSampleRate = 48000;

void bareSum(const MixerRig& rig, float* out, int frames) {
  std::fill_n(out, 2 * frames, 0.0f);
  for (std::size_t v = 0; v < rig.signals.size(); ++v) {
    const float* in = rig.signals[v].data();
    const float left = rig.leftGains[v], right = rig.rightGains[v];
    for (int i = 0; i < frames; ++i) {
      out[2 * i] += left * in[i];
      out[2 * i + 1] += right * in[i];
    }
  }
}

void mixerBlock(benchmark::State& state) {
  auto rig = makeMixerRig(kVoices, kBlockFrames, kSampleRate);
  std::vector<float> out(2 * kBlockFrames);
  std::vector<double> mixerNs, bareNs;
  for (auto _ : state) {
    mixerNs.push_back(nsPerBlock([&] {
      rig->mixer.render(out.data(), kBlockFrames);
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }));
    bareNs.push_back(nsPerBlock([&] {
      bareSum(*rig, out.data(), kBlockFrames);
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }));
    state.SetIterationTime(mixerNs.back() / 1e9);
  }
  std::sort(mixerNs.begin(), mixerNs.end());
  std::sort(bareNs.begin(), bareNs.end());
  const double mixer = percentile(mixerNs, 0.5), bare = percentile(bareNs, 0.5);
  state.counters["mixer_median_ns"] = mixer;
  state.counters["bare_median_ns"] = bare;
  state.counters["mixer_to_bare"] = mixer / bare;
  state.counters["share_of_block"] = mixer / (1e9 * kBlockFrames / kSampleRate);
}

// The time is the mixer's per block; each iteration times a batch of both,
// so a fixed count keeps the run to about a second.
BENCHMARK(mixerBlock)->UseManualTime()->Iterations(20000);

}  // namespace

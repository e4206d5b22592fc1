// The compile of a full score, as every recompile runs it: positions,
// measures and marks of every system, then the chaining of four voices.
// Its floor is a deep copy of the same score (what an undo step costs),
// timed in the same run; the goal is 20 ms for the compile.
//
// The score is the full score of bench/full_score.h.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/full_score.h"
#include "bench/percentiles.h"
#include "engine/score/score_compiler.h"

namespace {

using full_score::Root;

void compile() {
  UsedChannels used{};
  compileScore(used);
  chainScoreVoices();
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void compileFullScore(benchmark::State& state) {
  Root root;
  root.fill();
  const TavuPartition& score = root.score();
  // The first compile settles what it writes into the document (ranges
  // derived, tempo copies), as after any earlier recompile.
  compile();
  std::vector<double> compileMs, chainMs, copyMs;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<TavuPartition> copy = clonePartition(&score);
    copyMs.push_back(msSince(start));
    benchmark::DoNotOptimize(copy.get());
    copy.reset();

    UsedChannels used{};
    start = std::chrono::steady_clock::now();
    compileScore(used);
    const double systemsMs = msSince(start);
    start = std::chrono::steady_clock::now();
    chainScoreVoices();
    chainMs.push_back(msSince(start));
    compileMs.push_back(systemsMs + chainMs.back());
    state.SetIterationTime(compileMs.back() / 1000.0);
  }
  std::sort(compileMs.begin(), compileMs.end());
  std::sort(chainMs.begin(), chainMs.end());
  std::sort(copyMs.begin(), copyMs.end());
  state.counters["events"] = root.eventCount();
  state.counters["compile_median_ms"] = percentile(compileMs, 0.5);
  state.counters["chain_median_ms"] = percentile(chainMs, 0.5);
  state.counters["copy_median_ms"] = percentile(copyMs, 0.5);
  state.counters["compile_to_copy"] = percentile(compileMs, 0.5) / percentile(copyMs, 0.5);
}

// One event two thousand million ticks in: the compile must not walk the
// half million measures before it.
void compileFarEvent(benchmark::State& state) {
  Root root;
  ScoreEvent* event = insertScoreEvent(root.addSystem().events, nullptr, -1, 2'000'000'000, 480);
  event->chord.listenote.insert(nullptr, -1)->pitch = 60;
  for (auto _ : state) compile();
}

BENCHMARK(compileFullScore)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(compileFarEvent)->Unit(benchmark::kMillisecond);

}  // namespace

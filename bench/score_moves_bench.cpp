// The score moves that the wheel and the move triggers run under the
// engine mutex, with MIDI input waiting behind them: previous and next
// measure from the last event of a system, in a score of two systems in
// 1/64 whose second note stands at tick 2,000,000,000 (fifty million
// measures on; arg 0), and in the full score of bench/full_score.h (arg 1).
// Reports each move's time and the events it read.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/full_score.h"
#include "bench/percentiles.h"
#include "engine/score/score_commands.h"
#include "engine/score/score_play.h"
#include "engine/score/score_recompile.h"

namespace {

void fillFarScore(full_score::Root& root) {
  for (int s = 0; s < 2; ++s) {
    SystemRecord& system = root.addSystem();
    TempoRecord& tempo = system.tuning.tempo;
    tempo.actif = 1;
    tempo.numerateur[0] = 1;
    tempo.denominateur = 64;
    for (int start : {0, 2'000'000'000}) {
      ScoreEvent* event = insertScoreEvent(system.events, nullptr, -1, start, 40);
      event->chord.listenote.insert(nullptr, -1)->pitch = 60;
    }
  }
}

template <void (*move)()>
void scoreMove(benchmark::State& state) {
  full_score::Root root;
  if (state.range(0) == 0)
    fillFarScore(root);
  else
    root.fill();
  recompileScore(0);
  // The last event of the last system before the end marker.
  const int entry = root.score().order.count - 2;
  const ScorePosition from{entry, root.score().systems.at(root.score().order.system[entry])->events.count() - 1};
  std::vector<double> ms;
  std::uint64_t reads = 0;
  for (auto _ : state) {
    for (int voice = 0; voice < 4; ++voice) placeScoreVoice(voice, from);
    const std::uint64_t before = scoreMoveEventReads;
    const auto start = std::chrono::steady_clock::now();
    move();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    state.SetIterationTime(ms.back() / 1000.0);
    reads = scoreMoveEventReads - before;
  }
  std::sort(ms.begin(), ms.end());
  state.counters["events"] = root.eventCount();
  state.counters["events_read"] = static_cast<double>(reads);
  state.counters["move_median_ms"] = percentile(ms, 0.5);
  state.counters["move_max_ms"] = ms.back();
}

BENCHMARK_TEMPLATE(scoreMove, scorePreviousMeasure)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(scoreMove, scoreNextMeasure)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

}  // namespace

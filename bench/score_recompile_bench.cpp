// The recompile that every edit asks for, over the full score of
// bench/full_score.h: the inheritance pass, the compile, the layout in
// lines, the chaining of the four voices, and the rhythm synthesis of the
// four voices and the four displayed tracks. Arg 0 draws both rhythms
// graphically (the user defaults: no synthesis); arg 1 writes both; arg 2
// writes both after an edit of the largest system before each recompile
// (a note held longer, then back).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/full_score.h"
#include "bench/percentiles.h"
#include "engine/records/utilisateur.h"
#include "engine/score/score_recompile.h"

namespace {

void recompileFullScore(benchmark::State& state) {
  full_score::Root root;
  root.fill();
  const bool synthesis = state.range(0) >= 1;
  const bool edited = state.range(0) == 2;
  TavuUtilisateur& user = *currentSolution->user;
  user.synthesisgraphical = synthesis ? 0 : 1;
  user.voicegraphical = synthesis ? 0 : 1;
  for (int track = 0; track < 4; ++track) root.score().display[track] = 1 + track;
  // The first recompile settles what the compile writes into the document,
  // and makes the synthesis's groups: it is shown apart.
  const auto first = std::chrono::steady_clock::now();
  recompileScore(0);
  state.counters["first_recompile_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
  std::vector<double> ms;
  ScoreEvent& held = *root.score().systems.at(0)->events.at(full_score::kLargestSystem / 2);
  const int length = held.duration;
  for (auto _ : state) {
    if (edited) held.duration = held.duration == length ? 2 * length : length;
    const auto start = std::chrono::steady_clock::now();
    recompileScore(0);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    state.SetIterationTime(ms.back() / 1000.0);
  }
  std::sort(ms.begin(), ms.end());
  state.counters["events"] = root.eventCount();
  state.counters["recompile_median_ms"] = percentile(ms, 0.5);
  state.counters["recompile_max_ms"] = ms.back();
}

BENCHMARK(recompileFullScore)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

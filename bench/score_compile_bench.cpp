// The compile of a full score, as every recompile runs it: positions,
// measures and marks of every system, then the chaining of four voices.
// Its floor is a deep copy of the same score (what an undo step costs),
// timed in the same run; the goal is 20 ms for the compile.
//
// The score: 62 systems, the first with 7999 events, the others with 500 to
// 1999; four tracks on voices 0-3 in eighths, the fourth held a quarter so
// that its notes overlap; odd systems in 3/4; a tempo change on the first
// beat of every other 4/4 bar and a few marks in the texts.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/percentiles.h"
#include "engine/score/score_compiler.h"
#include "engine/score/score_marks.h"
#include "engine/solution.h"

namespace {

constexpr int kSystems = 62;
constexpr int kLargestSystem = 7999;
constexpr int kEighth = 480;

int eventsOfSystem(int system) { return system == 0 ? kLargestSystem : 500 + system * 613 % 1500; }

const char* textOf(int event) {
  if (event % 97 == 0) return "slur 960";
  if (event % 31 == 0) return "p";
  if (event % 13 == 0) return "staccato";
  return "";
}

void fillSystem(SystemRecord& system, int systemIndex) {
  if (systemIndex % 2 == 1) {
    system.tuning.tempo.actif = 1;
    system.tuning.tempo.numerateur[0] = 3;
  }
  const int count = eventsOfSystem(systemIndex);
  for (int k = 0; k < count; ++k) {
    const int track = k % 4;
    const int step = k / 4;
    ScoreEvent* event =
        insertScoreEvent(system.events, nullptr, -1, step * kEighth, track == 3 ? 2 * kEighth : kEighth);
    event->params.track = {track, track};
    event->name = textOf(k);
    for (int note = 0; note <= k % 3; ++note)
      event->chord.listenote.insert(nullptr, -1)->pitch = 40 + 12 * track + 4 * note;
    if (track == 0 && systemIndex % 2 == 0 && step % 16 == 0) {
      TempoRecord& tempo = event->chord.tuning.tempo;
      tempo.actif = 1;
      tempo.microsecperquarter = 400000 + step % 5 * 50000;
    }
  }
}

struct Root {
  Root() {
    cloneSolution();
    fillScoreMarkTexts();
  }
  ~Root() {
    TavuSolution* solution = currentSolution;
    currentSolution = nullptr;
    freeSolution(solution);
  }
  TavuPartition& score() { return *currentSolution->score; }
  SystemRecord& addSystem() {
    SystemRecord& system = *insertSystemRecord(score().systems, score().order, nullptr, -1);
    score().order.count = score().systems.count();
    for (int i = 0; i < score().order.count; ++i) score().order.system[i] = i;
    return system;
  }
};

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
  for (int track = 0; track < 4; ++track) root.score().voice[track] = track;
  for (int i = 0; i < kSystems; ++i) fillSystem(root.addSystem(), i);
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
  int events = 0;
  for (const SystemRecord* system : score.systems) events += system->events.count();
  state.counters["events"] = events;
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

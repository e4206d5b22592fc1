// Reading the marks of one score event's text, as the compiler does for
// every event (all outputs, every pass), as the window does when it draws
// (the texts and glyphs of one pass) and as the score play does (the
// dynamic and pedal only, with playing switched off by the user options so
// that nothing is sent).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/score/score_marks.h"
#include "engine/solution.h"

namespace {

const char* const kTexts[] = {
    "",
    "p",
    "mf Ped",
    "f ff sfz crescendo",
    "pedaloff . _ ^",
    "slur 960 staccato",
    "[C7] {jazz\\swing} tenuto",
    "-- a comment over several words -- mp",
    "%1 p %2 f %3 ff",
    "Dolce e cantabile, ma non troppo lento",
    "fermata | rit. a tempo",
    "PPP ped + -12 O",
};

std::vector<ScoreEvent> events() {
  std::vector<ScoreEvent> all(std::size(kTexts));
  for (std::size_t i = 0; i < all.size(); ++i) {
    all[i].name = kTexts[i];
    all[i].chord.listenote.insert(nullptr, -1);
  }
  return all;
}

struct Root {
  Root() {
    cloneSolution();
    fillScoreMarkTexts();
    currentSolution->user->playtextvolume = 0;
    currentSolution->user->playpedal = 0;
  }
  ~Root() {
    TavuSolution* solution = currentSolution;
    currentSolution = nullptr;
    freeSolution(solution);
  }
};

void compileEvents(benchmark::State& state) {
  Root root;
  std::vector<ScoreEvent> all = events();
  std::string bracket, brace, other, glyph;
  int slur, mark, pedal;
  std::uint8_t articulation;
  bool lineBreak;
  for (auto _ : state) {
    for (const ScoreEvent& event : all) {
      bool hasMarkText = parseEventMarks(&event, 0, 0, true, &bracket, &brace, &other, &glyph, &slur, &mark, &pedal,
                                         &articulation, &lineBreak);
      benchmark::DoNotOptimize(hasMarkText);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}

void drawEvents(benchmark::State& state) {
  Root root;
  std::vector<ScoreEvent> all = events();
  std::string bracket, brace, other, glyph;
  for (auto _ : state) {
    for (const ScoreEvent& event : all) {
      bool hasMarkText = parseEventMarks(&event, 0, 0, false, &bracket, &brace, &other, &glyph, nullptr, nullptr,
                                         nullptr, nullptr, nullptr);
      benchmark::DoNotOptimize(hasMarkText);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}

void playEvents(benchmark::State& state) {
  Root root;
  std::vector<ScoreEvent> all = events();
  int mark, pedal;
  for (auto _ : state) {
    for (const ScoreEvent& event : all) {
      parseEventMarks(&event, 0, 1, false, nullptr, nullptr, nullptr, nullptr, nullptr, &mark, &pedal, nullptr,
                      nullptr);
      benchmark::DoNotOptimize(mark);
      benchmark::DoNotOptimize(pedal);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}

BENCHMARK(compileEvents);
BENCHMARK(drawEvents);
BENCHMARK(playEvents);

}  // namespace

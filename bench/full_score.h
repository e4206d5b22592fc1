#pragma once
// The full score that the score benchmarks compile and lay out, in a
// solution root of its own: 62 systems, the first with 7999 events, the
// others with 500 to 1999; four tracks on voices 0-3 in eighths, the
// fourth held a quarter so that its notes overlap; odd systems in 3/4; a
// tempo change on the first beat of every other 4/4 bar and a few marks in
// the texts.

#include "engine/score/score_marks.h"
#include "engine/solution.h"

namespace full_score {

constexpr int kSystems = 62;
constexpr int kLargestSystem = 7999;
constexpr int kEighth = 480;

inline int eventsOfSystem(int system) { return system == 0 ? kLargestSystem : 500 + system * 613 % 1500; }

inline const char* textOf(int event) {
  if (event % 97 == 0) return "slur 960";
  if (event % 31 == 0) return "p";
  if (event % 13 == 0) return "staccato";
  return "";
}

inline void fillSystem(SystemRecord& system, int systemIndex) {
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

// A solution root with default documents for as long as the object lives.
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
  Root(const Root&) = delete;
  Root& operator=(const Root&) = delete;
  TavuPartition& score() { return *currentSolution->score; }
  SystemRecord& addSystem() {
    SystemRecord& system = *insertSystemRecord(score().systems, score().order, nullptr, -1);
    score().order.count = score().systems.count();
    for (int i = 0; i < score().order.count; ++i) score().order.system[i] = i;
    return system;
  }
  // The full score, its four tracks on voices 0-3.
  void fill() {
    for (int track = 0; track < 4; ++track) score().voice[track] = track;
    for (int i = 0; i < kSystems; ++i) fillSystem(addSystem(), i);
  }
  int eventCount() {
    int events = 0;
    for (const SystemRecord* system : score().systems) events += system->events.count();
    return events;
  }
};

}  // namespace full_score

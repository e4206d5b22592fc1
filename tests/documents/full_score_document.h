#pragma once
// A large score for the document tests and benchmarks, every stored field
// away from its default: `systems` systems (at least one) before the end
// marker, the first holding `events` events and the others two each; 64
// curves; a play order full of entries that visit the systems out of turn.
// The events are in time order.

#include <memory>
#include <string>

#include "engine/records/partition.h"
#include "tests/documents/full_translator.h"

namespace full_score {

inline void fillSystem(SystemRecord& system, int seed, int events) {
  system.name = "système <" + std::to_string(seed) + ">";
  system.key = 1 + seed % 7;
  system.mode = 1;
  system.tuning = full_translator::tuning(seed, 2);
  system.params = full_translator::params(seed);
  for (int i = 0; i < events; ++i) {
    ScoreEvent* event = system.events.insert(nullptr, -1);
    // Pairs of events at one time and length: only their order in the
    // file tells them apart.
    event->start = 30 * (i / 2) + 5;
    event->duration = 60 + i / 2 % 4;
    event->gracenote = i % 2;
    event->name = "e" + std::to_string(i);
    event->chord = full_translator::chord(seed + i, 1 + i % 2);
    event->params = full_translator::params(seed + i);
    event->nrEvenement = i;
  }
}

inline std::unique_ptr<TavuPartition> make(int systems = 62, int events = 7999) {
  auto score = clonePartition(nullptr);
  score->name = "partition & \"pleine\"";
  score->composer = "compositeur";
  score->info = "ligne 1\nligne 2";
  score->copyright = "droits";
  score->params = full_translator::params(3);
  score->tuning = full_translator::tuning(5, ProgrammeList::kCapacity);
  for (int i = 0; i < SliderList::kCapacity; ++i) {
    SliderRecord* curve = score->curves.insert(nullptr, -1);
    curve->name = "courbe " + std::to_string(i);
    curve->x[i % 9] = 127 - i;
  }
  for (int t = 0; t < 16; ++t) {
    score->trackNames[t] = "piste " + std::to_string(t);
    score->voice[t] = t % 4;
    score->display[t] = t % 6;
  }
  score->playmode = {0, 2, 0, 2};
  score->staffmode = {0, 2};
  score->keyshift = {3, -2};
  for (int i = 0; i < systems; ++i)
    fillSystem(*insertSystemRecord(score->systems, score->order, nullptr, -1), 100 * i, i == 0 ? events : 2);
  score->order.count = kMaxSystems;
  for (int i = 0; i + 1 < kMaxSystems; ++i) score->order.system[i] = 5 * i % systems;
  score->order.system[kMaxSystems - 1] = systems;
  return score;
}

}  // namespace full_score

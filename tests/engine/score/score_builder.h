#pragma once
// Small scores built in memory for the layout tests: systems in a given
// signature before the end marker, played in list order, and events on
// a track.

#include <initializer_list>

#include "engine/records/partition.h"
#include "engine/solution.h"

inline void setSignature(TempoRecord& tempo, int numerator, int denominator) {
  tempo.actif = 1;
  tempo.numerateur[0] = numerator;
  tempo.numerateur[1] = tempo.numerateur[2] = 0;
  tempo.denominateur = denominator;
}

// A new system before the end marker of the loaded score; the play order
// becomes every system in list order.
inline SystemRecord& addSystem(int numerator = 4, int denominator = 4) {
  TavuPartition& score = *currentSolution->score;
  SystemRecord* system = insertSystemRecord(score.systems, score.order, nullptr, -1);
  score.order.count = score.systems.count();
  for (int i = 0; i < score.order.count; ++i) score.order.system[i] = i;
  setSignature(system->tuning.tempo, numerator, denominator);
  return *system;
}

// An event of one note per pitch, in ticks of 960 a quarter note.
inline ScoreEvent& addEvent(SystemRecord& system, int start, int duration, std::initializer_list<int> pitches = {60},
                            int track = 0) {
  ScoreEvent* event = insertScoreEvent(system.events, nullptr, -1, start, duration);
  event->params.track = {track, track};
  for (int pitch : pitches) event->chord.listenote.insert(nullptr, -1)->pitch = pitch;
  return *event;
}

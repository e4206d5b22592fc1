#pragma once
// What the score window reads of the compiled score: the system of a
// play-order entry and the line where an event's measure is drawn.

#include "engine/records/partition.h"

inline const SystemRecord* systemOfEntry(const TavuPartition& score, int entry) {
  if (entry < 0 || entry >= score.order.count) return nullptr;
  return score.systems.at(score.order.system[entry]);
}

// -1 outside the laid-out measures.
inline int lineOfEvent(const TavuPartition& score, int entry, const ScoreEvent& event) {
  if (!score.order.layout || entry < 0 || entry >= kMaxSystems || event.nrMesure < 0 || event.nrMesure >= kMaxMeasures)
    return -1;
  return score.order.layout->nrLigne[entry][event.nrMesure];
}

#pragma once
// The hardware document the performance windows play through; null without
// a solution. GUI thread, or the clock thread inside engineMutex.

#include "engine/solution.h"

inline const TavuMateriel* hardwareDocument() {
  TavuSolution* solution = currentSolution;
  return solution ? solution->hardware.get() : nullptr;
}

#pragma once
// The document writers save the records of currentSolution: a generator
// installs its own root while it writes.

#include "engine/solution.h"

class InstalledRoot {
 public:
  explicit InstalledRoot(TavuSolution* root) : previous_(currentSolution.exchange(root)) {}
  ~InstalledRoot() { currentSolution = previous_; }
  InstalledRoot(const InstalledRoot&) = delete;
  InstalledRoot& operator=(const InstalledRoot&) = delete;

 private:
  TavuSolution* previous_;
};

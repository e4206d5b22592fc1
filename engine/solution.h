#pragma once
// The runtime root of the loaded solution.

struct TavuSolution {
  bool engineReady = false;  // set by every release of the engine lock
  bool built = false;        // the root is complete
};

// Null before the main window creates the root and after exit.
extern TavuSolution* currentSolution;

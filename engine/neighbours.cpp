/*
 * Keeps the one installed table of callbacks and wraps three of its entries, so that an unset one
 * is skipped or reads as false.
 */
#include "engine/neighbours.h"

namespace {
Neighbours installed;
}

void installNeighbours(const Neighbours& services) { installed = services; }

const Neighbours& neighbours() { return installed; }

void wakeFrame() {
  if (installed.shell.wakeFrame) installed.shell.wakeFrame();
}

void syncScoreTree() {
  if (installed.shell.syncScoreTree) installed.shell.syncScoreTree();
}

bool controlSurfaceExists() {
  return installed.windows.controlSurfaceExists && installed.windows.controlSurfaceExists();
}

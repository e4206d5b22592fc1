#include "engine/neighbours.h"

namespace {
Neighbours installed;
}

void installNeighbours(const Neighbours& services) { installed = services; }

const Neighbours& neighbours() { return installed; }

void wakeFrame() {
  if (installed.shell.wakeFrame) installed.shell.wakeFrame();
}

bool controlSurfaceExists() {
  return installed.windows.controlSurfaceExists && installed.windows.controlSurfaceExists();
}

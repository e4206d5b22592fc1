/*
 * Holds the one step table, built with its defaults on first use.
 */
#include "engine/engine_steps.h"

EngineSteps& engineSteps() {
  static EngineSteps steps;
  return steps;
}

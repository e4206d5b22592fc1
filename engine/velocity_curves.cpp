/*
 * Bends a velocity by a factor around 64, clamped to 0..127: factor 96 lifts 0 to 64 and keeps
 * 127.
 */
#include "engine/velocity_curves.h"

#include "engine/numeric_helpers.h"

int scaleByCurveFactor(int v, int factor) {
  if (factor == 64) return clampInt(v, 0, 127);
  if (factor < 64) return clampInt(static_cast<int>(static_cast<float>(v) * factor / 64.0f), 0, 127);
  int s = 2 * factor - 128;
  return clampInt(s + static_cast<int>((127 - s) * v / 127.0), 0, 127);
}

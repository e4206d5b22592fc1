/*
 * Reshapes velocities through nine-point curves and through factors centred on 64.
 * interpolateCurve reads a curve and scaleByCurveFactor applies a factor; the apply functions
 * chain these two for a channel, the hardware or the mixer. An equaliser curve is read at the
 * pitch and yields a factor, while a compressor curve is read at the velocity and yields the new
 * velocity. The order matters, as the compressor works on the equalised value.
 */
#include "engine/interpreter/velocity_curves.h"

#include "engine/numeric_helpers.h"
#include "engine/solution.h"

std::array<std::atomic<int>, 16> equaliserCurveIndex{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
std::array<std::atomic<int>, 16> compressorCurveIndex{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

void resetChannelCurves() {
  for (auto& index : equaliserCurveIndex) index = -1;
  for (auto& index : compressorCurveIndex) index = -1;
}

int scaleByCurveFactor(int v, int factor) {
  // The neutral factor still clamps, so the result lies in 0-127 on every path.
  if (factor == 64) return clampInt(v, 0, 127);
  // Factors and velocities come from documents and curves of any size: the
  // arithmetic is wide and saturates before it is narrowed.
  if (factor < 64) return clampInt(saturateToInt(static_cast<float>(v) * factor / 64.0f), 0, 127);
  // s is the velocity that an input of 0 is raised to. With factor 96 it is 64, so 0 becomes 64
  // and 127 stays 127. Below the centre, factor 32 turns 100 into 50.
  double s = 2.0 * factor - 128;
  return clampInt(saturateToInt(s + saturateToInt((127 - s) * v / 127.0)), 0, 127);
}

int interpolateCurve(int v, int index, const SliderList* list) {
  const SliderRecord* curve = list ? list->at(index) : nullptr;
  if (!curve) return v;
  // Outside the break points the curve is flat: the first or last y value holds.
  if (v < curve->x[0]) return curve->y[0];
  if (v > curve->x[8]) return curve->y[8];
  for (int k = 1; k < 9; ++k) {
    // Stops at the first break point not below v, so v lies between points k-1 and k; this relies
    // on x values in ascending order. Between (0, 0) and (64, 100), v = 32 gives 50.
    if (v > curve->x[k]) continue;
    double width = static_cast<double>(curve->x[k]) - curve->x[k - 1];
    // Equal break points make a step, not a division by zero.
    if (width == 0) return curve->y[k];
    double rise = static_cast<double>(curve->y[k]) - curve->y[k - 1];
    return saturateToInt(curve->y[k - 1] + saturateToInt(rise * (static_cast<double>(v) - curve->x[k - 1]) / width));
  }
  return curve->y[8];
}

int applyDeviceCurves(int velocity, int channel, int pitch, int extra, const SliderList* list) {
  // The channel indexes both curve arrays, so one outside 0-15 returns the velocity unshaped,
  // without the extra curve either.
  if (!list || channel < 0 || channel > 15) return velocity;
  if (int equaliser = equaliserCurveIndex[channel]; equaliser != -1)
    velocity = scaleByCurveFactor(velocity, interpolateCurve(pitch, equaliser, list));
  if (extra != -1) velocity = interpolateCurve(velocity, extra, list);
  if (int compressor = compressorCurveIndex[channel]; compressor != -1)
    velocity = interpolateCurve(velocity, compressor, list);
  return velocity;
}

namespace {
// The member pointers choose the input or the output pair of curve indexes, so both directions
// share one body. Without a hardware document the velocity passes unchanged.
int applyHardwareCurves(int velocity, int pitch, int TavuMateriel::*equaliser, int TavuMateriel::*compressor) {
  const TavuMateriel* hardware = currentSolution ? currentSolution->hardware.get() : nullptr;
  if (!hardware) return velocity;
  if (hardware->*equaliser != -1)
    velocity = scaleByCurveFactor(velocity, interpolateCurve(pitch, hardware->*equaliser, &hardware->curves));
  if (hardware->*compressor != -1) velocity = interpolateCurve(velocity, hardware->*compressor, &hardware->curves);
  return velocity;
}
}  // namespace

int applyInputCurves(int velocity, int pitch) {
  return applyHardwareCurves(velocity, pitch, &TavuMateriel::equalizerin, &TavuMateriel::compressorin);
}

int applyOutputCurves(int velocity, int pitch) {
  return applyHardwareCurves(velocity, pitch, &TavuMateriel::equalizerout, &TavuMateriel::compressorout);
}

int applyPitchCurve(int velocity, int channel, int factor) {
  const TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  // Both factors multiply up: velocity 100 with track volume 32 becomes 50, and a factor of 32
  // then makes it 25. A channel outside 0-15 skips just the track volume.
  if (user && channel >= 0 && channel <= 15) velocity = scaleByCurveFactor(velocity, user->trackVolume[channel]);
  return scaleByCurveFactor(velocity, factor);
}

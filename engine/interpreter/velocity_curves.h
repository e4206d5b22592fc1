#pragma once
// Velocity shaping shared by the engine: curves (nine-point, from a curve
// list), the per-channel equaliser and compressor of the programmes, the
// hardware's input and output curves and the mixer factors.

#include <array>
#include <atomic>

#include "engine/records/curves_programmes.h"

// Per channel, set by programmes: a curve index, -1 none.
extern std::array<std::atomic<int>, 16> equaliserCurveIndex;
extern std::array<std::atomic<int>, 16> compressorCurveIndex;
void resetChannelCurves();

// Scales v by a factor 0-127 where 64 leaves it unchanged: below 64 v
// shrinks proportionally; above, 0..127 maps linearly onto (2f-128)..127.
int scaleByCurveFactor(int v, int factor);
// v through curve `index` of `list`; unchanged without one.
int interpolateCurve(int v, int index, const SliderList* list);
// The channel's equaliser (a factor by pitch), an extra curve, then its
// compressor.
int applyDeviceCurves(int velocity, int channel, int pitch, int extra, const SliderList* list);
// The hardware document's input or output equaliser and compressor.
int applyInputCurves(int velocity, int pitch);
int applyOutputCurves(int velocity, int pitch);
// The track volume of `channel` (0-15; any other value: none) as a factor,
// then `factor`.
int applyPitchCurve(int velocity, int channel, int factor);

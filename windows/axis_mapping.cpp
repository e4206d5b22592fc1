/*
 * Converts raw joystick positions to controller values in two stages. axisCalibration works from
 * the settings and the device's range, and gives one slope over the whole range or one on either
 * side of a flat dead zone. mapAxisValue then picks the slope for each reading and bounds the
 * result through clampToOutputs. Both need the same settings, since the slopes rest on the output
 * range and neutral value that the mapping adds back.
 */
#include "windows/axis_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/numeric_helpers.h"

namespace {
constexpr int kAxesPerJoystick = 6;
constexpr int kJoysticks = kJoystickAxes / kAxesPerJoystick;

// Bounded first: a float beyond int's range has no integer conversion, and
// every output is clamped to MIDI data far inside these bounds.
int truncToInt(float f) {
  constexpr float kBound = 1 << 30;
  return floatToInt(std::clamp(f, -kBound, kBound));
}

// The raw distance in float; the int difference of two extreme raw values
// would overflow.
float rawDistance(int from, int to) {
  return static_cast<float>(static_cast<std::int64_t>(to) - static_cast<std::int64_t>(from));
}
}  // namespace

AxisSettings axisSettings(const TavuMateriel& hw, int j, int a) {
  if (j < 0 || j >= kJoysticks || a < 0 || a >= kAxesPerJoystick) return {};
  // The document keeps the axes in one flat row: joystick 1, axis 2 is entry 6 + 2 = 8.
  const int i = kAxesPerJoystick * j + a;
  return AxisSettings{hw.joyType[i],     hw.joyChan[i],        hw.joyData1[i],          hw.joyMinData2[i],
                      hw.joyMaxData2[i], hw.joyNeutreData2[i], hw.joyStabiliteData2[i], hw.joyButton0[i] != 0};
}

AxisCalibration axisCalibration(const AxisSettings& s, int axisMin, int axisMax, int restPosition) {
  const int low = s.mindata2, high = s.maxdata2, neutral = s.neutredata2, dead = s.stabilitedata2;
  AxisCalibration c;
  c.axisMin = axisMin;
  c.axisMax = axisMax;
  c.restPosition = restPosition;
  c.rangeStart = {axisMin, low};
  c.rangeEnd = {axisMax, high};
  c.zoneStart = c.rangeStart;
  c.zoneEnd = c.rangeEnd;
  // Returns before the divisions: an empty raw range has no slope, and an empty output range would
  // make the dead zone's width a division by zero.
  if (axisMax == axisMin || high == low) {
    c.usable = false;
    c.slopeBelow = c.slopeAbove = 0.0f;
    return c;
  }
  const float slope = static_cast<float>(high - low) / rawDistance(axisMin, axisMax);
  c.slopeBelow = slope;
  c.slopeAbove = 0.0f;
  if (neutral == -1) return c;

  // In double: the zone's edges may lie far outside the raw range.
  const double halfWidth = std::trunc(static_cast<float>(dead) / slope);
  // From -127..127 to 0..127 the slope is 0.5; with neutral 64, dead 10 and rest 0 the zone runs
  // from raw -20 to 20, and the sides get slopes 64/107 and 63/107.
  c.zoneStart = {axisMin, neutral};
  c.zoneEnd = {axisMax, neutral};
  if (neutral - dead <= low) {
    c.slopeBelow = 0.0f;
  } else if (const double start = restPosition - halfWidth; start <= axisMin) {
    c.slopeBelow = 0.0f;
  } else {
    c.zoneStart.raw = static_cast<int>(start);
    c.slopeBelow = static_cast<float>(neutral - low) / rawDistance(axisMin, c.zoneStart.raw);
  }
  if (neutral + dead >= high) {
    c.slopeAbove = 0.0f;
  } else if (const double end = restPosition + halfWidth; end >= axisMax) {
    c.slopeAbove = 0.0f;
  } else {
    c.zoneEnd.raw = static_cast<int>(end);
    c.slopeAbove = static_cast<float>(high - neutral) / rawDistance(c.zoneEnd.raw, axisMax);
  }
  return c;
}

int mapAxisValue(int raw, const AxisCalibration& c, const AxisSettings& s) {
  const int low = s.mindata2, neutral = s.neutredata2;
  int value;
  if (neutral == -1) {
    value = truncToInt(rawDistance(c.axisMin, raw) * c.slopeBelow) + low;
  } else if (raw < c.zoneStart.raw) {
    // In that example raw -74 lies 53 above axisMin, which gives 31.7, cut to 31.
    value = truncToInt(rawDistance(c.axisMin, std::max(raw, c.axisMin)) * c.slopeBelow) + low;
  } else if (raw > c.zoneEnd.raw) {
    value = truncToInt(rawDistance(c.zoneEnd.raw, std::min(raw, c.axisMax)) * c.slopeAbove) + neutral;
  } else {
    value = neutral;
  }
  return clampToOutputs(value, s);
}

int clampToOutputs(int value, const AxisSettings& s) {
  return clampInt(value, std::min(s.mindata2, s.maxdata2), std::max(s.mindata2, s.maxdata2));
}

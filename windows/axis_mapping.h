#pragma once
// One joystick axis as the hardware document sets it up: the raw range of
// the device mapped onto controller values, with an optional dead zone
// around the axis's rest position. Any thread; nothing here allocates.

#include "engine/records/materiel.h"

struct AxisSettings {
  int type = -1;  // -1: the axis sends nothing
  int chan = 0;
  int data1 = 0;
  int mindata2 = 0;
  int maxdata2 = 127;
  int neutredata2 = -1;  // -1: no dead zone
  int stabilitedata2 = 0;
  bool button0 = false;
};

// Joystick j (0-1), axis a (0-5); out of range gives the defaults.
AxisSettings axisSettings(const TavuMateriel& hw, int j, int a);

struct AxisPoint {
  int raw = 0;
  int output = 0;
};

// rangeStart, zoneStart, zoneEnd and rangeEnd draw the mapping as a line;
// without a dead zone the zone's points sit on the range's ends.
struct AxisCalibration {
  int axisMin = -127, axisMax = 127, restPosition = 0;
  float slopeBelow = 1.0f, slopeAbove = 1.0f;
  AxisPoint rangeStart, zoneStart, zoneEnd, rangeEnd;
  bool usable = true;  // false: an empty raw or output range; the axis sends and draws nothing
};

AxisCalibration axisCalibration(const AxisSettings& s, int axisMin, int axisMax, int restPosition);

// Only meaningful when c.usable.
int mapAxisValue(int raw, const AxisCalibration& c, const AxisSettings& s);

// `value` within the output range; a range stored with its minimum above
// its maximum is an inverted axis, bounded by the same two values.
int clampToOutputs(int value, const AxisSettings& s);

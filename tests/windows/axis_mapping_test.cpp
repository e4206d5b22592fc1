// Joystick axes mapped onto controller values, on the raw ranges of a USB
// device (0-65535) and of the Linux joystick driver (±32767).

#include "windows/axis_mapping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Builds settings with only the output side filled in. Left at -1, the neutral value means there
// is none, and the axis becomes one straight line from `low` to `high`.
AxisSettings outputs(int low, int high, int neutral = -1, int dead = 0) {
  AxisSettings s;
  s.type = 0;
  s.mindata2 = low;
  s.maxdata2 = high;
  s.neutredata2 = neutral;
  s.stabilitedata2 = dead;
  return s;
}

// An axis as the calibration gets it: its settings, the ends of its raw range, and the raw
// position it rests at. The rest needn't be in the middle.
struct Axis {
  AxisSettings settings;
  int axisMin, axisMax, rest;
};

const Axis kUsbLine{outputs(0, 127), 0, 65535, 32768};
// The dead zone is given in output steps and becomes raw units on each side of the rest: 10 ×
// 65535 / 127 is 5160, so the zone runs from 32768 - 5160 to 32768 + 5160.
const Axis kUsbZone{outputs(0, 127, 64, 10), 0, 65535, 32768};       // zone 27608-37928
// Neutral 5 less 10 steps falls below the lowest output, 0, so the zone reaches down to the raw
// minimum. The axis then can't play anything under 5.
const Axis kUsbLowNeutral{outputs(0, 127, 5, 10), 0, 65535, 32768};  // no lower segment
const Axis kUsbWideZone{outputs(0, 127, 64, 100), 0, 65535, 32768};  // no segment at all
const Axis kLinuxLine{outputs(0, 127), -32767, 32767, 0};
const Axis kLinuxZone{outputs(0, 127, 64, 10), -32767, 32767, 0};       // zone ±5160
// 60 steps of 127 on a raw range of 100 are 47 units. From the rest at 10 that would start at -37,
// so the zone is cut at the axis minimum, 0, and ends at 57.
const Axis kRestNearMin{outputs(0, 127, 64, 60), 0, 100, 10};           // zone from 0 to 57
const Axis kRestNearMax{outputs(0, 127, 64, 60), 0, 100, 90};           // zone from 43 to 100
// Here neutral less dead is exactly the lowest output, 10 - 10 = 0. Touching the end counts like
// passing it, and the zone takes in the whole lower side.
const Axis kZoneTouchesMin{outputs(0, 127, 10, 10), 0, 65535, 32768};   // no lower segment
const Axis kZoneTouchesMax{outputs(0, 127, 117, 10), 0, 65535, 32768};  // no upper segment
const Axis kNarrowOutputs{outputs(20, 40, 30, 2), 0, 65535, 32768};
// Stored with the minimum above the maximum: the axis turned round.
const Axis kUsbInverted{outputs(127, 0), 0, 65535, 32768};
const Axis kLinuxInverted{outputs(127, 0), -32767, 32767, 0};
const Axis kNarrowInverted{outputs(40, 20), 0, 65535, 32768};

TEST(AxisMapping, RawValuesMapOntoTheOutputRange) {
  struct Case {
    const char* name;
    // A reference is enough, as the axes named in the rows are constants of this file and outlive
    // the table.
    const Axis& axis;
    int raw;
    int expected;
  };
  // Fractions are dropped from the distance to a segment's start, not from the final value. At the
  // centre 32768 × 127 / 65535 is 63.5: the plain line gives 0 + 63 and the inverted one 127 - 63
  // = 64. Halfway up the zone's upper segment, 64 + 31.5 gives 95. Raw values outside the range
  // count as its nearer end.
  const Case cases[] = {
      {"line, centre", kUsbLine, 32768, 63},
      {"line, minimum", kUsbLine, 0, 0},
      {"line, maximum", kUsbLine, 65535, 127},
      {"line, below the range", kUsbLine, -1000, 0},
      {"line, above the range", kUsbLine, 70000, 127},
      {"zone, rest", kUsbZone, 32768, 64},
      {"zone, its start", kUsbZone, 27608, 64},
      {"zone, its end", kUsbZone, 37928, 64},
      {"zone, just below", kUsbZone, 27607, 63},
      {"zone, halfway down", kUsbZone, 13804, 32},
      {"zone, halfway up", kUsbZone, 51732, 95},
      {"zone, minimum", kUsbZone, 0, 0},
      {"zone, maximum", kUsbZone, 65535, 127},
      {"zone, below the range", kUsbZone, -5, 0},
      {"zone, above the range", kUsbZone, 70000, 127},
      {"low neutral, minimum", kUsbLowNeutral, 0, 5},
      {"low neutral, below the rest", kUsbLowNeutral, 20000, 5},
      {"low neutral, zone end", kUsbLowNeutral, 37928, 5},
      {"low neutral, maximum", kUsbLowNeutral, 65535, 127},
      {"wide zone, minimum", kUsbWideZone, 0, 64},
      {"wide zone, maximum", kUsbWideZone, 65535, 64},
      {"linux line, centre", kLinuxLine, 0, 63},
      {"linux line, minimum", kLinuxLine, -32767, 0},
      {"linux line, maximum", kLinuxLine, 32767, 127},
      {"linux zone, start", kLinuxZone, -5160, 64},
      {"linux zone, end", kLinuxZone, 5160, 64},
      {"linux zone, just below", kLinuxZone, -5161, 63},
      {"linux zone, minimum", kLinuxZone, -32767, 0},
      {"linux zone, maximum", kLinuxZone, 32767, 127},
      {"rest near minimum, minimum", kRestNearMin, 0, 64},
      {"rest near minimum, zone end", kRestNearMin, 57, 64},
      {"rest near minimum, above", kRestNearMin, 78, 94},
      {"rest near maximum, below", kRestNearMax, 42, 62},
      {"rest near maximum, zone start", kRestNearMax, 43, 64},
      {"rest near maximum, maximum", kRestNearMax, 100, 64},
      {"zone touching the minimum, minimum", kZoneTouchesMin, 0, 10},
      {"zone touching the minimum, maximum", kZoneTouchesMin, 65535, 127},
      {"zone touching the maximum, minimum", kZoneTouchesMax, 0, 0},
      {"zone touching the maximum, maximum", kZoneTouchesMax, 65535, 117},
      {"narrow outputs, minimum", kNarrowOutputs, 0, 20},
      {"narrow outputs, rest", kNarrowOutputs, 32768, 30},
      {"narrow outputs, maximum", kNarrowOutputs, 65535, 40},
      {"inverted, minimum", kUsbInverted, 0, 127},
      {"inverted, centre", kUsbInverted, 32768, 64},
      {"inverted, maximum", kUsbInverted, 65535, 0},
      {"inverted, below the range", kUsbInverted, -1000, 127},
      {"inverted, above the range", kUsbInverted, 70000, 0},
      {"linux inverted, minimum", kLinuxInverted, -32767, 127},
      {"linux inverted, centre", kLinuxInverted, 0, 64},
      {"linux inverted, maximum", kLinuxInverted, 32767, 0},
      {"narrow inverted, minimum", kNarrowInverted, 0, 40},
      {"narrow inverted, centre", kNarrowInverted, 32768, 30},
      {"narrow inverted, maximum", kNarrowInverted, 65535, 20},
      {"narrow inverted, above the range", kNarrowInverted, 99999, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", raw " << c.raw);
    const AxisCalibration calibration = axisCalibration(c.axis.settings, c.axis.axisMin, c.axis.axisMax, c.axis.rest);
    // An unusable calibration would make the mapped value meaningless, so the row ends here.
    ASSERT_TRUE(calibration.usable);
    EXPECT_EQ(mapAxisValue(c.raw, calibration, c.axis.settings), c.expected);
  }
}

TEST(AxisMapping, TheCalibrationPointsDrawTheMapping) {
  struct Case {
    const char* name;
    const Axis& axis;
    AxisPoint zoneStart, zoneEnd;
  };
  // The points join into three segments: range start to zone start, a flat zone, zone end to range
  // end. Without a neutral value the two zone points sit on the ends of the range, outputs
  // included, and the middle segment becomes the whole line. Where the zone is cut at an end, both
  // its points keep the neutral output.
  const Case cases[] = {
      {"line", kUsbLine, {0, 0}, {65535, 127}},
      {"zone", kUsbZone, {27608, 64}, {37928, 64}},
      {"low neutral", kUsbLowNeutral, {0, 5}, {37928, 5}},
      {"wide zone", kUsbWideZone, {0, 64}, {65535, 64}},
      {"rest near minimum", kRestNearMin, {0, 64}, {57, 64}},
      {"rest near maximum", kRestNearMax, {43, 64}, {100, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AxisCalibration calibration = axisCalibration(c.axis.settings, c.axis.axisMin, c.axis.axisMax, c.axis.rest);
    // The outer points come straight from the axis and its settings, even where the zone covers
    // them. For "low neutral", raw 0 has range start output 0 but zone start output 5.
    EXPECT_EQ(calibration.rangeStart.raw, c.axis.axisMin);
    EXPECT_EQ(calibration.rangeStart.output, c.axis.settings.mindata2);
    EXPECT_EQ(calibration.zoneStart.raw, c.zoneStart.raw);
    EXPECT_EQ(calibration.zoneStart.output, c.zoneStart.output);
    EXPECT_EQ(calibration.zoneEnd.raw, c.zoneEnd.raw);
    EXPECT_EQ(calibration.zoneEnd.output, c.zoneEnd.output);
    EXPECT_EQ(calibration.rangeEnd.raw, c.axis.axisMax);
    EXPECT_EQ(calibration.rangeEnd.output, c.axis.settings.maxdata2);
  }
}

TEST(AxisMapping, AnEmptyRangeMakesTheAxisUnusableWithoutDividingByZero) {
  struct Case {
    const char* name;
    // Held by value, since these rows build their axes in place instead of naming a constant.
    Axis axis;
  };
  const Case cases[] = {
      {"empty raw range", {outputs(0, 127), 300, 300, 300}},
      {"empty raw range with a zone", {outputs(0, 127, 64, 10), 0, 0, 0}},
      {"empty output range", {outputs(64, 64), 0, 65535, 32768}},
      {"empty output range with a zone", {outputs(64, 64, 64, 10), -32767, 32767, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AxisCalibration calibration = axisCalibration(c.axis.settings, c.axis.axisMin, c.axis.axisMax, c.axis.rest);
    EXPECT_FALSE(calibration.usable);
    // The slopes are checked although the axis is unusable: a division by an empty width would
    // leave an infinity or a NaN in them.
    EXPECT_TRUE(std::isfinite(calibration.slopeBelow));
    EXPECT_TRUE(std::isfinite(calibration.slopeAbove));
  }
}

TEST(AxisMapping, SettingsComeFromTheAxisOfTheHardwareDocument) {
  TavuMateriel hw;
  // The document keeps the axes of both joysticks in flat arrays, six to a joystick, so this is
  // entry 8.
  const int index = 6 * 1 + 2;  // joystick 1, axis Z
  hw.joyType[index] = 3;
  hw.joyChan[index] = 9;
  hw.joyData1[index] = 74;
  hw.joyMinData2[index] = 10;
  hw.joyMaxData2[index] = 100;
  hw.joyNeutreData2[index] = 50;
  hw.joyStabiliteData2[index] = 4;
  hw.joyButton0[index] = 1;

  const AxisSettings s = axisSettings(hw, 1, 2);
  EXPECT_EQ(s.type, 3);
  EXPECT_EQ(s.chan, 9);
  EXPECT_EQ(s.data1, 74);
  EXPECT_EQ(s.mindata2, 10);
  EXPECT_EQ(s.maxdata2, 100);
  EXPECT_EQ(s.neutredata2, 50);
  EXPECT_EQ(s.stabilitedata2, 4);
  EXPECT_TRUE(s.button0);

  // The same axis of joystick 0, entry 2, was left alone. Its type of -1 shows that the joystick
  // number takes part in the index.
  const AxisSettings neighbour = axisSettings(hw, 0, 2);
  EXPECT_EQ(neighbour.type, -1);
  EXPECT_FALSE(neighbour.button0);
}
}  // namespace

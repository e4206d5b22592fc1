#pragma once
// What a joystick plug-in shares with the program. A plug-in is a shared
// library exporting, with C names:
//   jdata        JoystickPluginData, written by the program;
//   jmsgs        JoystickPluginMessages, read by the program;
//   jsorvalinte  void(), called on every clock tick once jdata is up to date;
//   jinit        void(), called once after each load, once jdata is filled.
// Plug-ins compile against this file alone: the layout is plain 32-bit words.

#include <cstdint>

constexpr int kJoystickPluginJoysticks = 2;
constexpr int kJoystickPluginAxes = 6;  // per joystick: X, Y, Z, U, V, Rudder
constexpr int kJoystickPluginDataWords = 53;

// Joystick j's first word: 1 when it is present, else 0.
constexpr int joystickWord(int j) { return 26 * j; }
// Axis a of joystick j: four words from here, in kAxis... order.
constexpr int axisWord(int j, int a) { return joystickWord(j) + 1 + 4 * a; }
constexpr int kAxisPresent = 0;
constexpr int kAxisRawMin = 1;
constexpr int kAxisRawMax = 2;
constexpr int kAxisRawValue = 3;
// Bit 0 is button 1.
constexpr int buttonsWord(int j) { return joystickWord(j) + 25; }
constexpr int kClockPeriodWord = 52;  // milliseconds

struct JoystickPluginData {
  std::int32_t words[kJoystickPluginDataWords];
};
static_assert(sizeof(JoystickPluginData) == 212);
static_assert(buttonsWord(1) + 1 == kClockPeriodWord);

constexpr int kJoystickPluginMessageCapacity = 256;

// Each message is status | data1 << 8 | data2 << 16. After every tick the
// program takes the first `count` messages; it sets `count` to 0 only
// before jinit, so a plug-in sets it on every tick.
struct JoystickPluginMessages {
  std::int32_t count;
  std::uint32_t messages[kJoystickPluginMessageCapacity];
};
static_assert(sizeof(JoystickPluginMessages) == 4 * (1 + kJoystickPluginMessageCapacity));

#define JOYSTICK_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

JOYSTICK_PLUGIN_EXPORT JoystickPluginData jdata;
JOYSTICK_PLUGIN_EXPORT JoystickPluginMessages jmsgs;
JOYSTICK_PLUGIN_EXPORT void jsorvalinte();
JOYSTICK_PLUGIN_EXPORT void jinit();

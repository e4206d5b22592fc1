// A joystick plug-in for the tests. Each tick it sends a note-on whose pitch
// is joystick 0's X axis and a volume controller set to the clock period
// jinit saw. TINY_MESSAGE_COUNT overrides the count it reports; TINY_NO_INIT
// leaves jinit out.

#include <algorithm>

#include "windows/joystick_plugin_interface.h"

#ifndef TINY_MESSAGE_COUNT
#define TINY_MESSAGE_COUNT 2
#endif

// Non-zero so that a test sees the host clear the presence words.
JoystickPluginData jdata = {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
// A count left over, which the host clears before jinit.
JoystickPluginMessages jmsgs = {5, {}};

// Probes the tests read through a handle of their own.
extern "C" {
__attribute__((visibility("default"))) int tinyInitCalls = 0;
__attribute__((visibility("default"))) int tinyCountAtInit = -1;
}

namespace {
int periodAtInit = 0;
}

void jsorvalinte() {
  const int pitch = std::clamp(static_cast<int>(jdata.words[axisWord(0, 0) + kAxisRawValue]), 0, 127);
  jmsgs.messages[0] = 0x90u | static_cast<std::uint32_t>(pitch) << 8 | 100u << 16;
  jmsgs.messages[1] = 0xB0u | 7u << 8 | static_cast<std::uint32_t>(std::clamp(periodAtInit, 0, 127)) << 16;
  for (int i = 2; i < kJoystickPluginMessageCapacity; ++i) jmsgs.messages[i] = 0xF8u;
  jmsgs.count = TINY_MESSAGE_COUNT;
}

#ifndef TINY_NO_INIT
void jinit() {
  ++tinyInitCalls;
  tinyCountAtInit = jmsgs.count;
  periodAtInit = jdata.words[kClockPeriodWord];
}
#endif

#pragma once

#include "engine/midi/midi_msg.h"

// One input event on its way through the interpreter's recognisers.
struct DispatchContext {
  int kind;  // EngineEvent::release or press
  PitchCode pitchCode;
  int value;
  int channel;
  bool triggerMatched = false;    // a trigger note of some selector matched
  bool passToDirectPlay = false;  // a consuming selector lets the key sound too
};

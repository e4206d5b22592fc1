#pragma once
// Leaves the engine's global rings as a test found them.

#include <vector>

#include "engine/midi/gui_message_ring.h"
#include "engine/midi/key_mark_table.h"
#include "engine/midi/midi_in_ring.h"

inline std::vector<GuiMessage> drainGuiMessages() {
  std::vector<GuiMessage> drained;
  GuiMessage message;
  while (popGuiMessage(message)) drained.push_back(message);
  // As the window does: marks written from now on are told again.
  keyMarkTable.releaseMessage();
  return drained;
}

// Pops exactly `count` entries the test knows it pushed.
inline void popMidiInEntries(int count) {
  EngineEvent event;
  MidiMsg msg;
  for (int i = 0; i < count; ++i) popMidiInEvent(event, msg);
}

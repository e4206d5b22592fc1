#pragma once
// The ring that carries what the windows must show from any engine thread
// to the main window's message pump on the GUI thread.

#include <array>
#include <cstdint>

#include "engine/midi/drop_counter.h"
#include "engine/midi/midi_msg.h"
#include "engine/ordered_mutex.h"

enum GuiMessageCode : int {
  GUI_MIDI_IN = 0,
  GUI_MIDI_OUT = 1,
  GUI_TRIGGER = 2,
  GUI_CHANNEL_VOLUME = 3,
  GUI_MASTER_VOLUME = 4,
  GUI_KEY_MARKS = 5,  // the key mark table changed
  GUI_KEYBOARD_PICTURE = 7,
  GUI_KEYBOARD_RESET = 8,
  GUI_SHOW_SCORE = 9,
  GUI_TICK = 10,
  GUI_TRANSPOSITION = 11,
  GUI_VOICE_PLAYING = 12,  // + voice 0-3
  GUI_VOICE_MOVED = 16,    // + voice
  GUI_VOICE_NEXT = 20,     // + voice
  GUI_SCORE_RESYNC = 24,
  GUI_RESTART_HARDWARE = 25,  // the engine never produces it
  GUI_LOAD_SCORE = 26,
};

// One entry as the pump sees it: the message taken apart, the code and the
// two values that go with it.
struct GuiMessage {
  int kind = -1;  // MidiEventKind, or -1 when the message decodes to none
  int data1 = 0;
  int data2 = 0;
  int channel = 0;
  int code = 0;
  int a = 0;
  int b = 0;
};

class GuiMessageRing {
 public:
  static constexpr std::uint32_t kCapacity = 1024;

  GuiMessageRing() = default;
  GuiMessageRing(const GuiMessageRing&) = delete;
  GuiMessageRing& operator=(const GuiMessageRing&) = delete;

  // Any thread; never waits. The push that finds the ring empty wakes the
  // main window; a full ring drops the entry and counts it.
  bool push(MidiMsg msg, int code, int a, int b);
  // GUI thread; never waits: false when the ring is empty.
  bool pop(GuiMessage& out);
  std::uint32_t droppedCount() const { return drops_.total(); }

 private:
  OrderedMutex mutex_{LockLevel::leaf};
  std::array<MidiMsg, kCapacity> msg_{};
  std::array<int, kCapacity> code_{};
  std::array<int, kCapacity> a_{};
  std::array<int, kCapacity> b_{};
  std::uint32_t readCount_ = 0;
  std::uint32_t writeCount_ = 0;
  DropCounter drops_{"Window message ring"};
};

extern GuiMessageRing guiMessageRing;

inline bool pushGuiMessage(MidiMsg msg, int code, int a, int b) { return guiMessageRing.push(msg, code, a, b); }
inline bool popGuiMessage(GuiMessage& out) { return guiMessageRing.pop(out); }

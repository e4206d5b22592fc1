/*
 * Passes entries from engine threads to the GUI thread through four parallel arrays under one
 * mutex. push stores the raw message; pop copies it out and decodes it after releasing the lock,
 * which keeps the locked part short.
 */
#include "engine/midi/gui_message_ring.h"

#include <mutex>

#include "engine/neighbours.h"

GuiMessageRing guiMessageRing;

bool GuiMessageRing::push(MidiMsg msg, int code, int a, int b) {
  bool wasEmpty;
  {
    std::lock_guard lock(mutex_);
    // The counters run on and wrap at 32 bits; difference and slot stay right because kCapacity,
    // 1024, divides 2^32.
    if (writeCount_ - readCount_ >= kCapacity) {
      drops_.dropped();
      return false;
    }
    wasEmpty = readCount_ == writeCount_;
    std::uint32_t slot = writeCount_ % kCapacity;
    msg_[slot] = msg;
    code_[slot] = code;
    a_[slot] = a;
    b_[slot] = b;
    ++writeCount_;
  }
  // Only the push into an empty ring wakes the window, so the reader must pop until it gets false.
  if (wasEmpty) wakeFrame();
  return true;
}

namespace {
void decode(MidiMsg msg, GuiMessage& out) {
  // Stays -1 for a message that matches no branch below.
  out.kind = -1;
  out.channel = midiMsgChannel(msg);
  out.data1 = midiMsgData1(msg);
  out.data2 = midiMsgData2(msg);
  if (isNullMidiMsg(msg)) {
    out.channel = out.data1 = out.data2 = 0;
  } else if (isNoteOnMsg(msg)) {
    out.kind = kindNoteOn;
  } else if (isNoteOffMsg(msg)) {
    out.kind = kindNoteOff;
    out.data2 = 0;
  } else if (isProgramChangeMsg(msg)) {
    out.kind = kindProgramChange;
    out.data2 = 0;
  } else if (isPedalMsg(msg)) {
    out.kind = kindDamper;
    out.data1 = pedalIndex(msg);
  } else if (isAllNotesOffMsg(msg)) {
    out.kind = kindAllNotesOff;
    out.data1 = out.data2 = out.channel = 0;
  }
}
}  // namespace

// The counters alone tell what is there: an entry counted but not yet
// announced would wait for a wake-up that, the ring not being empty, never
// comes.
bool GuiMessageRing::pop(GuiMessage& out) {
  MidiMsg msg;
  {
    std::lock_guard lock(mutex_);
    if (readCount_ == writeCount_) return false;
    std::uint32_t slot = readCount_ % kCapacity;
    msg = msg_[slot];
    out.code = code_[slot];
    out.a = a_[slot];
    out.b = b_[slot];
    ++readCount_;
  }
  // Reported outside the lock, since logging can be slow.
  drops_.report();
  decode(msg, out);
  return true;
}

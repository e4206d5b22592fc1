#include "engine/midi/delayed_send_table.h"

#include <algorithm>
#include <mutex>

#include "engine/midi/gui_message_ring.h"

DelayedSendTable delayedSendTable;

namespace {
bool sameKey(MidiMsg a, MidiMsg b) {
  return midiMsgChannel(a) == midiMsgChannel(b) && midiMsgData1(a) == midiMsgData1(b);
}
}  // namespace

bool DelayedSendTable::schedule(MidiMsg msg, int port, int delayMs, bool show, bool realSend, int a, int b) {
  std::lock_guard lock(mutex_);
  if (lowestFree_ >= kCapacity) return false;
  platform::TimeMs now = platform::nowMs();
  platform::TimeMs due = now + static_cast<platform::TimeMs>(delayMs);
  if (realSend && isNoteOffMsg(msg)) {
    for (int i = 0; i < highWater_; ++i) {
      const DelayedSend& other = slots_[i];
      if (other.used && other.realSend && other.port == port && isNoteOnMsg(other.msg) && sameKey(other.msg, msg) &&
          platform::msUntil(due, other.due) > 0)
        due = other.due;
    }
  }
  int index = lowestFree_;
  slots_[index] = DelayedSend{msg, due, show, port, realSend, a, b, nextSequence_++, true};
  highWater_ = std::max(highWater_, index + 1);
  while (lowestFree_ < kCapacity && slots_[lowestFree_].used) ++lowestFree_;
  return true;
}

void DelayedSendTable::freeSlot(int index) {
  slots_[index].used = false;
  lowestFree_ = std::min(lowestFree_, index);
  while (highWater_ > lowestFree_ && !slots_[highWater_ - 1].used) --highWater_;
}

void DelayedSendTable::dropPendingNote(int channel, int pitch) {
  std::lock_guard lock(mutex_);
  MidiMsg key = makeMidiMsg(0x80 | channel, pitch, 0);
  auto waitingFor = [&](const DelayedSend& slot) {
    return slot.used && slot.show && slot.realSend && sameKey(slot.msg, key);
  };
  for (int i = 0; i < highWater_; ++i)
    if (waitingFor(slots_[i]) && isNoteOnMsg(slots_[i].msg)) freeSlot(i);
  for (int i = 0; i < highWater_; ++i) {
    if (!waitingFor(slots_[i]) || !isNoteOffMsg(slots_[i].msg)) continue;
    pushGuiMessage(slots_[i].msg, GUI_MIDI_OUT, slots_[i].a, slots_[i].b);
    freeSlot(i);
  }
}

void DelayedSendTable::cancelNoteOns(int port, MidiMsg noteOff) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < highWater_; ++i) {
    const DelayedSend& slot = slots_[i];
    if (slot.used && slot.realSend && slot.port == port && isNoteOnMsg(slot.msg) && sameKey(slot.msg, noteOff))
      freeSlot(i);
  }
}

int DelayedSendTable::takeDue(platform::TimeMs now, std::array<DelayedSend, kCapacity>& out) {
  int count = 0;
  {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < highWater_; ++i) {
      if (!slots_[i].used || !platform::timeReached(now, slots_[i].due)) continue;
      out[count++] = slots_[i];
      slots_[i].used = false;
      lowestFree_ = std::min(lowestFree_, i);
    }
    while (highWater_ > lowestFree_ && !slots_[highWater_ - 1].used) --highWater_;
  }
  // Slot order is not time order: a freed low slot takes later messages.
  std::sort(out.begin(), out.begin() + count, [now](const DelayedSend& x, const DelayedSend& y) {
    std::int32_t dx = platform::msUntil(now, x.due), dy = platform::msUntil(now, y.due);
    return dx != dy ? dx < dy : x.sequence < y.sequence;
  });
  return count;
}

void DelayedSendTable::clear() {
  std::lock_guard lock(mutex_);
  for (DelayedSend& slot : slots_) slot.used = false;
  lowestFree_ = highWater_ = 0;
}

int DelayedSendTable::waiting() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(slots_.begin(), slots_.begin() + highWater_, [](const DelayedSend& s) { return s.used; }));
}

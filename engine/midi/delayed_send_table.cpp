/*
 * Keeps timed messages in a fixed array of slots under one mutex. schedule fills the lowest free
 * slot; the drain copies due entries out with takeDue, sends them without the lock held, then
 * calls finishDrain to release their slots. Between those two calls a slot is in flight:
 * cancelling skips it, and a silencer can wait behind it in followers_. Every slot below
 * lowestFree_ is used and none at or above highWater_ is, which bounds the scans.
 */
#include "engine/midi/delayed_send_table.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "engine/midi/gui_message_ring.h"

DelayedSendTable delayedSendTable;

namespace {
bool sameKey(MidiMsg a, MidiMsg b) {
  return midiMsgChannel(a) == midiMsgChannel(b) && midiMsgData1(a) == midiMsgData1(b);
}
}  // namespace

// The caller holds mutex_. Slots in flight are reported too, so each callback must test for them
// before freeing. Freeing during the walk is fine, because highWater_ is read again at every step.
template <typename Each>
void DelayedSendTable::forSilenced(int port, MidiMsg silencer, Each&& each) {
  for (int i = 0; i < highWater_; ++i) {
    const DelayedSend& slot = slots_[i];
    if (!slot.used || !slot.realSend || (port >= 0 && slot.port != port)) continue;
    if (silencer == 0 ? isNoteOnMsg(slot.msg) : silencesNote(silencer, slot.msg)) each(i);
  }
}

// Needs mutex_ held and lowestFree_ below kCapacity. With slots 0 and 2 used, the entry goes to 1
// and lowestFree_ moves on to 3.
void DelayedSendTable::store(const DelayedSend& entry) {
  int index = lowestFree_;
  slots_[index] = entry;
  slots_[index].sequence = nextSequence_++;
  slots_[index].used = true;
  highWater_ = std::max(highWater_, index + 1);
  while (lowestFree_ < kCapacity && slots_[lowestFree_].used) ++lowestFree_;
}

bool DelayedSendTable::schedule(MidiMsg msg, int port, int delayMs, bool show, bool realSend, int a, int b) {
  std::lock_guard lock(mutex_);
  // Tested before anything is cancelled, so a refused message leaves the table unchanged.
  if (lowestFree_ >= kCapacity) return false;
  platform::TimeMs due = platform::nowMs() + static_cast<platform::TimeMs>(delayMs);
  if (realSend && isNoteOffMsg(msg))
    forSilenced(port, msg, [&](int i) {
      // A note-off asked for at 450 with its note-on due at 500 moves to 500; its higher sequence
      // then sorts it after the note-on.
      if (platform::msUntil(due, slots_[i].due) > 0) due = slots_[i].due;
    });
  else if (realSend && isChannelSilencerMsg(msg))
    forSilenced(port, msg, [&](int i) {
      // A note-on in flight has already been copied out by takeDue, so freeing its slot would not
      // stop it.
      if (!slots_[i].inFlight) freeSlot(i);
    });
  store(DelayedSend{msg, due, show, port, realSend, a, b});
  return true;
}

bool DelayedSendTable::stopSilenced(MidiMsg msg, int port, int a, int b) {
  std::lock_guard lock(mutex_);
  // One follower behind the whole drain is enough; a note-on that already
  // has one is ended by it, and the silencer goes at once for the others.
  int carrier = -1;
  forSilenced(port, msg, [&](int i) {
    if (!slots_[i].inFlight)
      freeSlot(i);
    else if (carrier < 0 && !followers_[i].used)
      carrier = i;
  });
  if (carrier < 0) return false;
  // Due now, so the first takeDue after finishDrain has moved it into the slot picks it up.
  followers_[carrier] = DelayedSend{msg, platform::nowMs(), false, port, true, a, b, nextSequence_++, true};
  return true;
}

void DelayedSendTable::cancelNoteOns() {
  std::lock_guard lock(mutex_);
  forSilenced(-1, 0, [&](int i) {
    if (!slots_[i].inFlight) freeSlot(i);
  });
}

void DelayedSendTable::freeSlot(int index) {
  slots_[index].used = false;
  slots_[index].inFlight = false;
  // Used slots below lowestFree_ make it the floor for the shrinking. With 0-4 used, freeing 3
  // keeps highWater_ at 5; freeing 4 then brings it down to 3.
  lowestFree_ = std::min(lowestFree_, index);
  while (highWater_ > lowestFree_ && !slots_[highWater_ - 1].used) --highWater_;
}

void DelayedSendTable::dropPendingNote(int channel, int pitch) {
  std::lock_guard lock(mutex_);
  // Built only to compare channel and pitch; it is never sent.
  MidiMsg key = makeMidiMsg(0x80 | channel, pitch, 0);
  auto waitingFor = [&](const DelayedSend& slot) {
    return slot.used && !slot.inFlight && slot.show && slot.realSend && sameKey(slot.msg, key);
  };
  for (int i = 0; i < highWater_; ++i)
    if (waitingFor(slots_[i]) && isNoteOnMsg(slots_[i].msg)) freeSlot(i);
  for (int i = 0; i < highWater_; ++i) {
    if (!waitingFor(slots_[i]) || !isNoteOffMsg(slots_[i].msg)) continue;
    // Runs with mutex_ held and takes the ring's leaf-level lock inside it, so the ring must never
    // call back into this table.
    pushGuiMessage(slots_[i].msg, GUI_MIDI_OUT, slots_[i].a, slots_[i].b);
    freeSlot(i);
  }
}

int DelayedSendTable::takeDue(platform::TimeMs now, std::array<DelayedSend, kCapacity>& out) {
  int count = 0;
  {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < highWater_; ++i) {
      if (!slots_[i].used || slots_[i].inFlight || !platform::timeReached(now, slots_[i].due)) continue;
      // Copied before the flag is set. The count cannot pass the size of out, which has one place
      // per slot.
      out[count++] = slots_[i];
      slots_[i].inFlight = true;
    }
  }
  // Slot order is not time order: a freed low slot takes later messages.
  std::sort(out.begin(), out.begin() + count, [now](const DelayedSend& x, const DelayedSend& y) {
    // Signed distances from now keep the order when the millisecond counter wraps: at now 10, due
    // times 4294967290 and 5 give -16 and -5.
    std::int32_t dx = platform::msUntil(now, x.due), dy = platform::msUntil(now, y.due);
    return dx != dy ? dx < dy : x.sequence < y.sequence;
  });
  return count;
}

void DelayedSendTable::finishDrain() {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < highWater_; ++i) {
    if (!slots_[i].inFlight) continue;
    // The follower arrives with inFlight false, and the exchange empties its place for a later
    // silencer.
    if (followers_[i].used)
      slots_[i] = std::exchange(followers_[i], DelayedSend{});
    else
      freeSlot(i);
  }
}

void DelayedSendTable::clear() {
  std::lock_guard lock(mutex_);
  for (DelayedSend& slot : slots_) slot = DelayedSend{};
  for (DelayedSend& follower : followers_) follower = DelayedSend{};
  // nextSequence_ keeps running.
  lowestFree_ = highWater_ = 0;
}

int DelayedSendTable::waiting() {
  std::lock_guard lock(mutex_);
  // Slots in flight count as waiting; followers do not.
  return static_cast<int>(
      std::count_if(slots_.begin(), slots_.begin() + highWater_, [](const DelayedSend& s) { return s.used; }));
}

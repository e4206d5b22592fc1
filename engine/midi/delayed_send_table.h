#pragma once
// MIDI messages waiting for their due time: notes with a delay of their own
// and everything sent to a port with an extra delay. The clock thread takes
// out what is due each cycle.

#include <array>
#include <cstdint>

#include "engine/midi/midi_msg.h"
#include "engine/ordered_mutex.h"
#include "platform/clock/clock.h"

struct DelayedSend {
  MidiMsg msg = 0;
  platform::TimeMs due = 0;
  bool show = false;  // the caller asked for a delay (not only latency)
  int port = 0;
  bool realSend = true;  // false: only release the note's held count when due
  int a = -1;            // window values: score order and event
  int b = -1;
  std::uint64_t sequence = 0;  // order of scheduling
  bool used = false;
};

class DelayedSendTable {
 public:
  static constexpr int kCapacity = 2048;

  DelayedSendTable() = default;
  DelayedSendTable(const DelayedSendTable&) = delete;
  DelayedSendTable& operator=(const DelayedSendTable&) = delete;

  // Any thread. False when every slot is waiting. A note-off is never due
  // before a note-on of its port, channel and pitch scheduled before it.
  bool schedule(MidiMsg msg, int port, int delayMs, bool show, bool realSend, int a, int b);
  // Removes the waiting note-ons of the key that a caller asked to delay,
  // then shows and removes their note-offs.
  void dropPendingNote(int channel, int pitch);
  // Removes the note-ons of the note-off's key waiting for `port`.
  void cancelNoteOns(int port, MidiMsg noteOff);
  // Takes out every entry due at `now`, ordered by due time and then by
  // scheduling order; returns their count.
  int takeDue(platform::TimeMs now, std::array<DelayedSend, kCapacity>& out);
  void clear();
  int waiting();

 private:
  void freeSlot(int index);

  OrderedMutex mutex_{LockLevel::delayedSend};
  std::array<DelayedSend, kCapacity> slots_{};
  int lowestFree_ = 0;
  int highWater_ = 0;
  std::uint64_t nextSequence_ = 1;
};

extern DelayedSendTable delayedSendTable;

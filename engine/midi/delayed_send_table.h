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

  // Any thread. False when every slot is waiting. Nothing that silences (a
  // note-off, All Sound Off or All Notes Off) is due before a note-on that
  // it silences, scheduled before it for the same port.
  bool schedule(MidiMsg msg, int port, int delayMs, bool show, bool realSend, int a, int b);
  // A silencing message due at once on `port`: when note-ons it silences
  // still wait for that port, it is queued right behind them (true). In a
  // full table they are cancelled instead; then, as when none waits, the
  // caller sends it at once (false).
  bool holdBehindSilenced(MidiMsg msg, int port, int a, int b);
  // Cancels the waiting note-ons that a silencing message sent at once on
  // `port` would overtake.
  void cancelSilenced(int port, MidiMsg silencer);
  // Cancels every note-on still waiting, for every port.
  void cancelNoteOns();
  // Removes the waiting note-ons of the key that a caller asked to delay,
  // then shows and removes their note-offs.
  void dropPendingNote(int channel, int pitch);
  // Takes out every entry due at `now`, ordered by due time and then by
  // scheduling order; returns their count.
  int takeDue(platform::TimeMs now, std::array<DelayedSend, kCapacity>& out);
  void clear();
  int waiting();

 private:
  void store(const DelayedSend& entry);
  void freeSlot(int index);
  // Calls each(index) for every real note-on waiting for `port` (-1 any)
  // that `silencer` stops (0: every note-on).
  template <typename Each>
  void forSilenced(int port, MidiMsg silencer, Each&& each);

  OrderedMutex mutex_{LockLevel::delayedSend};
  std::array<DelayedSend, kCapacity> slots_{};
  int lowestFree_ = 0;
  int highWater_ = 0;
  std::uint64_t nextSequence_ = 1;
};

extern DelayedSendTable delayedSendTable;

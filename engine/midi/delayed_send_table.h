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
  bool inFlight = false;  // taken out by the drain, being sent
};

class DelayedSendTable {
 public:
  static constexpr int kCapacity = 2048;

  DelayedSendTable() = default;
  DelayedSendTable(const DelayedSendTable&) = delete;
  DelayedSendTable& operator=(const DelayedSendTable&) = delete;

  // Any thread. False when every slot is waiting. A note-off is never due
  // before a note-on of its key waiting for the same port; All Sound Off and
  // All Notes Off cancel the note-ons of their channel still waiting for it.
  bool schedule(MidiMsg msg, int port, int delayMs, bool show, bool realSend, int a, int b);
  // A silencer (a note-off, All Sound Off or All Notes Off) due at once on
  // `port` cancels the note-ons it stops still waiting for that port. When
  // one of them is already on its way out, the silencer follows it with the
  // next drain (true); otherwise the caller sends it at once (false). It
  // takes that note-on's slot, so a full table cannot let it overtake.
  bool stopSilenced(MidiMsg msg, int port, int a, int b);
  // Cancels every note-on still waiting, for every port.
  void cancelNoteOns();
  // Removes the waiting note-ons of the key that a caller asked to delay,
  // then shows and removes their note-offs.
  void dropPendingNote(int channel, int pitch);
  // The clock thread: copies every entry due at `now` to `out`, ordered by
  // due time and then by scheduling order, and returns their count. They
  // stay in the table, on their way out, until finishDrain once they are
  // sent, so that a silencer sent meanwhile still sees them.
  int takeDue(platform::TimeMs now, std::array<DelayedSend, kCapacity>& out);
  // Frees the slots sent, but for those a silencer follows: they wait, due,
  // with the silencer in them.
  void finishDrain();
  void clear();
  int waiting();

 private:
  void store(const DelayedSend& entry);
  void freeSlot(int index);
  // Calls each(index) for every real note-on in the table for `port` (-1
  // any) that `silencer` stops (0: every note-on).
  template <typename Each>
  void forSilenced(int port, MidiMsg silencer, Each&& each);

  OrderedMutex mutex_{LockLevel::delayedSend};
  std::array<DelayedSend, kCapacity> slots_{};
  // By slot: the silencer that follows the note-on on its way out there.
  std::array<DelayedSend, kCapacity> followers_{};
  int lowestFree_ = 0;
  int highWater_ = 0;
  std::uint64_t nextSequence_ = 1;
};

extern DelayedSendTable delayedSendTable;

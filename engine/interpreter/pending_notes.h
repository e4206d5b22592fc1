#pragma once
// The notes that a key or a score position started, remembered until that
// key is released or the score moves past the position.

#include <array>
#include <cstdint>

#include "engine/midi/drop_counter.h"
#include "engine/ordered_mutex.h"
#include "platform/clock/clock.h"

struct PendingNote {
  int sourcePitchCode = kFree;  // the key; 0 or less: not started by a key
  int sourceChannel = 0;
  int pitch = 0;            // outside 0..127: no note, only a score position for the window
  int velocityFactor = 64;  // output velocity * 64 / input velocity
  int channel = 0;          // physical output channel
  int delay = 0;
  platform::TimeMs dueTime = 0;
  int position = 0;  // score position within the order; above 0 for position-bound entries
  int order = 0;     // below -1: -2 - order, never released by position
  int event = 0;
  bool showPosition = false;

  static constexpr int kFree = -9999;
};

class PendingNoteTable {
 public:
  static constexpr int kCapacity = 2048;

  PendingNoteTable() = default;
  PendingNoteTable(const PendingNoteTable&) = delete;
  PendingNoteTable& operator=(const PendingNoteTable&) = delete;

  // A full table stops the note at once instead, so no note is left
  // without its release (logged once per burst).
  void registerNote(const PendingNote& note);
  // Releases the entries of the key, of the score positions up to
  // (untilOrder, untilPosition) and, with synchronous play, those at or
  // before the latest released position. True when any was released.
  bool release(int pitchCode, int value, int channel, int untilPosition, int untilOrder, bool offoff, bool offdelay);
  void reset();
  int used();

 private:
  struct Taken {
    std::array<PendingNote, kCapacity> notes;
    int count = 0;
  };
  void takeMatching(int pitchCode, int channel, int untilPosition, int untilOrder, bool offoff, Taken& taken);
  void stop(const PendingNote& note, int value, bool offdelay);

  OrderedMutex mutex_{LockLevel::pendingNotes};
  std::array<PendingNote, kCapacity> slots_{};
  int cursor_ = 0;
  int highWater_ = 0;
  DropCounter overflow_{"Pending-note table", "notes stopped at once"};
};

extern PendingNoteTable pendingNoteTable;

void registerPendingNote(int sourcePitchCode, int sourceChannel, int pitch, int velocityFactor, int channel, int delay,
                         int position, int order, int event, bool showPosition);
// `kind` and `pitchCode`, `value` and `channel` are those of the release.
bool releasePendingNotes(int kind, int pitchCode, int value, int channel, int untilPosition, int untilOrder);

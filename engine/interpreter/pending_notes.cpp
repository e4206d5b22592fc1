/*
 * Remembers which output notes a key or score position started and sends their note-offs when that
 * key or position is released. registerNote fills the lowest free slot; release first moves the
 * matching entries out through takeMatching and then ends each one in stop. The mutex covers only
 * the table, so messages are sent after it has been given up. cursor_ is the lowest free slot and
 * highWater_ bounds the slots in use, which keeps searches short.
 */
#include "engine/interpreter/pending_notes.h"

#include <mutex>

#include "engine/interpreter/velocity_curves.h"
#include "engine/midi/channel_extensions.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/numeric_helpers.h"
#include "engine/solution.h"

PendingNoteTable pendingNoteTable;

namespace {
bool isNote(int pitch) { return pitch >= 0 && pitch <= 127; }

// Entries bound to a score position rather than to a key.
bool positionBound(const PendingNote& note) {
  // An order of -1 still counts as bound, while lower values are the encoded orders that a
  // position must not release. Free slots also have a source below 0, so callers have to skip them
  // first.
  return note.position > 0 && note.order >= -1 && note.sourcePitchCode <= 0;
}

bool atOrBefore(int order, int position, int untilOrder, int untilPosition) {
  return order < untilOrder || (order == untilOrder && position <= untilPosition);
}
}  // namespace

void PendingNoteTable::registerNote(const PendingNote& note) {
  // Pitches 128 and 129 pass although they are no notes; stop turns such entries into a window
  // message.
  if (note.pitch > 129) return;
  {
    std::lock_guard lock(mutex_);
    if (cursor_ < kCapacity) {
      slots_[cursor_] = note;
      slots_[cursor_].dueTime = platform::nowMs() + static_cast<platform::TimeMs>(note.delay);
      highWater_ = std::max(highWater_, cursor_ + 1);
      // Moves on to the next hole, or to highWater_ when there is none. If slots 0 to 2 were taken
      // and 1 was freed, the next note fills 1 and the cursor goes straight to 3.
      while (cursor_ < kCapacity && slots_[cursor_].sourcePitchCode != PendingNote::kFree && cursor_ < highWater_)
        ++cursor_;
      overflow_.report();  // the engine thread's own table
      return;
    }
  }
  overflow_.dropped();
  // Sent with velocity 0 after the note's own delay; a negative delay counts as none.
  if (isNote(note.pitch)) sendNoteOff(note.pitch, 0, note.channel, std::max(0, note.delay), -1, -1);
}

void PendingNoteTable::takeMatching(int pitchCode, int channel, int untilPosition, int untilOrder, bool offoff,
                                    Taken& taken) {
  std::lock_guard lock(mutex_);
  // Lower than any bound position, so that followMatch finds nothing until an entry has really
  // been taken.
  int latestOrder = -999, latestPosition = -999;
  // Another pass is needed whenever the latest released position moved, because slots already
  // passed may now lie before it. With offoff, a bound entry at (2, 5) in slot 0 is skipped until
  // a key entry at (2, 8) in slot 1 is taken, and the second pass collects it.
  for (bool moved = true; moved;) {
    moved = false;
    for (int i = 0; i < highWater_; ++i) {
      PendingNote& note = slots_[i];
      if (note.sourcePitchCode == PendingNote::kFree) continue;
      bool keyMatch = note.sourcePitchCode == pitchCode && note.sourceChannel == channel;
      bool positionMatch = positionBound(note) && atOrBefore(note.order, note.position, untilOrder, untilPosition);
      bool followMatch =
          offoff && positionBound(note) && atOrBefore(note.order, note.position, latestOrder, latestPosition);
      if (!keyMatch && !positionMatch && !followMatch) continue;
      // Decodes the orders that are exempt from release by position: -5 becomes -2 + 5 = 3. The
      // copy in taken gets the decoded order, so later messages carry the real one.
      int order = note.order < -1 ? -2 - note.order : note.order;
      if (order > latestOrder || (order == latestOrder && note.position > latestPosition)) {
        latestOrder = order;
        latestPosition = note.position;
        moved = true;
      }
      // The array cannot overflow: it is as large as the table, and a slot is freed as soon as it
      // is copied.
      taken.notes[taken.count] = note;
      taken.notes[taken.count++].order = order;
      note.sourcePitchCode = PendingNote::kFree;
      // Lowering the cursor keeps it at the lowest free slot, so the hole is filled first.
      cursor_ = std::min(cursor_, i);
    }
  }
  while (highWater_ > cursor_ && slots_[highWater_ - 1].sourcePitchCode == PendingNote::kFree) --highWater_;
}

void PendingNoteTable::stop(const PendingNote& note, int value, bool offdelay) {
  int velocity = clampInt(scaleByCurveFactor(value, note.velocityFactor), 0, 127);
  // An entry without a note has nothing to silence and only tells the window about its score
  // position.
  if (!isNote(note.pitch)) {
    pushGuiMessage(makeMidiMsg(0x80, 0, 0), GUI_MIDI_OUT, note.order, note.event);
    return;
  }
  int a = note.showPosition ? note.order : -1;
  int b = note.showPosition ? note.event : -1;
  // With offdelay the whole delay runs again from the release. Otherwise only what is left of it
  // counts: a note delayed by 200 ms and released after 50 ms waits 150 ms, and one released after
  // 300 ms stops at once.
  int delay = offdelay ? note.delay : std::max(0, platform::msUntil(platform::nowMs(), note.dueTime));
  sendNoteOff(note.pitch, velocity, note.channel, delay, a, b);
}

bool PendingNoteTable::release(int pitchCode, int value, int channel, int untilPosition, int untilOrder, bool offoff,
                               bool offdelay) {
  // Engine thread or GUI thread inside the engine lock: one taker at a time.
  static Taken taken;
  taken.count = 0;
  takeMatching(pitchCode, channel, untilPosition, untilOrder, offoff, taken);
  for (int i = 0; i < taken.count; ++i) stop(taken.notes[i], value, offdelay);
  return taken.count > 0;
}

// Forgets the entries without sending any note-off.
void PendingNoteTable::reset() {
  std::lock_guard lock(mutex_);
  for (PendingNote& note : slots_) note.sourcePitchCode = PendingNote::kFree;
  cursor_ = highWater_ = 0;
}

int PendingNoteTable::used() {
  std::lock_guard lock(mutex_);
  int count = 0;
  // Freed slots can lie below highWater_, so the entries have to be counted one by one.
  for (int i = 0; i < highWater_; ++i) count += slots_[i].sourcePitchCode != PendingNote::kFree;
  return count;
}

void registerPendingNote(int sourcePitchCode, int sourceChannel, int pitch, int velocityFactor, int channel, int delay,
                         int position, int order, int event, bool showPosition) {
  // The 0 stands for dueTime, which registerNote computes when it stores the entry.
  pendingNoteTable.registerNote(PendingNote{sourcePitchCode, sourceChannel, pitch, velocityFactor, channel, delay, 0,
                                            position, order, event, showPosition});
}

bool releasePendingNotes(int, int pitchCode, int value, int channel, int untilPosition, int untilOrder) {
  // Without a user document both release options count as off.
  const TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  return pendingNoteTable.release(pitchCode, value, channel, untilPosition, untilOrder, user && user->offoff,
                                  user && user->offdelay);
}

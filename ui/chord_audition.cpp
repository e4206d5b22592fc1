/*
 * Blocks the calling thread for the whole audition: the chord starts with its full listenote
 * count, and the stop and the release follow only after the sleep.
 */
#include "ui/chord_audition.h"

#include <wx/utils.h>

#include <mutex>

#include "engine/engine_locks.h"
#include "engine/interpreter/chord_playing.h"
#include "engine/interpreter/pending_notes.h"

void auditionChord(ChordRecord& chord, int ms) {
  {
    std::lock_guard lock(engineMutex);
    playChord(&chord, chord.listenote.count(), 64, 64, 0, 1, 0, 0, -1, -1);
  }
  // The record stays: only this thread replaces documents.
  wxMilliSleep(ms);
  std::lock_guard lock(engineMutex);
  stopChord(&chord);
  releasePendingNotes(0, 64, 0, 0, 0, 0);
}

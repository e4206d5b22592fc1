#pragma once
// Events are about 2 kB each and lie apart in memory, and a compile that
// works on each in turn waited for memory at every one. Reading the parts
// it needs of a run of events first, in a loop with nothing else to wait
// for, lets the processor fetch them all at once; the run then compiles
// from the cache.
//
// Any thread; never blocks.

#include "engine/records/partition.h"

// The lines of an event that its compile reads and writes, and of its
// notes, read once each.
inline void touchCompiledEvent(const ScoreEvent* event) {
  if (!event) return;
  const ChordRecord& chord = event->chord;
  const void* parts[] = {&chord.listenote,
                         &chord.tuning,
                         &chord.tuning.listechantuning.isPreset,
                         &chord.tuning.tempo,
                         &chord.tuning.tempo.beatLength,
                         &chord.params,
                         &chord.ownerCode,
                         &event->start,
                         &event->params,
                         &event->nrSysteme,
                         &event->nrIndex};
  for (const void* part : parts) static_cast<void>(*static_cast<const volatile char*>(part));
}

inline void touchEventNotes(const ScoreEvent* event) {
  if (!event) return;
  for (const NoteRecord* note : event->chord.listenote) {
    static_cast<void>(*reinterpret_cast<const volatile char*>(note));
    static_cast<void>(*reinterpret_cast<const volatile char*>(&note->curveSource));
  }
}

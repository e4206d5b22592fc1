#pragma once
// Events are some hundred bytes each and lie apart in memory, far past the
// cache for a full score, and a compile that works on each in turn waited
// for memory at every one. The compile reads the first events of a system
// before it starts, then asks for the lines of the events a few places
// ahead of the one it compiles, so that they come while it works.
//
// Any thread; never blocks.

#include "engine/records/partition.h"

// How far ahead of the compile an event's lines are asked for, and its
// notes' lines, whose addresses are read from the event once its own
// lines had time to come.
constexpr int kEventsAhead = 24;
constexpr int kNotesAhead = 12;

// Calls `use` with each part of an event that its compile reads and writes.
template <typename Use>
void forEachCompiledPart(const ScoreEvent& event, Use&& use) {
  const ChordRecord& chord = event.chord;
  for (const void* part : {static_cast<const void*>(&chord.listenote),
                           static_cast<const void*>(&chord.tuning.listechantuning.isPreset),
                           static_cast<const void*>(&chord.tuning.tempo),
                           static_cast<const void*>(&chord.tuning.tempo.beatLength),
                           static_cast<const void*>(&chord.params), static_cast<const void*>(&chord.ownerCode),
                           static_cast<const void*>(&event.start), static_cast<const void*>(&event.params),
                           static_cast<const void*>(&event.nrSysteme), static_cast<const void*>(&event.nrIndex)})
    use(part);
}

template <typename Use>
void forEachNotePart(const ScoreEvent& event, Use&& use) {
  for (const NoteRecord* note : event.chord.listenote) {
    use(static_cast<const void*>(note));
    use(static_cast<const void*>(&note->curveSource));
  }
}

inline void readPart(const void* part) { static_cast<void>(*static_cast<const volatile char*>(part)); }
inline void prefetchPart(const void* part) { __builtin_prefetch(part, 1); }

// The first events of a system, read before its compile starts.
inline void touchFirstEvents(const ScoreEventList& events) {
  for (int k = 0; k < kEventsAhead; ++k)
    if (const ScoreEvent* event = events.at(k)) forEachCompiledPart(*event, readPart);
  for (int k = 0; k < kNotesAhead; ++k)
    if (const ScoreEvent* event = events.at(k)) forEachNotePart(*event, readPart);
}

// Asked for while the event at `index` compiles.
inline void prefetchEventsAhead(const ScoreEventList& events, int index) {
  if (const ScoreEvent* event = events.at(index + kEventsAhead)) forEachCompiledPart(*event, prefetchPart);
  if (const ScoreEvent* event = events.at(index + kNotesAhead)) forEachNotePart(*event, prefetchPart);
}

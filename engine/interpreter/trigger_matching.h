#pragma once
// Whether a press fires a selecteur: its own note and its trigger chords
// compared with the event's key and the input keys held.

#include "engine/interpreter/dispatch_context.h"
#include "engine/records/selecteur.h"

// 2 the note is the event's key; 1 the note's key is held; -1 neither, or
// no note.
int matchTriggerStep(const NoteRecord& note, int pitch, int channel, bool& triggerMatched);
// 2 the event lies in the range of the two notes; 1 a key of the range is
// held; -1 neither.
int matchTriggerRange(const NoteRecord& low, const NoteRecord& high, int pitch, int channel, bool& triggerMatched);
// -1 no match, else a value that depends on the chord's modeselecteur: the
// note count (all keys), the event's offset from the first note (key range)
// or the index of the note pressed (any one key).
int matchTriggerSequence(const ChordRecord& chord, int pitch, int channel, bool& triggerMatched);
// 1 the selecteur's note is the event; 0 it is not; -1 no selecteur, not
// actif, or no note.
int matchSimpleTrigger(const Selecteur* selecteur, int& index, int pitch, int channel, bool& triggerMatched,
                       bool& passToDirectPlay);
// -2 no trigger chords; -1 no selecteur, not actif or no chord matched;
// else the match value of the first chord that matched (its index in
// `index`).
int matchTriggerList(const Selecteur* selecteur, int& index, int pitch, int channel, bool& triggerMatched,
                     bool& passToDirectPlay);
// The number of keys that make up the match; 0 no match.
int matchTrigger(const Selecteur* selecteur, int& index, int pitch, int channel, bool& triggerMatched,
                 bool& passToDirectPlay);

// matchTrigger for an event on its way through the recognisers (its
// out-flags updated).
int firesOn(const Selecteur& selecteur, DispatchContext& event);

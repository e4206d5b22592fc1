#pragma once
// A chord played for a while from the GUI thread, then stopped with what
// its play left held.

#include "engine/records/note_chord.h"

// Holds engineMutex around the play and the stop, never across the wait,
// so that MIDI input goes on while the chord sounds.
void auditionChord(ChordRecord& chord, int ms);

#pragma once
// A chord played note by note in answer to one gesture: velocity shaping,
// timing from the current tempo, and each note's length rule.

#include "engine/records/partition.h"

// keys: the input keys behind the gesture; keyOffset is added to every
// pitch; hold is an extra length in ticks; a and b the score position the
// first note carries (-1 outside the score).
void playChord(ChordRecord* chord, int noteCount, int triggerPitch, int triggerVelocity, int triggerChannel, int keys,
               int keyOffset, int hold, int a, int b);
void playChordNote(NoteRecord& note, int triggerPitch, int triggerVelocity, int triggerChannel, int keys, int noteCount,
                   int keyOffset, bool zeroRandom, int hold, int a, int b, bool isFirst);
// False for a trigger whose release never comes: a programme change, or
// the velocity-0 entries of a reset or of All Note Off.
bool triggerHasRelease(int triggerPitch, int triggerVelocity);
void stopChord(ChordRecord* chord);
// Releases a note its chord holds (negative end, or a trigger that has no
// release) and clears its key mark.
void stopChordNote(NoteRecord& note);

// The player's tempo measured from the score events played: re-anchors on
// each tempo-reference event and returns the milliseconds to `next` in the
// same system (0 in another, at most 750).
int measureScoreTempo(const ScoreEvent& event, const ScoreEvent* next);
// The voice played last, else the first active voice, else -1.
int currentScoreVoice();

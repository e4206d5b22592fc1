#pragma once
// Every MIDI message the engine plays goes out here: to one or all twelve
// output ports, at once or through the delayed-send table, with a count of
// the notes sounding so that a note-off goes out only for its last holder.

#include "engine/midi/midi_msg.h"

// Any thread. A negative delay sends at once, even on a delayed port. `a`
// and `b` are the score order and event the window shows, or -1. A message
// with a data byte above 127 or no status is refused, but for a note-off's
// velocity, which is taken as 127.
bool sendMidiOut(MidiMsg msg, int delayMs, int port, int a, int b);
inline bool sendMidi(MidiMsg msg, int delayMs, int port) { return sendMidiOut(msg, delayMs, port, -1, -1); }

bool portAvailable(int port);
// The port's own sender (output processors included), at once. What leaves
// clears the once-flags of the resets it undoes.
void sendToPort(MidiMsg msg, int port);

// One less holder of the note message's pitch and channel, once its legato
// delay is over; never below 0.
void releaseHeldNoteCount(MidiMsg msg);
// A holder of the note gives it up without a note-off: a source struck its
// key again, and its one note-off must end both.
void releaseNoteHolder(MidiMsg msg);
// Cancels the waiting notes of a key released before they sounded.
void dropPendingNote(int channel, int pitch);

// Clock thread: the MIDI clock, then every delayed message now due, in due
// order.
void processTimerTick();

#pragma once
// Output port 6: notes re-pitch the live audio inputs relative to a
// reference note, and set their level and pan.

#include "engine/midi/midi_msg.h"

// Any thread. The port's sender: the output processors, then the inputs.
// Returns what reached them, 0 when the processors cancelled it or the
// instrument is closed.
MidiMsg sendToAudioInstrument(MidiMsg msg);
// Any thread: every input back to its own pitch, no current note, no bend.
void resetAudioInstrument();

// Inside the engine lock: the inputs' records are ready, or about to go.
void openAudioInstrument();
void closeAudioInstrument();

#pragma once
// The events of a background MIDI file sent on to every output port but
// the synthesiser, which plays the file itself. They leave the render
// thread through a ring to a thread of their own, since the send path
// takes the processors' mutex, which every engine lock holds. The notes a
// stopped or replaced file left sounding are ended on the ports.

#include "platform/sound/midi_file_player.h"

// Any thread: an id for a new file, never 0.
unsigned newForwardedFileId();
// Render thread, never blocks: a player's event sink; `context` holds its
// file's id.
void onSynthMidiEvent(void* context, const platform::sound::MidiFileEvent& event);
// Inside the engine lock: the events of file `id` go out from now on, their
// notes shifted by `transposition`.
void forwardMidiFile(unsigned id, int transposition);
// Any thread, never blocks: no file's events go out any more.
void stopForwardingMidiFile();
// At exit, outside every engine lock: ends the forwarding thread.
void stopMidiFileForwarding();

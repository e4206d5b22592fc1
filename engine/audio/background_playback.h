#pragma once
// What a tuning plays in the background through the output mixer: an audio
// file, a tracker module or a MIDI file. A MIDI file sounds on a
// synthesiser of its own with the port's font and may also be forwarded to
// the other output ports, transposed, so that external and plug-in
// instruments follow it.

#include <string>

// Inside the engine lock (engine thread or GUI thread). A start replaces
// the stream of its kind. `tempoMs`: milliseconds per quarter note, or -1
// for the file's own.
bool playAudioFile(const std::string& file, int volume);
bool playModuleFile(const std::string& file, int volume, int tempoMs);
bool playMidiFileThroughSynth(const std::string& file, int volume, bool forward, int tempoMs, int transposition);

// Any thread, never blocks: the three players fall silent and forward
// nothing more; their streams are freed by the next start or the close.
void stopBackgroundPlayers();
// Inside the engine lock: frees the three streams.
void freeBackgroundStreams();

// At exit, outside every engine lock: ends the forwarding thread.
void stopMidiFileForwarding();

#pragma once
// What a tuning plays in the background through the output mixer: an audio
// file, a tracker module or a MIDI file. A MIDI file sounds on a
// synthesiser of its own with the port's font and may also be forwarded to
// the other output ports, transposed, so that external and plug-in
// instruments follow it.
//
// A start only asks: a thread of its own reads the file (and loads the
// font) and hands the stream to the mixer once it is ready, so the engine
// never waits for a disk or a font while it holds its mutex.

#include <memory>
#include <string>

#include "platform/sound/audio_file_source.h"
#include "platform/sound/midi_file_player.h"
#include "platform/sound/module_source.h"

// Inside the engine lock (engine thread or GUI thread); never reads the
// file. False when the start is refused at once: no audio output, or for a
// MIDI file the synthesiser port closed. What fails once the file is read
// goes to the log. A start replaces the stream of its kind: a MIDI file's
// at once, the others' when the new one is ready. `tempoMs`: milliseconds
// per quarter note, or -1 for the file's own.
bool playAudioFile(const std::string& file, int volume);
bool playModuleFile(const std::string& file, int volume, int tempoMs);
bool playMidiFileThroughSynth(const std::string& file, int volume, bool forward, int tempoMs, int transposition);

// Outside every engine lock: returns once each start asked for so far
// plays or has failed.
void waitForBackgroundStarts();

// Any thread, never blocks: the three players fall silent and forward
// nothing more, and no start asked for before plays; their streams are
// freed by the next start or the close.
void stopBackgroundPlayers();
// Inside the engine lock, or once the engine threads have ended: frees the
// three streams and drops the starts not yet handed over. Never waits for a
// file to be read.
void freeBackgroundStreams();

// At exit, outside every engine lock: ends the reading and the forwarding
// threads.
void stopBackgroundPlaybackThreads();

// How the files are opened off the engine thread (a MIDI file's opening
// loads the font too); tests wrap them to see where files are read.
struct BackgroundFileOpeners {
  std::unique_ptr<platform::sound::AudioFileSource> (*audioFile)(
      const std::string& path, double outputRate, platform::Problem& error) = platform::sound::AudioFileSource::open;
  std::unique_ptr<platform::sound::ModuleSource> (*module)(
      const std::string& path, double sampleRate, platform::Problem& error) = platform::sound::ModuleSource::open;
  std::unique_ptr<platform::sound::MidiFilePlayer> (*midiFile)(const std::string& path, const std::string& soundfont,
                                                               double sampleRate, platform::Problem& error) =
      platform::sound::MidiFilePlayer::open;
};
// Set before a start is asked for; the reading thread reads it unlocked.
BackgroundFileOpeners& backgroundFileOpeners();

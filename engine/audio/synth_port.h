#pragma once
// Output port 5: a SoundFont synthesiser mixed into the audio output. Each
// channel c has a shadow channel c + 16 that sounds the harmonics of its
// notes at a level following the damper pedal, and the port holds notes
// under the sostenuto pedal itself.

#include <string>

#include "engine/midi/midi_msg.h"
#include "platform/sound/soundfont_synth.h"

constexpr int kSynthChannels = 32;
constexpr int kHarmonicsChannelOffset = 16;

// GUI thread inside the engine lock, after the audio output opened.
bool openSynthPort(const std::string& soundfontFile, int latencyMs, int harmonicsLevel, int harmonicsBankOffset,
                   int volume);
// Makes `file` the font of the port and of the MIDI files played later.
bool loadSoundfont(const std::string& file);
// Inside the engine lock; harmless when closed.
void closeSynthPort();
// Clears the port's tables, as a start of the MIDI layer does.
void resetSynthPort();

// Any thread.
bool synthOpen();
// The port's sender: the output processors, then the synthesiser. Returns
// what reached it, 0 when the processors cancelled it or the port is closed.
MidiMsg sendToSynthPort(MidiMsg msg);
// Any thread: one message translated into synthesiser calls, without the
// processors.
void sendToSynth(MidiMsg msg);
// Any thread: RPN fine tuning `value` (0-16383) on all 32 channels.
void sendSynthFineTuning(int value);
void sendSynthPitchBendRange(int channel, int semitones);
// Any thread: forgets the notes the sostenuto pedal holds, without
// releasing them (all notes off has just stopped them).
void clearSynthSostenuto();

int soundfontPresetCount();
// The font loaded last, for the synthesisers made after it.
std::string currentSoundfontFile();
// The port's synthesiser, null while closed; for what reads its state.
const platform::sound::SoundfontSynth* synthStream();

#pragma once
// The calls of the engine into steps built on it: the interpreter, the
// processors, the audio ports and the score at run time. Each entry may be left null, which does nothing; tests install
// recording doubles.

#include <string>

#include "engine/midi/midi_in_ring.h"

void dispatchPerformanceEvent(const EngineEvent& event);
void resetEngineAfterReload();
void recompileScore(int argument);
void resyncScoreVoices();
bool audioPortAvailable(int port);
MidiMsg sendToAudioPort(MidiMsg msg, int port);
void stopAudioNotes();
bool playMidiFileThroughSynth(const std::string& file, int volume, bool forward, int tempoMs, int transposition);
bool playModuleFile(const std::string& file, int volume, int tempoMs);
bool playAudioFile(const std::string& file, int volume);
bool loadPortPresetFile(const std::string& file, int port);

struct EngineSteps {
  // The interpreter; tests put a recording double in its place.
  void (*dispatchPerformanceEvent)(const EngineEvent& event) = ::dispatchPerformanceEvent;
  // Output ports 5-11: the synthesiser, the audio instrument and the
  // plug-in instruments (null: never available). The sender returns what
  // reached the port, 0 when nothing did.
  bool (*audioPortAvailable)(int port) = ::audioPortAvailable;
  MidiMsg (*sendToAudioPort)(MidiMsg msg, int port) = ::sendToAudioPort;
  // What all-notes-off also stops: background players, the audio
  // instrument's notes, the synthesiser's sostenuto.
  void (*stopAudioNotes)() = ::stopAudioNotes;
  // Background playback that a tuning asks for, and a programme's settings
  // file for an output port.
  bool (*playMidiFileThroughSynth)(const std::string& file, int volume, bool forwardMidi, int tempoMs,
                                   int transpose) = ::playMidiFileThroughSynth;
  bool (*playModuleFile)(const std::string& file, int volume, int tempoMs) = ::playModuleFile;
  bool (*playAudioFile)(const std::string& file, int volume) = ::playAudioFile;
  bool (*loadPortPresetFile)(const std::string& file, int port) = ::loadPortPresetFile;
  void (*recompileScore)(int argument) = ::recompileScore;
  void (*resetEngineAfterReload)() = ::resetEngineAfterReload;
  void (*resyncScoreVoices)() = ::resyncScoreVoices;
};

// Install before the worker threads start; they read the table unlocked.
EngineSteps& engineSteps();

#pragma once
// The calls of the engine into steps built on it: the interpreter, the
// processors, the audio ports and the score at run time. Each entry may be left null, which does nothing; tests install
// recording doubles.

#include "engine/midi/midi_in_ring.h"

struct EngineSteps {
  void (*dispatchPerformanceEvent)(const EngineEvent& event) = nullptr;
  // The output processors of a MIDI-out port (null: the message unchanged).
  MidiMsg (*applyOutputProcessors)(MidiMsg msg, int port) = nullptr;
  // Output ports 5-11: the synthesiser, the audio instrument and the
  // plug-in instruments (null: never available).
  bool (*audioPortAvailable)(int port) = nullptr;
  void (*sendToAudioPort)(MidiMsg msg, int port) = nullptr;
  // What all-notes-off also stops: background players, the audio
  // instrument's notes, the synthesiser's sostenuto.
  void (*stopAudioNotes)() = nullptr;
  void (*recompileScore)(int argument) = nullptr;
  void (*resetEngineAfterReload)() = nullptr;
  void (*resyncScoreVoices)() = nullptr;
};

// Install before the worker threads start; they read the table unlocked.
EngineSteps& engineSteps();

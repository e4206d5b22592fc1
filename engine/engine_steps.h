#pragma once
// The calls of the engine into steps built on it: the interpreter, the
// processors, the audio ports and the score at run time. Each entry may be left null, which does nothing; tests install
// recording doubles.

#include "engine/midi/midi_in_ring.h"

void dispatchPerformanceEvent(const EngineEvent& event);

struct EngineSteps {
  // The interpreter; tests put a recording double in its place.
  void (*dispatchPerformanceEvent)(const EngineEvent& event) = ::dispatchPerformanceEvent;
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

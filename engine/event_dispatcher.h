#pragma once
// The interpreter's entry: each input event is offered to the recognisers
// in a fixed order, and what none consumed (or what a consumer lets
// through) is played directly.

#include "engine/midi/midi_in_ring.h"
#include "engine/records/selecteur.h"

// One event on its way through the recognisers.
struct DispatchContext {
  int kind;  // EngineEvent::release or press
  PitchCode pitchCode;
  int value;
  int channel;
  bool triggerMatched = false;    // a trigger note of some selector matched
  bool passToDirectPlay = false;  // a consuming selector lets the key sound too
};

// The recognisers of the score and the translator, built by later steps; a
// null entry consumes nothing.
struct Recognisers {
  bool (*handleScoreTriggers)(DispatchContext& event) = nullptr;
  bool (*allNoteOff)(DispatchContext& event) = nullptr;
  bool (*playScoreVoice)(DispatchContext& event) = nullptr;
  bool (*selectStyle)(DispatchContext& event) = nullptr;
  bool (*selectCell)(DispatchContext& event) = nullptr;
  bool (*selectCellSequence)(DispatchContext& event) = nullptr;
  bool (*selectCellMapping)(DispatchContext& event) = nullptr;
  bool (*selectUserMapping)(DispatchContext& event) = nullptr;
  bool (*selectUserSequence)(DispatchContext& event) = nullptr;
  bool (*selectStyleMapping)(DispatchContext& event) = nullptr;
  bool (*selectStyleSequence)(DispatchContext& event) = nullptr;
};
Recognisers& recognisers();

// Engine thread only, under engineMutex.
void dispatchPerformanceEvent(const EngineEvent& event);

bool handleTranspositionTriggers(DispatchContext& event);
bool tapTempo(DispatchContext& event);
void playDirect(DispatchContext& event);
void setTransposition(int halfTones, bool notify);

// The combined trigger test of a selecteur against the event (its out-flags
// updated): above 0 when it fires.
int firesOn(const Selecteur& selecteur, DispatchContext& event);

// The tempo a tap gives for `interval` ms since the previous tap within the
// beat bounds [min, max] ms; 0 when it gives none.
int tempoFromTap(int interval, int min, int max, bool simpleMeter);

#pragma once
// The interpreter's entry: each input event is offered to the recognisers
// in a fixed order, and what none consumed (or what a consumer lets
// through) is played directly.

#include "engine/interpreter/dispatch_context.h"
#include "engine/interpreter/engine_reset.h"
#include "engine/interpreter/selectors.h"
#include "engine/midi/midi_in_ring.h"
#include "engine/score/score_commands.h"
#include "engine/score/score_play.h"

// The recognisers the dispatcher offers a press to, in its order; a null
// entry consumes nothing. Tests put doubles in place of any entry.
struct Recognisers {
  bool (*handleScoreTriggers)(DispatchContext& event) = ::handleScoreTriggers;
  bool (*allNoteOff)(DispatchContext& event) = ::allNoteOff;
  bool (*playScoreVoice)(DispatchContext& event) = ::playScoreVoice;
  bool (*selectStyle)(DispatchContext& event) = ::selectStyle;
  bool (*selectCell)(DispatchContext& event) = ::selectCell;
  bool (*selectCellSequence)(DispatchContext& event) = ::selectCellSequence;
  bool (*selectCellMapping)(DispatchContext& event) = ::selectCellMapping;
  bool (*selectUserMapping)(DispatchContext& event) = ::selectUserMapping;
  bool (*selectUserSequence)(DispatchContext& event) = ::selectUserSequence;
  bool (*selectStyleMapping)(DispatchContext& event) = ::selectStyleMapping;
  bool (*selectStyleSequence)(DispatchContext& event) = ::selectStyleSequence;
};
Recognisers& recognisers();

// Engine thread only, under engineMutex.
void dispatchPerformanceEvent(const EngineEvent& event);

bool handleTranspositionTriggers(DispatchContext& event);
bool tapTempo(DispatchContext& event);
void playDirect(DispatchContext& event);
void setTransposition(int halfTones, bool notify);

// The tempo a tap gives for `interval` ms since the previous tap within the
// beat bounds [min, max] ms; 0 when it gives none.
int tempoFromTap(int interval, int min, int max, bool simpleMeter);

#pragma once
// The commands that move the score's voices: start, end, next and previous
// measure, system and event, the realignment of every voice on the one
// played last, and a move to a clicked position. The player reaches them
// through the nine score-move triggers of the user document and through
// the score window.
//
// Each moves the active voices only, onto a group the voice may play, and
// ends with every score note released, all notes off and the positions
// shown again. The engine thread under engineMutex, or the GUI thread
// inside the engine lock pair.

#include <cstdint>

#include "engine/interpreter/dispatch_context.h"
#include "engine/score/score_position.h"

// Recogniser: true when a score-move trigger fired (its command has run).
bool handleScoreTriggers(DispatchContext& event);

// Clamps every voice into the score, remembers and shows the active ones,
// and silences the score unless told to keep its notes.
void refreshScorePositions(bool releaseNotes = true);

void scoreGoToStart();
void scoreGoToEnd();
void scoreNextMeasure();
void scorePreviousMeasure();
void scoreNextSystem();
void scorePreviousSystem();
void scoreNextEvent();
void scorePreviousEvent();
// Every voice onto the position of the voice played last. A position that
// names no event resets the engine, which returns the voices to the start.
// Also ends every release of the engine lock pair without a reload.
void resyncScoreVoices();
// Every voice onto the position (a click in the score window).
void moveScoreVoicesTo(int orderIndex, int eventIndex);

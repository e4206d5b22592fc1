#pragma once
// The score played per voice: a key that fires a voice's selecteur plays
// the voice's next group of simultaneous events and leaves the voice
// waiting at the following group. The player gives the rhythm and the
// loudness, the score the pitches.
//
// Everything here runs with engineMutex held: on the engine thread for
// each event, or on the GUI thread inside the engine lock pair. A voice's
// position is written under scoreMutex too, so that the score window, which
// reads it holding only that, never sees half of a move.

#include <array>

#include "engine/interpreter/dispatch_context.h"
#include "engine/score/score_position.h"
#include "platform/clock/clock.h"

struct ScoreVoicePlay {
  platform::TimeMs lastPlayTime = 0;  // when the voice last stopped at a group; 0 none
  int expectedDelay = 0;              // ms to its next group, as the player's pace gives it
  ScorePosition shown;                // where the last command left it
  // The event on which the play or a command last put it.
  const ScoreEvent* placedOn = nullptr;
};

struct ScorePlayState {
  std::array<ScoreVoicePlay, 4> voices;
  // One per voice selecteur: in the alternate mode the two selecteurs of a
  // voice take turns.
  std::array<bool, 4> selecteurReady{true, true, true, true};
  // The next "start" command goes to the start of the score rather than
  // back to where the last command left the voices.
  bool goToStartToggle = false;
};
extern ScorePlayState scorePlayState;

// Recogniser: true when a voice selecteur fired (the press is consumed).
bool playScoreVoice(DispatchContext& event);
// Plays the voice when the score lets it play.
void playVoiceIfPlayMode(int voice, int pitchCode, int value, int channel, int keys);
// Plays the voice's group at its position and moves it to the next one.
void playScoreVoiceEvent(int voice, int pitchCode, int value, int channel, int keys);
// Releases the score notes that `event` ends in its play-order entry, and
// all those of earlier entries.
void releaseScoreNotesBefore(const ScoreEvent& event, int orderIndex);
// Releases every note that a score position ends.
void releaseAllScoreNotes();

// Moves one voice, under scoreMutex, and remembers where.
void placeScoreVoice(int voice, ScorePosition position);
// The score play's share of the engine reset: every voice at the start of
// the score (an active one on its first group) with nothing remembered, and the next "start" command going to
// the start of the score.
void resetScorePlay();

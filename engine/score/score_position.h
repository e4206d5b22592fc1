#pragma once
// Places in the loaded score and the walks through it: a position names a
// play-order entry and an event of the system that entry names. The last
// entry names the end-marker system, which a walk forward never enters.
// Any thread that holds the score; nothing here locks or allocates.

#include <cstdint>

#include "engine/records/partition.h"

struct ScorePosition {
  int orderIndex = 0;
  int eventIndex = 0;
};

// What getScoreEvent found out about a position; all cleared first.
struct ScoreEventFlags {
  bool scoreStart = false;
  bool scoreEnd = false;
  bool systemStart = false;
  bool systemEnd = false;
  bool outOfRange = false;
  bool beyond = false;
};

// The event at the position clamped into the score; null without a score,
// play order or events.
ScoreEvent* getScoreEvent(int& orderIndex, int& eventIndex, SystemRecord** system, ScoreEventFlags& flags);
ScoreEvent* getScoreEventShort(int orderIndex, int eventIndex);
// One event on; false once the position leaves the score. `noMoreNotes`:
// no later event of the system has a note.
bool nextScoreEvent(int& eventIndex, int& orderIndex, bool& noMoreNotes, bool& systemChanged);
bool previousScoreEvent(int& eventIndex, int& orderIndex, bool& systemChanged);

// Whether a voice may stop on the event.
bool isScoreEventPlayable(int voice, const ScoreEvent* event);
bool isScoreEventVoiceA(const ScoreEvent* event);  // for any voice
bool isScoreEventVoiceB(const ScoreEvent* event);  // shown on a staff
// The staff (0 or 1) that shows the event's track, and its place there;
// -1 when none shows it.
int scoreEventHand(const ScoreEvent* event, int& staffPosition);

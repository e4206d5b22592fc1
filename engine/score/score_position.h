#pragma once
// Places in the loaded score and the walks through it: a position names a
// play-order entry and an event of the system that entry names. The last
// entry names the end-marker system, which a walk forward never enters.
// Any thread that holds the score; nothing here locks or allocates.

#include <array>
#include <climits>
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
// The same step without looking ahead for notes: a walk that reads each
// event once.
bool stepScoreEvent(int& eventIndex, int& orderIndex, bool& systemChanged);
bool previousScoreEvent(int& eventIndex, int& orderIndex, bool& systemChanged);

// Whether a voice may stop on the event.
bool isScoreEventPlayable(int voice, const ScoreEvent* event);
// The one voice that may stop on the event (that of its track), or
// kNoVoice.
inline constexpr int kNoVoice = INT_MIN;
int playingVoice(const ScoreEvent* event);
// A group head that the voice may play.
bool isPlayableHead(int voice, const ScoreEvent* event);
using ScoreVoicePositions = std::array<ScorePosition, 4>;
// On from `at`, each of `voices` to the first group head it may play, or
// to the end of the score, in one walk for all of them; the others' targets
// stay.
void alignScoreVoices(std::array<bool, 4> voices, ScorePosition at, ScoreVoicePositions& targets);
// Events read by the walks of the score's moves and alignments: a move
// reads each event of the systems it crosses a bounded number of times,
// however far it goes. Counted for the tests and benchmarks; under
// engineMutex.
extern std::uint64_t scoreMoveEventReads;
bool isScoreEventVoiceA(const ScoreEvent* event);  // for any voice
bool isScoreEventVoiceB(const ScoreEvent* event);  // shown on a staff
// The staff (0 or 1) that shows the event's track, and its place there;
// -1 when none shows it.
int scoreEventHand(const ScoreEvent* event, int& staffPosition);

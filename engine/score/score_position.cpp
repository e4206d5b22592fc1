/*
 * Turns a pair of play-order entry and event index into a score event, and walks such pairs
 * forwards and backwards across entries. Several entries may name one system, so a position needs
 * both numbers. The walks skip entries without events, and the forward one treats arrival at the
 * last entry as the end of the score. alignScoreVoices joins the walk to the playability tests to
 * find where each voice waits. Nothing here takes a lock, and the loaded score is looked up afresh
 * on each call, so the caller must keep it in place meanwhile.
 */
#include "engine/score/score_position.h"

#include <algorithm>

#include "engine/records/utilisateur.h"
#include "engine/solution.h"

std::uint64_t scoreMoveEventReads = 0;

namespace {

TavuPartition* loadedScore() { return currentSolution ? currentSolution->score.get() : nullptr; }

// The system that a play-order entry names; null for an entry out of the
// order or naming no system.
SystemRecord* entrySystem(const TavuPartition& score, int orderIndex) {
  if (orderIndex < 0 || orderIndex >= score.order.count) return nullptr;
  return score.systems.at(score.order.system[orderIndex]);
}

// An entry that names no system counts as empty, which lets the walks pass over it.
int entryEventCount(const TavuPartition& score, int orderIndex) {
  SystemRecord* system = entrySystem(score, orderIndex);
  return system ? system->events.count() : 0;
}

// The track of an event, or -1 when it names none of the 16.
int eventTrack(const ScoreEvent& event) {
  int track = event.params.track.effective;
  return track >= 0 && track < 16 ? track : -1;
}

bool hasNotes(const ScoreEvent& event) { return event.chord.listenote.count() > 0; }

bool sounds(const ScoreEvent& event) { return hasNotes(event) && event.duration >= 1 && event.selectionne == 1; }

}  // namespace

// Clamps the caller's indices and returns the event found there, so a non-null result does not
// mean the position was valid: the flags tell. With 4 events, index 7 becomes 3 with outOfRange
// and beyond; index -1 becomes 0 with outOfRange but not beyond. Null comes back without a score,
// or for an entry without events.
ScoreEvent* getScoreEvent(int& orderIndex, int& eventIndex, SystemRecord** system, ScoreEventFlags& flags) {
  flags = {};
  if (system) *system = nullptr;
  TavuPartition* score = loadedScore();
  auto nothing = [&] {
    flags.outOfRange = flags.beyond = true;
    return nullptr;
  };
  if (!score || score->order.count <= 0) return nothing();
  if (orderIndex < 0) {
    flags.outOfRange = flags.beyond = true;
    orderIndex = 0;
    eventIndex = 0;
  } else if (orderIndex >= score->order.count) {
    flags.outOfRange = flags.beyond = true;
    orderIndex = score->order.count - 1;
    eventIndex = entryEventCount(*score, orderIndex) - 1;
  }
  SystemRecord* found = entrySystem(*score, orderIndex);
  int count = found ? found->events.count() : 0;
  if (count == 0) return nothing();
  if (system) *system = found;
  if (eventIndex < 0) {
    flags.outOfRange = flags.systemStart = true;
    eventIndex = 0;
  } else if (eventIndex >= count) {
    flags.outOfRange = flags.beyond = true;
    eventIndex = count - 1;
  }
  flags.systemStart = flags.systemStart || eventIndex == 0;
  flags.systemEnd = eventIndex == count - 1;
  flags.scoreStart = flags.systemStart && orderIndex == 0;
  flags.scoreEnd = flags.systemEnd && orderIndex == score->order.count - 1;
  return found->events.at(eventIndex);
}

// Works on copies of the indices, so the caller's position is never clamped.
ScoreEvent* getScoreEventShort(int orderIndex, int eventIndex) {
  ScoreEventFlags flags;
  return getScoreEvent(orderIndex, eventIndex, nullptr, flags);
}

bool stepScoreEvent(int& eventIndex, int& orderIndex, bool& systemChanged) {
  systemChanged = false;
  TavuPartition* score = loadedScore();
  int count = score ? score->order.count : 0;
  if (!score || orderIndex >= count) {
    orderIndex = count;
    eventIndex = 0;
    systemChanged = true;
    return false;
  }
  if (orderIndex < 0) {
    orderIndex = 0;
    eventIndex = 0;
  }
  int events = entryEventCount(*score, orderIndex);
  // Clamped first, then advanced: with 4 events, 9 becomes 3 and then 4, which leaves the entry.
  // An empty entry yields 0 and is left as well.
  eventIndex = (eventIndex < 0 ? 0 : eventIndex >= events ? events - 1 : eventIndex) + 1;
  while (eventIndex >= entryEventCount(*score, orderIndex)) {
    systemChanged = true;
    ++orderIndex;
    // Reaching the last entry ends the walk on its event 0: of 3 entries, the step off the end of
    // entry 1 gives (2, 0) and false. playScoreVoiceEvent parks a finished voice at the same
    // place.
    if (orderIndex >= count - 1) {
      orderIndex = count - 1;
      eventIndex = 0;
      return false;
    }
    eventIndex = 0;
  }
  return true;
}

bool nextScoreEvent(int& eventIndex, int& orderIndex, bool& noMoreNotes, bool& systemChanged) {
  noMoreNotes = false;
  if (!stepScoreEvent(eventIndex, orderIndex, systemChanged)) return false;
  // Not null: a successful step has landed on an event of this system.
  SystemRecord* system = entrySystem(*loadedScore(), orderIndex);
  noMoreNotes = true;
  for (int i = eventIndex + 1; i < system->events.count() && noMoreNotes; ++i)
    if (hasNotes(*system->events.at(i))) noMoreNotes = false;
  return true;
}

bool previousScoreEvent(int& eventIndex, int& orderIndex, bool& systemChanged) {
  systemChanged = false;
  ScoreEventFlags flags;
  int order = orderIndex, event = eventIndex;
  TavuPartition* score = loadedScore();
  // Checked on copies, because getScoreEvent would clamp a bad position into a valid one; here it
  // goes to the start of the score instead.
  if (!getScoreEvent(order, event, nullptr, flags) || flags.outOfRange || flags.beyond) {
    orderIndex = eventIndex = 0;
    systemChanged = true;
    return false;
  }
  --eventIndex;
  while (eventIndex < 0) {
    systemChanged = true;
    if (orderIndex == 0) {
      orderIndex = eventIndex = 0;
      return false;
    }
    --orderIndex;
    // An empty entry gives -1, which keeps the loop going back.
    eventIndex = entryEventCount(*score, orderIndex) - 1;
  }
  return true;
}

int playingVoice(const ScoreEvent* event) {
  TavuPartition* score = loadedScore();
  if (!event || !score || !currentSolution->user) return kNoVoice;
  int track = eventTrack(*event);
  bool played = track >= 0 && sounds(*event) && currentSolution->user->trackVolume[track] >= 2;
  return played ? score->voice[track] : kNoVoice;
}

bool isScoreEventPlayable(int voice, const ScoreEvent* event) {
  // Without the first test, asking for kNoVoice would match every event that no voice plays.
  return voice != kNoVoice && playingVoice(event) == voice;
}

bool isPlayableHead(int voice, const ScoreEvent* event) {
  return event && event->premierNrIndex == 1 && isScoreEventPlayable(voice, event);
}

// `voices` is a copy used as the list of voices still searched for; each is struck off at its
// first playable head from `at` on. Voices not asked for keep their targets.
void alignScoreVoices(std::array<bool, 4> voices, ScorePosition at, ScoreVoicePositions& targets) {
  ScoreEventFlags flags;
  const ScoreEvent* event = getScoreEvent(at.orderIndex, at.eventIndex, nullptr, flags);
  auto waiting = [&] { return std::find(voices.begin(), voices.end(), true) != voices.end(); };
  while (event) {
    ++scoreMoveEventReads;
    for (int voice = 0; voice < 4; ++voice) {
      if (voices[voice] && isPlayableHead(voice, event)) {
        targets[voice] = at;
        voices[voice] = false;
      }
    }
    bool systemChanged = false;
    if (!waiting() || !stepScoreEvent(at.eventIndex, at.orderIndex, systemChanged)) break;
    event = getScoreEventShort(at.orderIndex, at.eventIndex);
  }
  // Voices with no group left wait where the walk stopped, which after a full walk is event 0 of
  // the last entry.
  for (int voice = 0; voice < 4; ++voice)
    if (voices[voice]) targets[voice] = at;
}

bool isScoreEventVoiceA(const ScoreEvent* event) {
  int voice = playingVoice(event);
  return voice >= 0 && voice < 4;
}

// Goes by the track's display place, not its voice or volume, so an event of a muted track still
// counts.
bool isScoreEventVoiceB(const ScoreEvent* event) {
  TavuPartition* score = loadedScore();
  if (!event || !score) return false;
  int track = eventTrack(*event);
  return track >= 0 && score->display[track] >= 0 && score->display[track] <= 5 && sounds(*event);
}

int scoreEventHand(const ScoreEvent* event, int& staffPosition) {
  TavuPartition* score = loadedScore();
  int track = event ? eventTrack(*event) : -1;
  if (!score || track < 0 || score->display[track] < 0) return -1;
  int display = score->display[track];
  // Places 0-2 are on staff 0 and 3-5 on staff 1: display 4 gives staff 1, position 1. With
  // voicegraphical at 1 the result is 0 for either staff, while staffPosition stays the same.
  int staff = display >= 3 ? 1 : 0;
  staffPosition = display - 3 * staff;
  bool graphical = currentSolution->user && currentSolution->user->voicegraphical == 1;
  return graphical ? 0 : staff;
}

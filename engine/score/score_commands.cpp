#include "engine/score/score_commands.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

#include "engine/interpreter/chord_playing.h"
#include "engine/interpreter/engine_reset.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/interpreter/trigger_matching.h"
#include "engine/midi/channel_messages.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/score/score_play.h"
#include "engine/solution.h"

namespace {

using Positions = ScoreVoicePositions;

TavuPartition* loadedScore() { return currentSolution ? currentSolution->score.get() : nullptr; }

bool operator==(ScorePosition a, ScorePosition b) {
  return a.orderIndex == b.orderIndex && a.eventIndex == b.eventIndex;
}

ScorePosition positionOf(const TavuPartition& score, int voice) {
  return {score.voiceOrder[voice], score.voiceEvent[voice]};
}

// Reads an event for a walk of the commands, counted.
const ScoreEvent* walkedEvent(const ScoreEvent* event) {
  ++scoreMoveEventReads;
  return event;
}

// Each active voice from where `start` puts it, aligned, in one walk for
// the voices that start together; the others stay.
template <typename Start>
Positions alignedFrom(const TavuPartition& score, Start start) {
  Positions targets;
  std::array<bool, 4> done{};
  for (int voice = 0; voice < 4; ++voice) {
    targets[voice] = positionOf(score, voice);
    done[voice] = !score.voiceActive[voice];
  }
  for (int voice = 0; voice < 4; ++voice) {
    if (done[voice]) continue;
    const ScorePosition at = start(voice);
    std::array<bool, 4> together{};
    for (int other = voice; other < 4; ++other) together[other] = !done[other] && start(other) == at;
    for (int other = voice; other < 4; ++other) done[other] = done[other] || together[other];
    alignScoreVoices(together, at, targets);
  }
  return targets;
}
Positions alignedAt(const TavuPartition& score, ScorePosition at) {
  return alignedFrom(score, [at](int) { return at; });
}

bool anyMoves(const TavuPartition& score, const Positions& targets) {
  for (int voice = 0; voice < 4; ++voice)
    if (score.voiceActive[voice] && !(targets[voice] == positionOf(score, voice))) return true;
  return false;
}

void place(const TavuPartition& score, const Positions& targets) {
  for (int voice = 0; voice < 4; ++voice)
    if (score.voiceActive[voice]) placeScoreVoice(voice, targets[voice]);
}

// The first event of an entry's system that `reached` accepts, else the
// system's last event.
template <typename Reached>
ScorePosition firstInSystem(int orderIndex, Reached reached) {
  ScorePosition at{orderIndex, 0};
  SystemRecord* system = nullptr;
  ScoreEventFlags flags;
  const ScoreEvent* event = walkedEvent(getScoreEvent(at.orderIndex, at.eventIndex, &system, flags));
  while (event && !reached(*event) && at.eventIndex + 1 < system->events.count())
    event = walkedEvent(system->events.at(++at.eventIndex));
  return at;
}

Positions measureTargets(const TavuPartition& score, int orderIndex, int measure) {
  ScorePosition start = firstInSystem(orderIndex, [measure](const ScoreEvent& e) { return e.nrMesure >= measure; });
  return alignedAt(score, start);
}

int measuresOf(int orderIndex) {
  int eventIndex = 0;
  SystemRecord* system = nullptr;
  ScoreEventFlags flags;
  getScoreEvent(orderIndex, eventIndex, &system, flags);
  return system ? system->nbMesure : 0;
}

// The last measure in lo..top of an entry's system whose measure move
// leaves an active voice on a group head of that very measure, in one pass
// over the system; none when no measure does. That move starts at the
// first event that reaches the measure, so the voice stops at a head of the
// measure unless an event before its previous head already reached it
// (measures need not rise along a document's events).
std::optional<int> lastMeasureWithHead(const TavuPartition& score, int orderIndex, int lo, int top) {
  SystemRecord* system = nullptr;
  int eventIndex = 0;
  ScoreEventFlags flags;
  if (!getScoreEvent(orderIndex, eventIndex, &system, flags)) return std::nullopt;
  std::optional<int> found;
  int reached = INT_MIN;                     // the highest measure of the events so far
  std::array<std::optional<int>, 4> before;  // `reached` at each voice's last head
  for (const ScoreEvent* event : system->events) {
    walkedEvent(event);
    reached = std::max(reached, event->nrMesure);
    const int measure = event->nrMesure;
    for (int voice = 0; voice < 4; ++voice) {
      if (!score.voiceActive[voice] || !isPlayableHead(voice, event)) continue;
      if (measure >= lo && measure <= top && (!before[voice] || *before[voice] < measure))
        found = std::max(found.value_or(measure), measure);
      before[voice] = reached;
    }
  }
  return found;
}

// The voice played last and the event it stands on.
struct Reference {
  int voice = -1;
  ScorePosition at;
  const ScoreEvent* event = nullptr;
};
bool findReference(const TavuPartition& score, Reference& reference) {
  reference.voice = currentScoreVoice();
  if (reference.voice < 0) return false;
  reference.at = positionOf(score, reference.voice);
  ScoreEventFlags flags;
  reference.event = getScoreEvent(reference.at.orderIndex, reference.at.eventIndex, nullptr, flags);
  return reference.event != nullptr;
}

int lastEntry(const TavuPartition& score) { return std::max(score.order.count - 1, 0); }

// Runs a move that needs the voice played last, then shows the result.
template <typename Move>
void moveFromReference(Move move) {
  TavuPartition* score = loadedScore();
  if (!score) return;
  Reference reference;
  if (findReference(*score, reference)) place(*score, move(*score, reference));
  refreshScorePositions();
}

}  // namespace

void refreshScorePositions(bool releaseNotes) {
  TavuPartition* score = loadedScore();
  if (!score) return;
  for (int voice = 0; voice < 4; ++voice) {
    ScorePosition at = positionOf(*score, voice);
    ScoreEventFlags flags;
    if (getScoreEvent(at.orderIndex, at.eventIndex, nullptr, flags)) placeScoreVoice(voice, at);
    if (score->voiceActive[voice]) scorePlayState.voices[voice].shown = at;
    scorePlayState.voices[voice].lastPlayTime = 0;
  }
  scorePlayState.selecteurReady.fill(true);
  scoreTempoReference.start = -1;
  playerTempoSet = false;
  if (releaseNotes) {
    releaseAllScoreNotes();
    allNotesOff();
  }
  for (int voice = 0; voice < 4; ++voice) {
    if (score->voiceActive[voice]) {
      const ScorePosition& shown = scorePlayState.voices[voice].shown;
      pushGuiMessage(0, GUI_VOICE_MOVED + voice, shown.orderIndex, shown.eventIndex);
    }
    score->voiceNewSystem[voice] = 1;
  }
}

void scoreGoToStart() {
  TavuPartition* score = loadedScore();
  if (!score) return;
  const bool toStart = scorePlayState.goToStartToggle;
  place(*score, alignedFrom(*score, [toStart](int voice) {
    return toStart ? ScorePosition{} : scorePlayState.voices[voice].shown;
  }));
  scorePlayState.goToStartToggle = !toStart;
  refreshScorePositions();
}

void scoreGoToEnd() {
  TavuPartition* score = loadedScore();
  if (!score) return;
  Positions targets;
  for (int voice = 0; voice < 4; ++voice) targets[voice] = {lastEntry(*score), 0};
  place(*score, targets);
  refreshScorePositions();
}

void scoreNextMeasure() {
  moveFromReference([](const TavuPartition& score, const Reference& reference) {
    int entry = reference.at.orderIndex, measure = reference.event->nrMesure;
    if (measure >= measuresOf(entry) - 1) {
      entry = std::min(entry + 1, lastEntry(score));
      measure = 0;
    } else {
      ++measure;
    }
    return measureTargets(score, entry, measure);
  });
}

void scorePreviousMeasure() {
  moveFromReference([](const TavuPartition& score, const Reference& reference) {
    const int current = reference.at.orderIndex, measure = reference.event->nrMesure;
    Positions targets = measureTargets(score, current, measure);
    if (anyMoves(score, targets)) return targets;
    // Already at the start of its measure: back to the last measure before
    // it where some voice has a group of its own, else to the start.
    for (int entry = current; entry >= 0; --entry) {
      // An earlier system's last measure is tried even when it counts
      // none, as a walk measure by measure would.
      const int top = entry < current ? measuresOf(entry) - 1 : measure > 0 ? measure - 1 : -1;
      const int lo = entry < current ? std::min(top, 0) : 0;
      if (lo > top) continue;
      if (std::optional<int> found = lastMeasureWithHead(score, entry, lo, top))
        return measureTargets(score, entry, *found);
      if (entry == 0) return measureTargets(score, 0, lo);
    }
    return targets;
  });
}

void scoreNextSystem() {
  moveFromReference([](const TavuPartition& score, const Reference& reference) {
    return alignedAt(score, {std::min(reference.at.orderIndex + 1, lastEntry(score)), 0});
  });
}

void scorePreviousSystem() {
  moveFromReference([](const TavuPartition& score, const Reference& reference) {
    Positions targets = alignedAt(score, {reference.at.orderIndex, 0});
    return anyMoves(score, targets) ? targets : alignedAt(score, {std::max(reference.at.orderIndex - 1, 0), 0});
  });
}

void scoreNextEvent() {
  moveFromReference([](const TavuPartition& score, const Reference& reference) {
    const int entry = reference.at.orderIndex, after = reference.event->start;
    auto later = [after](const ScoreEvent& e) { return e.start > after; };
    ScorePosition start = firstInSystem(entry, later);
    // Nothing later in the system: the next one.
    if (const ScoreEvent* event = getScoreEventShort(start.orderIndex, start.eventIndex); event && !later(*event))
      start = {std::min(entry + 1, lastEntry(score)), 0};
    return alignedAt(score, start);
  });
}

void scorePreviousEvent() {
  moveFromReference([](const TavuPartition& score, const Reference& reference) {
    ScorePosition at = reference.at;
    int from = INT_MIN;
    bool systemChanged = false;
    while (previousScoreEvent(at.eventIndex, at.orderIndex, systemChanged) && !systemChanged) {
      const ScoreEvent* event = walkedEvent(getScoreEventShort(at.orderIndex, at.eventIndex));
      if (isPlayableHead(reference.voice, event) && event->start < reference.event->start) {
        from = event->start;
        break;
      }
    }
    ScorePosition start =
        firstInSystem(reference.at.orderIndex, [from](const ScoreEvent& e) { return e.start >= from; });
    return alignedAt(score, start);
  });
}

void resyncScoreVoices() {
  TavuPartition* score = loadedScore();
  if (!score) return;
  const int reference = currentScoreVoice();
  bool moved = false;
  if (reference >= 0) {
    auto read = [&](ScorePosition& at) {
      at = positionOf(*score, reference);
      ScoreEventFlags flags;
      return getScoreEvent(at.orderIndex, at.eventIndex, nullptr, flags) && !flags.outOfRange;
    };
    ScorePosition at;
    // The reset puts every voice at the start, so this reads once more at
    // most.
    bool found = read(at);
    if (!found) {
      resetEngineAfterReload();
      moved = true;
      found = read(at);
    }
    if (found) {
      Positions targets = alignedAt(*score, at);
      // A voice moves when it leaves the event the engine last put it on:
      // an edit may renumber that event, and the window moves the voices
      // itself before it asks for the resync.
      for (int voice = 0; voice < 4; ++voice) {
        const ScoreEvent* target = getScoreEventShort(targets[voice].orderIndex, targets[voice].eventIndex);
        moved = moved || (score->voiceActive[voice] && target != scorePlayState.voices[voice].placedOn);
      }
      place(*score, targets);
    }
  }
  // Every recompile ends here: while no voice moves, the notes whose keys
  // are still down keep sounding.
  refreshScorePositions(moved);
  pushGuiMessage(0, GUI_SCORE_RESYNC, 0, 0);
}

void moveScoreVoicesTo(int orderIndex, int eventIndex) {
  TavuPartition* score = loadedScore();
  if (!score) return;
  place(*score, alignedAt(*score, {orderIndex, eventIndex}));
  refreshScorePositions();
}

bool handleScoreTriggers(DispatchContext& event) {
  // In the order of the user document's triggers move0 to move8.
  static constexpr std::array<void (*)(), 9> kMoves = {
      scoreGoToEnd,   scoreNextMeasure, scoreNextSystem,      scorePreviousEvent,  resyncScoreVoices,
      scoreNextEvent, scoreGoToStart,   scorePreviousMeasure, scorePreviousSystem,
  };
  TavuPartition* score = loadedScore();
  TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  if (!score || !user || score->order.count <= 0) return false;
  for (std::size_t i = 0; i < kMoves.size(); ++i) {
    if (firesOn(user->move[i], event) <= 0) continue;
    kMoves[i]();
    return true;
  }
  return false;
}

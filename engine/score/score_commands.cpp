#include "engine/score/score_commands.h"

#include <algorithm>
#include <array>
#include <climits>

#include "engine/interpreter/chord_playing.h"
#include "engine/interpreter/engine_reset.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/interpreter/trigger_matching.h"
#include "engine/midi/channel_messages.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/score/score_play.h"
#include "engine/solution.h"

namespace {

using Positions = std::array<ScorePosition, 4>;

TavuPartition* loadedScore() { return currentSolution ? currentSolution->score.get() : nullptr; }

bool operator==(ScorePosition a, ScorePosition b) {
  return a.orderIndex == b.orderIndex && a.eventIndex == b.eventIndex;
}

ScorePosition positionOf(const TavuPartition& score, int voice) {
  return {score.voiceOrder[voice], score.voiceEvent[voice]};
}

bool isPlayableHead(int voice, const ScoreEvent* event) {
  return event && event->premierNrIndex == 1 && isScoreEventPlayable(voice, event);
}

// On from `at` to the first group head the voice may play, or to the end
// of the score.
ScorePosition aligned(int voice, ScorePosition at) {
  ScoreEventFlags flags;
  const ScoreEvent* event = getScoreEvent(at.orderIndex, at.eventIndex, nullptr, flags);
  bool noMoreNotes = false, systemChanged = false;
  while (event && !isPlayableHead(voice, event)) {
    if (!nextScoreEvent(at.eventIndex, at.orderIndex, noMoreNotes, systemChanged)) break;
    event = getScoreEventShort(at.orderIndex, at.eventIndex);
  }
  return at;
}

// Each active voice from where `start` puts it, aligned; the others stay.
template <typename Start>
Positions alignedFrom(const TavuPartition& score, Start start) {
  Positions targets;
  for (int voice = 0; voice < 4; ++voice)
    targets[voice] = score.voiceActive[voice] ? aligned(voice, start(voice)) : positionOf(score, voice);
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
  const ScoreEvent* event = getScoreEvent(at.orderIndex, at.eventIndex, &system, flags);
  while (event && !reached(*event) && at.eventIndex + 1 < system->events.count())
    event = system->events.at(++at.eventIndex);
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

void refreshScorePositions() {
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
  releaseAllScoreNotes();
  allNotesOff();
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
    int entry = reference.at.orderIndex, measure = reference.event->nrMesure + 1;
    if (measure >= measuresOf(entry)) {
      entry = std::min(entry + 1, lastEntry(score));
      measure = 0;
    }
    return measureTargets(score, entry, measure);
  });
}

void scorePreviousMeasure() {
  moveFromReference([](const TavuPartition& score, const Reference& reference) {
    int entry = reference.at.orderIndex, measure = reference.event->nrMesure;
    Positions targets = measureTargets(score, entry, measure);
    if (anyMoves(score, targets)) return targets;
    // Already at the start of its measure: back measure by measure to one
    // where some voice has a group of its own.
    for (;;) {
      if (measure > 0) {
        --measure;
      } else if (entry > 0) {
        --entry;
        measure = measuresOf(entry) - 1;
      } else {
        return targets;
      }
      targets = measureTargets(score, entry, measure);
      for (int voice = 0; voice < 4; ++voice) {
        const ScoreEvent* event = getScoreEventShort(targets[voice].orderIndex, targets[voice].eventIndex);
        if (score.voiceActive[voice] && targets[voice].orderIndex == entry && isPlayableHead(voice, event) &&
            event->nrMesure == measure)
          return targets;
      }
    }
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
      const ScoreEvent* event = getScoreEventShort(at.orderIndex, at.eventIndex);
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
      found = read(at);
    }
    if (found) place(*score, alignedAt(*score, at));
  }
  refreshScorePositions();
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

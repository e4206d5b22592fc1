// The chaining of the voices against a straightforward one on random
// scores, plain and hostile, edited between recompiles: each voice walks
// the events themselves and looks for overlaps and legato successors in
// the system's list, as the rules read. Every field the chaining writes
// must come out the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/records/utilisateur.h"
#include "engine/score/score_compiler.h"
#include "engine/score/score_marks.h"
#include "engine/score/score_position.h"
#include "engine/solution.h"
#include "tests/support/log_capture.h"
#include "tests/support/random_score.h"
#include "tests/support/solution_fixture.h"

namespace {

using Wide = __int128;

// Sums are taken in 128 bits and cut back here, so a start and a duration both at INT_MAX give
// INT_MAX instead of overflowing.
int clampToInt(Wide value) { return static_cast<int>(std::clamp<Wide>(value, INT_MIN, INT_MAX)); }
// An end tick is stored negated, which tells it from a length: an end at 960 becomes -960. The
// floor is -INT_MAX, not INT_MIN, so the stored value can still be negated.
int endRule(Wide endTick) { return clampToInt(std::max<Wide>(-endTick, -INT_MAX)); }

TavuPartition& loaded() { return *currentSolution->score; }

// Returns the distance to the first later playable event that starts inside this one, in ticks of
// 960 a beat, or 0 if there is none. endTick is set in either case: to that event's start, or to
// this event's own end.
int referenceOverlapGap(const SystemRecord& system, const ScoreEvent& event, int voice, bool atSystemEnd,
                        int& endTick) {
  Wide end = Wide{event.start} + event.duration;
  endTick = clampToInt(end);
  if (atSystemEnd) return 0;
  Wide earliest = end;
  // Stopping at the first start at or past the end relies on a list ordered by start, and on
  // nrEvenement being the event's index there.
  for (int i = event.nrEvenement + 1; i < system.events.count() && system.events.at(i)->start < end; ++i) {
    const ScoreEvent* later = system.events.at(i);
    // Events at the same start sound together and are no overlap, hence the strict comparison.
    if (later->start > event.start && isScoreEventPlayable(voice, later)) {
      earliest = later->start;
      break;
    }
  }
  if (earliest == end) return 0;
  endTick = clampToInt(earliest);
  // With a beatLength of 24 the gap stays as it is; in 6/8 the beat is 36, and 1440 ticks become
  // 1440 * 24 / 36 = 960, one beat.
  return clampToInt((earliest - event.start) * 24 / compiledBeat(event.chord.tuning.tempo).beatLength);
}

// The result is negative, an end tick, when a playable event starts or ends exactly where this one
// ends. Otherwise it is the event's positive length, a timed stop.
int referenceLegatoEnd(const SystemRecord& system, const ScoreEvent& event, int voice, bool atSystemEnd) {
  Wide end = Wide{event.start} + event.duration;
  for (int i = event.nrEvenement + 1; i < system.events.count() && system.events.at(i)->start <= end; ++i) {
    const ScoreEvent* later = system.events.at(i);
    bool meets = later->start == end || Wide{later->start} + later->duration == end;
    if (meets && !atSystemEnd && isScoreEventPlayable(voice, later)) return endRule(end);
  }
  return event.nbTickEvenement;
}

// sameDuration covers the members gathered so far, so an earlier member keeps the rule it got
// before a longer one joined the group.
void referenceEndRule(ScoreEvent& event, const SystemRecord& system, int voice, bool atSystemEnd, bool sameDuration) {
  int endTick = 0;
  int gap = referenceOverlapGap(system, event, voice, atSystemEnd, endTick);
  if (sameDuration && gap == 0) {
    event.isOff = currentSolution->user->noteononly ? 0 : 1;
    event.arret = endRule(Wide{event.start} + event.duration);
    event.nbTickSynthese = event.nbTickEvenement;
    event.arretAffichageSynthese = event.arret;
  } else {
    event.isOff = 0;
    event.arret = referenceLegatoEnd(system, event, voice, atSystemEnd);
    // Here sameDuration implies a gap above 0, so the drawn length is cut at the overlapping
    // event. In a group of mixed lengths the overlap is ignored.
    event.nbTickSynthese = sameDuration ? gap : event.nbTickEvenement;
    event.arretAffichageSynthese = sameDuration ? endTick : event.arret;
  }
  const TempoRecord& tempo = compiledBeat(event.chord.tuning.tempo);
  // Counts the bar lines passed: 2880 ticks into a 4/4 measure plus 1920 drawn is 4800, and 4800 /
  // 3840 gives 1.
  event.nbDebordementMesureSynthese =
      clampToInt((Wide{event.nrTickDebutMesure} + event.nbTickSynthese) / (Wide{tempo.beatsPerMeasure} * 960));
}

bool trackOfVoice(const ScoreEvent& event, int voice) {
  int track = event.params.track.effective;
  return track >= 0 && track < 16 && loaded().voice[track] == voice;
}

// One voice from the start of the score to its end, group by group.
void referenceChainVoice(int voice) {
  ScorePosition at;
  int groupCounter = 0;
  ScoreEvent* previousHead = nullptr;
  bool previousHeadInSystem = false;
  std::int64_t slurUntil = -1;
  // One pass gathers one group. The event that closes a group is not consumed: the position still
  // points at it, and the next pass fetches it again as a head.
  for (;;) {
    ScoreEventFlags flags;
    SystemRecord* system = nullptr;
    ScoreEvent* event = getScoreEvent(at.orderIndex, at.eventIndex, &system, flags);
    if (!event || flags.outOfRange) return;
    std::vector<ScoreEvent*> members;
    int notes = 0;
    ScoreEvent* head = nullptr;
    bool systemChangedSinceHead = false;
    bool atSystemEnd = flags.systemEnd;
    bool more = true;
    for (;;) {
      if (isScoreEventPlayable(voice, event)) {
        loaded().voiceActive[voice] = 1;
        // Equal starts in two systems are different moments, so a system change closes the group
        // just as a new start or a 64th member does.
        if (head && (event->start != head->start || systemChangedSinceHead || members.size() == 64)) break;
        event->nrIndex = groupCounter;
        notes += event->chord.listenote.count();
        members.push_back(event);
        if (!head) {
          head = event;
          event->premierNrIndex = 1;
          if (ScoreEvent* previous = previousHead) {
            // Across a system change the previous head already holds the end of its system, which
            // must not be replaced by a start counted from the new one.
            if (previousHeadInSystem) previous->debutPremierNrIndexSuivant = event->start;
            if (event->nrTick == 0) {
              event->tempoPoint = 1;
            } else if (event->nrTick == previous->nrTick) {
              // Two successive heads equally far into their beats are both tempo points, even off
              // the beat.
              event->tempoPoint = 1;
              previous->tempoPoint = 1;
            }
          }
          event->hasGraceNote = event->gracenote;
          previousHead = event;
          previousHeadInSystem = true;
        } else {
          event->tempoPoint = head->tempoPoint;
          head->markFlags |= event->markFlags;
          if (event->gracenote) head->hasGraceNote = 1;
          event->premierNrIndex = 0;
        }
        // A new slur replaces the running one, even if it ends sooner. The event that opens it
        // already counts as under it.
        if (event->slurTicks > 0) slurUntil = slurEndTick(event->start, event->slurTicks);
        if (event->start < slurUntil) head->markFlags |= kUnderSlur;
        bool sameDuration = std::all_of(members.begin(), members.end(),
                                        [&](const ScoreEvent* member) { return member->duration == head->duration; });
        referenceEndRule(*event, *system, voice, atSystemEnd, sameDuration);
      } else if (trackOfVoice(*event, voice)) {
        // An event on the voice's track that is not playable is taken out of its group. Events of
        // other voices are left alone, since their own walk may have numbered them.
        event->nrIndex = -1;
        event->premierNrIndex = 0;
      }
      bool noMoreNotes = false, systemChanged = false;
      // The system being left is kept because the fetch below overwrites the pointer, and its end
      // date is needed for the last head.
      SystemRecord* left = system;
      bool inside = nextScoreEvent(at.eventIndex, at.orderIndex, noMoreNotes, systemChanged);
      if (systemChanged) {
        if (previousHead && left) previousHead->debutPremierNrIndexSuivant = left->dateFin;
        previousHeadInSystem = false;
        slurUntil = -1;
        if (head) systemChangedSinceHead = true;
      }
      atSystemEnd = noMoreNotes;
      if (!inside || !(event = getScoreEvent(at.orderIndex, at.eventIndex, &system, flags))) {
        more = false;
        break;
      }
    }
    // The total is known only once the group is closed, so it is written to the members
    // afterwards.
    for (ScoreEvent* member : members) member->nbNote = notes;
    if (head) ++groupCounter;
    if (!more) return;
  }
}

void referenceChain() {
  TavuPartition& score = loaded();
  // Each chaining starts every event's group, head mark, tempo point,
  // grace notes and note count again.
  for (SystemRecord* system : score.systems)
    for (ScoreEvent* event : system->events) {
      // The end rule fields are not reset here: events that are not walked keep what an earlier
      // chaining left, and the compared chaining must keep the same.
      event->nrIndex = -1;
      event->premierNrIndex = 0;
      event->tempoPoint = 0;
      event->hasGraceNote = 0;
      event->nbNote = event->chord.listenote.count();
    }
  score.activeVoiceCount = 0;
  for (int voice = 0; voice < 4; ++voice) {
    score.voiceActive[voice] = 0;
    if (score.playmode[voice] == 1) referenceChainVoice(voice);
    if (score.voiceActive[voice]) ++score.activeVoiceCount;
  }
}

// What the chaining writes of an event, in one comparable row.
std::array<int, 13> chained(const ScoreEvent& event) {
  return {event.nrIndex,
          event.premierNrIndex,
          event.tempoPoint,
          event.markFlags,
          event.hasGraceNote,
          event.isOff,
          event.debutPremierNrIndexSuivant,
          event.arret,
          event.nbNote,
          event.nbTickSynthese,
          event.nbDebordementMesureSynthese,
          event.arretAffichageSynthese,
          event.nrEvenement};
}

// Two copies of one random score, made and edited alike from one seed:
// the chaining compiles and chains the one, the straightforward walk the
// other, each over what its own earlier chainings left.
class ScoreChaining : public SolutionTest {
 protected:
  ScoreChaining() {
    fillScoreMarkTexts();
    resetScoreCompile();
  }

  void compile() {
    UsedChannels used{};
    // Both copies are compiled in turn, so the state carried between compiles is dropped first;
    // otherwise one copy could affect the other.
    resetScoreCompile();
    compileScore(used);
  }

  LogCapture refusedTempos;

  // Every field the two chainings wrote must agree, in every event.
  void compareChainings(std::unique_ptr<TavuPartition>& ours, std::unique_ptr<TavuPartition>& theirs) {
    // While a copy is loaded, its pointer holds the fixture's own score; the second swap puts both
    // back before the comparison.
    std::swap(currentSolution->score, ours);
    compile();
    chainScoreVoices();
    std::swap(currentSolution->score, ours);
    std::swap(currentSolution->score, theirs);
    compile();
    referenceChain();
    std::swap(currentSolution->score, theirs);
    EXPECT_EQ(ours->voiceActive, theirs->voiceActive);
    EXPECT_EQ(ours->activeVoiceCount, theirs->activeVoiceCount);
    ASSERT_EQ(ours->systems.count(), theirs->systems.count());
    for (int s = 0; s < theirs->systems.count(); ++s) {
      const ScoreEventList& want = theirs->systems.at(s)->events;
      const ScoreEventList& got = ours->systems.at(s)->events;
      ASSERT_EQ(got.count(), want.count()) << "system " << s;
      for (int i = 0; i < want.count(); ++i)
        ASSERT_EQ(chained(*got.at(i)), chained(*want.at(i))) << "system " << s << ", event " << i;
    }
  }
};

TEST_F(ScoreChaining, EveryChainedFieldIsThatOfTheStraightforwardWalk) {
  for (unsigned round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    // Two generators with one seed give both makers the same draws, so the copies stay alike as
    // long as they receive the same calls in the same order.
    std::mt19937 randomOurs(round), randomTheirs(round);
    RandomScore makeOurs(randomOurs, 0), makeTheirs(randomTheirs, 0);
    std::unique_ptr<TavuPartition> ours, theirs;
    for (auto [make, score] : {std::pair{&makeOurs, &ours}, std::pair{&makeTheirs, &theirs}}) {
      // The settings cycle with periods 3, 2, 4 and 5, so 120 rounds go through their combinations
      // twice.
      make->setHostile(round % 3 == 2);
      make->setTrackVolumes(round % 2 == 1);
      *score = make->score();
      (*score)->playmode = {1, 1, 1, 1};
      (*score)->voice[2] = round % 4 == 0 ? 0 : 2;
    }
    user().noteononly = round % 5 == 0 ? 1 : 0;
    compareChainings(ours, theirs);
    // A failed ASSERT leaves only compareChainings, so the loop has to check for it itself.
    for (int edit = 0; edit < 6 && !HasFatalFailure(); ++edit) {
      SCOPED_TRACE(edit);
      makeOurs.edit(*ours);
      makeTheirs.edit(*theirs);
      // A track turned down leaves its voice's events unplayed but still
      // the voice's, and their groups undone.
      user().trackVolume[edit % 2] = edit % 3 == 0 ? 1 : 64;
      compareChainings(ours, theirs);
    }
  }
}

}  // namespace

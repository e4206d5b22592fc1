// The recompile after an edit, rhythm synthesis on, against a fresh
// compile of a copy of the edited score as a save keeps it (without the
// measure fillers): every event, every piece of every group and every
// spacing slot written over what earlier recompiles left must be what a
// score that never had any gets, and stay so when the same score is
// recompiled again.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/records/utilisateur.h"
#include "engine/score/score_compiler.h"
#include "engine/score/score_marks.h"
#include "engine/score/score_recompile.h"
#include "tests/support/log_capture.h"
#include "tests/support/random_score.h"
#include "tests/support/solution_fixture.h"

namespace {

using PieceRow = std::array<int, 15>;

// The groups of an event; a group emptied by a recompile reads as none.
std::vector<PieceRow> piecesOf(const ScoreEventGroup* group) {
  std::vector<PieceRow> rows;
  for (int i = 0; group && i < group->count; ++i) {
    const ScoreEventPiece& p = group->pieces[i];
    rows.push_back({p.pieceTicks, p.pieceStart, p.measureIndex, p.valueCode, p.isRest, p.beamsToNext[0],
                    p.beamsToNext[1], p.beamsToNext[2], p.beamsToNext[3], p.beamsFromPrevious[0],
                    p.beamsFromPrevious[1], p.beamsFromPrevious[2], p.beamsFromPrevious[3], p.slotWidth, p.tieMark});
  }
  return rows;
}

std::vector<int> slotOf(const ScoreLayout& layout, int system, int measure) {
  const CompiledSlot* slot = layout.slots[system][measure].get();
  if (!slot || slot->count == 0) return {};
  std::vector<int> row{slot->count, slot->totalWidth};
  for (int i = 0; i < slot->count; ++i) row.insert(row.end(), {slot->tickKey[i], slot->width[i], slot->offset[i]});
  return row;
}

struct EditKind {
  const char* what;
  void (*apply)(RandomScore& maker, TavuPartition& score, std::mt19937& random);
};

// An event of a random system, with the system; none in an empty one.
std::pair<SystemRecord*, int> someEvent(TavuPartition& score, std::mt19937& random) {
  SystemRecord* system = score.systems.at(std::uniform_int_distribution<int>(0, score.systems.count() - 1)(random));
  if (system->events.count() == 0) return {nullptr, 0};
  return {system, std::uniform_int_distribution<int>(0, system->events.count() - 1)(random)};
}

// What the trees let the player change, and what moves notes within and
// across measures and beats.
const EditKind kEditKinds[] = {
    {"tree edit", [](RandomScore& maker, TavuPartition& score, std::mt19937&) { maker.edit(score); }},
    {"grace note",
     [](RandomScore&, TavuPartition& score, std::mt19937& random) {
       if (auto [system, index] = someEvent(score, random); system) system->events.at(index)->gracenote ^= 1;
     }},
    {"moved in time",
     [](RandomScore&, TavuPartition& score, std::mt19937& random) {
       auto [system, index] = someEvent(score, random);
       if (!system || system->events.at(index)->start < 0) return;
       int& start = system->events.at(index)->start;
       start = std::max(0, start + std::array{-960, -240, 120, 480, 2880}[random() % 5]);
       insertScoreEventSorted(system->events, index, true);
     }},
    {"held over bar lines",
     [](RandomScore&, TavuPartition& score, std::mt19937& random) {
       if (auto [system, index] = someEvent(score, random); system)
         system->events.at(index)->duration = std::array{1440, 5760, 30000}[random() % 3];
     }},
};

class ScoreRecompile : public SolutionTest {
 protected:
  ScoreRecompile() {
    fillScoreMarkTexts();
    resetScoreCompile();
    user().synthesisgraphical = 0;
    user().voicegraphical = 0;
  }

  // Refused tempos and cut measures are logged, not shown.
  LogCapture log;

  // The edited score recompiled over what its earlier recompiles left
  // (the first time straight after the last one, nothing in between),
  // three times, against a copy of its own events compiled afresh.
  void compareWithFreshCompile() {
    std::unique_ptr<TavuPartition> fresh = clonePartition(currentSolution->score.get());
    for (SystemRecord* system : fresh->systems)
      for (int i = system->events.count() - 1; i >= 0; --i)
        if (system->events.at(i)->measureFiller) removeScoreEvent(system->events, i);
    recompileScore(0);
    std::swap(currentSolution->score, fresh);
    recompileScore(0);
    std::swap(currentSolution->score, fresh);
    for (int pass = 0; pass < 3 && !HasFatalFailure(); ++pass) {
      SCOPED_TRACE(pass);
      if (pass > 0) recompileScore(0);
      compare(*currentSolution->score, *fresh);
    }
  }

  void compare(const TavuPartition& ours, const TavuPartition& fresh) {
    ASSERT_EQ(ours.systems.count(), fresh.systems.count());
    for (int s = 0; s < fresh.systems.count(); ++s) {
      const ScoreEventList& want = fresh.systems.at(s)->events;
      const ScoreEventList& got = ours.systems.at(s)->events;
      ASSERT_EQ(got.count(), want.count()) << "system " << s;
      for (int i = 0; i < want.count(); ++i) {
        const ScoreEvent& a = *got.at(i);
        const ScoreEvent& b = *want.at(i);
        ASSERT_EQ(std::tuple(a.measureFiller, a.start, a.duration, a.nrMesure, a.nrUnite, a.nrTick, a.nrEvenement,
                             a.chord.tuning.tempo.actif, a.nrIndex, a.premierNrIndex),
                  std::tuple(b.measureFiller, b.start, b.duration, b.nrMesure, b.nrUnite, b.nrTick, b.nrEvenement,
                             b.chord.tuning.tempo.actif, b.nrIndex, b.premierNrIndex))
            << "system " << s << ", event " << i;
        ASSERT_EQ(piecesOf(got.at(i)->voiceGroup.get()), piecesOf(want.at(i)->voiceGroup.get()))
            << "voice group, system " << s << ", event " << i;
        ASSERT_EQ(piecesOf(got.at(i)->staffGroup.get()), piecesOf(want.at(i)->staffGroup.get()))
            << "staff group, system " << s << ", event " << i;
      }
      for (int measure = 0; measure < kMaxMeasures; ++measure)
        ASSERT_EQ(slotOf(*ours.order.layout, s, measure), slotOf(*fresh.order.layout, s, measure))
            << "system " << s << ", measure " << measure;
    }
  }
};

TEST_F(ScoreRecompile, WritesWhatAFreshCompileOfTheEditedScoreWrites) {
  std::mt19937 random(50);
  for (unsigned round = 0; round < 60 && !HasFatalFailure(); ++round) {
    SCOPED_TRACE(round);
    RandomScore maker(random, 0);
    maker.setHostile(round % 4 == 3);
    currentSolution->score = maker.score();
    TavuPartition& score = *currentSolution->score;
    score.playmode = {1, 1, 1, 1};
    for (int track = 0; track < 3; ++track) score.display[track] = 1 + track;
    user().group = 1 + round % 3;
    recompileScore(0);
    for (int edit = 0; edit < 8 && !HasFatalFailure(); ++edit) {
      const EditKind& kind = kEditKinds[random() % std::size(kEditKinds)];
      SCOPED_TRACE(kind.what);
      kind.apply(maker, *currentSolution->score, random);
      compareWithFreshCompile();
    }
  }
}

}  // namespace

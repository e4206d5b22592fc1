// The rhythm synthesis of voice 0 over one or two 4/4 measures: the values
// and rests written into each group head's voice group, the beams between
// them by beat, a note tied over the bar line, and the spacing each piece
// takes from its measure. Beam words per level (eighth to sixty-fourth):
// 0 none, 1 hook, 2 full beam.

#include "engine/score/score_synthesis.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/score/score_compiler.h"
#include "engine/score/score_layout.h"
#include "engine/score/score_marks.h"
#include "tests/engine/score/score_builder.h"
#include "tests/support/solution_fixture.h"

namespace {

constexpr int kQuarterCode = 9;

std::string words(const std::array<int, 4>& beams) {
  std::string text;
  for (int beam : beams) text += static_cast<char>('0' + beam);
  return text;
}

class RhythmSynthesis : public SolutionTest {
 protected:
  RhythmSynthesis() : system(addSystem()) {
    fillScoreMarkTexts();
    resetScoreCompile();
    user().synthesisgraphical = 0;
  }
  void layOut() {
    UsedChannels used{};
    layoutScore(used);
  }
  // The note pieces of every group head of the system, in order.
  std::vector<const ScoreEventPiece*> notePieces() {
    std::vector<const ScoreEventPiece*> pieces;
    for (const ScoreEvent* event : system.events)
      if (event->premierNrIndex == 1 && event->voiceGroup)
        for (int i = 0; i < event->voiceGroup->count; ++i)
          if (!event->voiceGroup->pieces[i].isRest) pieces.push_back(&event->voiceGroup->pieces[i]);
    return pieces;
  }

  SystemRecord& system;
};

struct BeamCase {
  std::string name;
  std::vector<std::pair<int, int>> notes;  // start, duration in ticks
  // Per note piece: beams to the next, beams from the previous.
  std::vector<std::pair<std::string, std::string>> beams;
  int numerator = 4, denominator = 4;
};

class Beams : public RhythmSynthesis, public testing::WithParamInterface<BeamCase> {};

TEST_P(Beams, JoinNotesWithinABeat) {
  setSignature(system.tuning.tempo, GetParam().numerator, GetParam().denominator);
  for (auto [start, duration] : GetParam().notes) addEvent(system, start, duration);
  layOut();
  std::vector<std::pair<std::string, std::string>> beams;
  for (const ScoreEventPiece* piece : notePieces())
    beams.emplace_back(words(piece->beamsToNext), words(piece->beamsFromPrevious));
  EXPECT_EQ(beams, GetParam().beams);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Beams,
    testing::Values(
        // Pairs, never across a beat.
        BeamCase{"EighthsByBeat",
                 {{0, 480}, {480, 480}, {960, 480}, {1440, 480}, {1920, 480}, {2400, 480}, {2880, 480}, {3360, 480}},
                 {{"2000", "0000"},
                  {"0000", "2000"},
                  {"2000", "0000"},
                  {"0000", "2000"},
                  {"2000", "0000"},
                  {"0000", "2000"},
                  {"2000", "0000"},
                  {"0000", "2000"}}},
        // The sixteenth's second beam is a hook towards the dotted eighth.
        BeamCase{"DottedEighthThenSixteenth", {{0, 720}, {720, 240}}, {{"2000", "0000"}, {"0000", "2100"}}},
        BeamCase{"SixteenthThenDottedEighth", {{0, 240}, {240, 720}}, {{"2100", "0000"}, {"0000", "2000"}}},
        // The thirty-second's third beam, a hook towards the eighth after it,
        // turns back to the side where its second beam is.
        BeamCase{"LoneHookTurnsTowardsItsBeam",
                 {{0, 240}, {240, 120}, {360, 480}},
                 {{"2200", "0000"}, {"2000", "2210"}, {"0000", "2000"}}},
        // In 2/2 the three lie in one beat; the quarter still breaks the beam.
        BeamCase{"QuarterBreaksTheBeam",
                 {{0, 480}, {480, 960}, {1440, 480}},
                 {{"0000", "0000"}, {"0000", "0000"}, {"0000", "0000"}},
                 2,
                 2}),
    [](const testing::TestParamInfo<BeamCase>& info) { return info.param.name; });

// A half note from the last beat of measure 0 is a quarter tied to a
// quarter of measure 1, which takes its width from measure 1; rests fill
// the rest of both measures.
TEST_F(RhythmSynthesis, TiesANoteOverTheBarLine) {
  ScoreEvent& held = addEvent(system, 2880, 1920);
  ScoreEvent& next = addEvent(system, 5760, 960);
  layOut();

  struct Piece {
    int start, measure, code, rest, tie, width;
    bool operator==(const Piece&) const = default;
  };
  auto piecesOf = [](const ScoreEvent& event) {
    std::vector<Piece> pieces;
    for (int i = 0; i < event.voiceGroup->count; ++i) {
      const ScoreEventPiece& p = event.voiceGroup->pieces[i];
      pieces.push_back({p.pieceStart, p.measureIndex, p.valueCode, p.isRest, p.tieMark, p.slotWidth});
    }
    return pieces;
  };
  ASSERT_TRUE(held.voiceGroup && next.voiceGroup);
  const int q = kQuarterCode, w = 1460;  // a quarter's width
  EXPECT_EQ(piecesOf(held), (std::vector<Piece>{{0, 0, q, 1, 0, w},
                                                {960, 0, q, 1, 0, w},
                                                {1920, 0, q, 1, 0, w},
                                                {2880, 0, q, 0, 1, w},
                                                {3840, 1, q, 0, 3, w}}));
  EXPECT_EQ(piecesOf(next), (std::vector<Piece>{{960, 0, q, 1, 0, w}, {1920, 0, q, 0, 0, w}, {2880, 0, q, 1, 0, w}}));
  const CompiledSlot& second = *score().order.layout->slots[0][1];
  EXPECT_EQ(std::vector<int>(second.tickKey.begin(), second.tickKey.begin() + second.count),
            (std::vector<int>{0, 960, 1920, 2880}));
}

// Track lanes take every displayed event into its staff group, so each
// shown staff writes the same pieces again; only the rests of a measure
// without notes, which go after a note carried into it, are appended once
// per shown staff. Tracks 0-2 play on voices 0-2; those not shown keep
// staff position 0, so their events are still displayed.
TEST_F(RhythmSynthesis, EachShownStaffAddsTheRestsOfAMeasureWithoutNotesToTheCarriedNote) {
  user().voicegraphical = 0;
  for (int track = 0; track < 3; ++track) score().voice[track] = track;
  addEvent(system, 0, 960, {60}, 1);
  addEvent(system, 960, 960, {62}, 2);
  ScoreEvent& held = addEvent(system, 2880, 1920, {64}, 0);  // into measure 1, which has no notes
  ScoreEvent& after = addEvent(system, 7680, 960, {65}, 0);

  struct Piece {
    int start, measure, code, rest, tie, width;
    bool operator==(const Piece&) const = default;
  };
  auto piecesOf = [](const ScoreEvent& event) {
    std::vector<Piece> pieces;
    for (int i = 0; event.staffGroup && i < event.staffGroup->count; ++i) {
      const ScoreEventPiece& p = event.staffGroup->pieces[i];
      pieces.push_back({p.pieceStart, p.measureIndex, p.valueCode, p.isRest, p.tieMark, p.slotWidth});
    }
    return pieces;
  };
  const int q = kQuarterCode, w = 1460;  // a quarter's width
  const std::vector<Piece> measureOneRests = {{4800, 1, q, 1, 0, w}, {5760, 1, q, 1, 0, w}, {6720, 1, q, 1, 0, w}};
  for (int shown = 1; shown <= 3; ++shown) {
    SCOPED_TRACE(testing::Message() << shown << " staves shown");
    for (int track = 0; track < 3; ++track) score().display[track] = track < shown ? 1 + track : 0;
    layOut();
    std::vector<Piece> expected = {{1920, 0, q, 1, 0, w}, {2880, 0, q, 0, 1, w}, {3840, 1, q, 0, 3, w}};
    for (int staff = 0; staff < shown; ++staff)
      expected.insert(expected.end(), measureOneRests.begin(), measureOneRests.end());
    EXPECT_EQ(piecesOf(held), expected);
    EXPECT_EQ(
        piecesOf(after),
        (std::vector<Piece>{{0, 0, q, 0, 0, w}, {960, 0, q, 1, 0, w}, {1920, 0, q, 1, 0, w}, {2880, 0, q, 1, 0, w}}));
  }
}

TEST_F(RhythmSynthesis, NothingIsWrittenWhileBothRhythmsAreDrawnGraphically) {
  user().synthesisgraphical = 1;
  user().voicegraphical = 1;
  ScoreEvent& note = addEvent(system, 0, 480);
  layOut();
  EXPECT_EQ(note.voiceGroup, nullptr);
}

}  // namespace

// The layout of compiled scores into lines: measures continuing a line
// across entries, a longer measure widening every line, "|" breaking a
// line, the time signatures drawn, the lines a note reaches from the line
// before, the cut at 256 measures, and the whole recompile through the
// engine lock pair. Expected values are worked out by hand in beat units.

#include "engine/score/score_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_locks.h"
#include "engine/midi/channel_extensions.h"
#include "engine/midi/midi_options.h"
#include "engine/neighbours.h"
#include "engine/score/score_compiler.h"
#include "engine/score/score_marks.h"
#include "tests/engine/score/score_builder.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"

namespace {

constexpr char kTooManyMeasures[] = "Trop de mesures dans un systeme";
constexpr int kQuarter = 960;

int treeSyncs = 0;

class ScoreLayoutTest : public SolutionTest {
 protected:
  ScoreLayoutTest() {
    fillScoreMarkTexts();
    resetScoreCompile();
  }
  void layOut() {
    UsedChannels used{};
    layoutScore(used);
  }
  ScoreLayout& layout() { return *score().order.layout; }
  // (line, unit) of each measure of an entry.
  std::vector<std::pair<int, int>> placesOf(int entry, int measures) {
    std::vector<std::pair<int, int>> places;
    for (int m = 0; m < measures; ++m) places.emplace_back(layout().nrLigne[entry][m], layout().nrUnite[entry][m]);
    return places;
  }
};

struct LineCase {
  std::string name;
  int unitsPerLine;
  // Builds one system and returns how many of its measures to check.
  int (*build)();
  std::vector<std::pair<int, int>> places;
  int widestLine;
};

// A quarter in each of `measures` measures of one 4/4 system.
int quartersIn4_4(int measures) {
  SystemRecord& system = addSystem();
  for (int m = 0; m < measures; ++m) addEvent(system, m * 4 * kQuarter, kQuarter);
  return measures;
}

class LineLayout : public ScoreLayoutTest, public testing::WithParamInterface<LineCase> {};

TEST_P(LineLayout, PlacesEachMeasureOnItsLine) {
  const LineCase& c = GetParam();
  user().unitperline = c.unitsPerLine;
  int measures = c.build();
  layOut();
  EXPECT_EQ(placesOf(0, measures), c.places);
  EXPECT_EQ(user().maxUnitsPerLine, c.widestLine);
  EXPECT_EQ(user().unitperline, c.unitsPerLine) << "the stored option stays as the user set it";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineLayout,
    testing::Values(
        LineCase{"TwoMeasuresOfFourOnALineOfEight", 8, [] { return quartersIn4_4(3); }, {{0, 0}, {0, 4}, {1, 0}}, 8},
        // Six 1/4 measures, then a 5/4 one: at the raised width five short
        // measures share line 0, which a layout that only widened from the
        // long measure on would not give.
        LineCase{"LongerMeasureWidensEveryLine",
                 4,
                 [] {
                   SystemRecord& system = addSystem(1, 4);
                   for (int m = 0; m < 6; ++m) addEvent(system, m * kQuarter, kQuarter);
                   setSignature(addEvent(system, 6 * kQuarter, kQuarter).chord.tuning.tempo, 5, 4);
                   return 7;
                 },
                 {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {2, 0}},
                 5},
        // "|" on the last event of measure 1 opens a line there; on an event
        // followed by another in its measure (measure 2) it does nothing.
        LineCase{"BarTextOpensALine",
                 16,
                 [] {
                   SystemRecord& system = addSystem();
                   addEvent(system, 0, kQuarter);
                   addEvent(system, 4 * kQuarter, kQuarter).name = "|";
                   addEvent(system, 8 * kQuarter, kQuarter).name = "|";
                   addEvent(system, 9 * kQuarter, kQuarter);
                   addEvent(system, 12 * kQuarter, kQuarter);
                   return 4;
                 },
                 {{0, 0}, {1, 0}, {1, 4}, {1, 8}},
                 16}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// The play order walks systems one after the other on the same lines, and
// numbers measures along it.
TEST_F(ScoreLayoutTest, EntriesContinueTheLineAndNumberTheirMeasures) {
  user().unitperline = 12;
  SystemRecord& first = addSystem();
  addEvent(first, 0, kQuarter);
  addEvent(first, 4 * kQuarter, kQuarter);
  addEvent(addSystem(3, 4), 0, kQuarter);
  // Systems 0, 1, 0 again, then the end marker (system 2).
  OrderSystem& order = score().order;
  order.system = {0, 1, 0, 2};
  order.count = 4;
  layOut();

  EXPECT_EQ(placesOf(0, 2), (std::vector<std::pair<int, int>>{{0, 0}, {0, 4}}));
  EXPECT_EQ(placesOf(1, 1), (std::vector<std::pair<int, int>>{{0, 8}}));
  // The one unit left on line 0 is too few for 4.
  EXPECT_EQ(placesOf(2, 2), (std::vector<std::pair<int, int>>{{1, 0}, {1, 4}}));
  EXPECT_EQ((std::vector<int>{layout().nrPremiereMesureOrdre.begin(), layout().nrPremiereMesureOrdre.begin() + 4}),
            (std::vector<int>{0, 2, 3, 5}));
  EXPECT_EQ((std::vector<int>{layout().repeatIndex.begin(), layout().repeatIndex.begin() + 4}),
            (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(layout().totalMeasures, 6);
  EXPECT_EQ(score().layoutCount, 2);
}

// A signature is drawn where it differs from the last one drawn, across
// entries, and never for a change that is not shown.
TEST_F(ScoreLayoutTest, DrawsATimeSignatureWhereItChanges) {
  SystemRecord& common = addSystem();
  addEvent(common, 0, kQuarter);
  addEvent(common, 4 * kQuarter, kQuarter);
  SystemRecord& waltz = addSystem(3, 4);
  addEvent(waltz, 0, kQuarter);
  setSignature(addEvent(waltz, 3 * kQuarter, kQuarter).chord.tuning.tempo, 4, 4);
  addEvent(waltz, 7 * kQuarter, kQuarter);
  TempoRecord& hidden = addEvent(waltz, 11 * kQuarter, kQuarter).chord.tuning.tempo;
  setSignature(hidden, 2, 4);
  hidden.display = 0;
  addEvent(waltz, 13 * kQuarter, kQuarter);
  OrderSystem& order = score().order;
  order.system = {0, 1, 0, 2};
  order.count = 4;
  layOut();

  auto shown = [&](int entry, int measures) {
    return std::vector<int>(layout().timeSignatureShown[entry].begin(),
                            layout().timeSignatureShown[entry].begin() + measures);
  };
  EXPECT_EQ(shown(0, 2), (std::vector<int>{1, 0}));
  // 3/4, back to 4/4 in measure 1, the same in measure 2, 2/4 not shown.
  EXPECT_EQ(shown(1, 5), (std::vector<int>{1, 1, 0, 0, 0}));
  // System 0 again after 4/4 was drawn last.
  EXPECT_EQ(shown(2, 1), (std::vector<int>{0}));
}

struct OverflowCase {
  std::string name;
  int noteStart;  // a note of a half plus a quarter
  std::vector<int> overflowLines;
};

class LineOverflow : public ScoreLayoutTest, public testing::WithParamInterface<OverflowCase> {};

// Eight units a line in 4/4: measures 0 and 1 on line 0, 2 on line 1.
TEST_P(LineOverflow, MarksTheLineANoteReachesFromTheLineBefore) {
  user().unitperline = 8;
  SystemRecord& system = addSystem();
  addEvent(system, GetParam().noteStart, 3 * kQuarter);
  addEvent(system, 8 * kQuarter, kQuarter);
  layOut();
  EXPECT_EQ((std::vector<int>{layout().Debordement.begin(), layout().Debordement.begin() + 3}),
            GetParam().overflowLines);
  EXPECT_EQ(layout().lineCount, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineOverflow,
                         testing::Values(OverflowCase{"AcrossABarOnOneLine", 2 * kQuarter, {0, 0, 0}},
                                         OverflowCase{"IntoTheNextLine", 6 * kQuarter, {0, 1, 0}}),
                         [](const testing::TestParamInfo<OverflowCase>& info) { return info.param.name; });

// 300 measures: the first 256 are laid out, the rest cut with one message
// per layout however often the system is played.
TEST_F(ScoreLayoutTest, CutsASystemAt256Measures) {
  user().unitperline = 16;
  SystemRecord& system = addSystem();
  system.name = "Long";
  for (int m = 0; m < 300; ++m) addEvent(system, m * 4 * kQuarter, 4 * kQuarter);
  score().order.system = {0, 0, 1};
  score().order.count = 3;
  for (int layoutRun = 1; layoutRun <= 2; ++layoutRun) {
    LogCapture log;
    layOut();
    EXPECT_EQ(log.count(wxLOG_Error, kTooManyMeasures), 1) << "layout " << layoutRun;
    EXPECT_EQ(log.count(wxLOG_Error, "\"Long\", mesures 257 a 300 non affichees"), 1) << "what is cut";
    EXPECT_EQ(layout().nrLigne[0][255], 63);
    EXPECT_EQ(layout().nrUnite[0][255], 12);
    // The second pass starts a line of its own, as the first filled its
    // last; the end marker follows it on line 128.
    EXPECT_EQ(layout().nrLigne[1][0], 64);
    EXPECT_EQ(layout().nrLigne[1][255], 127);
    EXPECT_EQ(layout().lineCount, 129);
  }
}

// The whole recompile runs where the engine lock pair is released with a
// recompile: an edit made under the lock is compiled, laid out and its
// channels extended when the unlock returns.
TEST_F(ScoreLayoutTest, UnlockWithRecompileBringsTheScoreUpToDate) {
  treeSyncs = 0;
  const Neighbours saved = neighbours();
  Neighbours counting = saved;
  counting.shell.syncScoreTree = [] { ++treeSyncs; };
  installNeighbours(counting);
  const bool generalMidi = generalMidiMode;
  setGeneralMidiMode(false);
  hardware().setgeneralmidi = 0;
  hardware().maxextensioncanal = 16;
  user().unitperline = 4;

  lockEngine();
  SystemRecord& system = addSystem();
  addEvent(system, 0, kQuarter);
  ScoreEvent& late = addEvent(system, 4 * kQuarter + 480, kQuarter, {64});
  late.params.chan = {1, 1};
  score().treeRebuildPending = 0;
  unlockEngine(true, false);

  EXPECT_EQ(late.nrMesure, 1);
  EXPECT_EQ(late.nrTick, 480);
  EXPECT_EQ(score().layoutCount, 3) << "two measures and the end marker, one a line";
  EXPECT_EQ(layout().totalMeasures, 3);
  EXPECT_EQ(score().activeVoiceCount, 1);
  EXPECT_EQ(currentSolution->channelTrackUsed[1][0], 1);
  EXPECT_EQ(treeSyncs, 1);
  // Channels 0 and 1 in use share the 14 above.
  EXPECT_EQ(channelExtensionRange(0).limit, 8);
  EXPECT_EQ(channelExtensionRange(1).limit, 16);

  lockEngine();
  score().treeRebuildPending = 1;
  hardware().optmisechan = 0;
  unlockEngine(true, false);
  EXPECT_EQ(treeSyncs, 1) << "the tree is rebuilt, not synced, while a rebuild is pending";
  EXPECT_EQ(channelExtensionRange(0).limit, 1);

  installNeighbours(saved);
  setGeneralMidiMode(generalMidi);
  resetChannelExtensions();
}

}  // namespace

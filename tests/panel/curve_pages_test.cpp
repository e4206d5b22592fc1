// The curve pages without a display: the hardware's choice of curves with
// its own list, the curve page's fill and save, its linked sliders and the
// drawing of the curve.

#include "panel/curve_pages.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/records/curves_programmes.h"
#include "engine/records/document_kind.h"
#include "engine/records/materiel.h"
#include "engine/status_message.h"
#include "panel/page_description.h"
#include "tests/support/solution_fixture.h"

namespace {
using Points = std::array<int, 9>;
using Exact = std::array<double, 9>;

// Shares one panel state between its helpers: open() stores the page that save() later calls, so a
// test must open before it saves. The page description and the values filled from it stay a pair
// until the next open().
class CurvePages : public SolutionTest {
 public:
  CurvePages() { choices = makePanelChoices(); }
  // Hands out the address of the choices member, so a context is valid only while the fixture
  // lives. The record travels as an untyped pointer: it must be the hardware for the equaliser
  // page and a SliderRecord for the curve page.
  PageContext context(void* record, int kind = hardwareDocument) { return {record, 0, kind, &choices}; }
  // Each call adds the curve at the end of the list, so the order of the calls gives the indices
  // that the tests store in the hardware.
  SliderRecord& addCurve(const std::string& name) {
    SliderRecord& curve = *hardware().curves.insert(nullptr, -1);
    curve.name = name;
    return curve;
  }
  PageValues open(PageDescription made, void* record) {
    page = std::move(made);
    return fillPageValues(page, context(record));
  }
  bool save(const PageValues& values, void* record, SaveEffects& effects) {
    return page.save(context(record), values, effects);
  }
  // Imitates a user's edit, which is a new number plus the change mark. Without the mark, save()
  // takes the control as left alone and keeps what the record holds.
  static void set(PageValues& values, const std::string& name, int number) {
    values[name].number = number;
    values.markChanged(name);
  }

  PanelChoices choices;
  PageDescription page;
};

Points shown(const PageValues& values) {
  Points numbers{};
  for (int i = 0; i < 9; ++i) numbers[i] = values.at(curveSlider(i)).number;
  return numbers;
}

// Reads the unrounded, unlimited positions behind the sliders. A slider without one gives -999,
// which no test expects, so a missing position fails the comparison instead of passing as 0.
Exact exact(const PageValues& values) {
  Exact positions{};
  for (int i = 0; i < 9; ++i) positions[i] = values.at(curveSlider(i)).exact.value_or(-999);
  return positions;
}

TEST_F(CurvePages, TheDeviceCurvesAreChosenFromTheHardwareListAndAChoiceLeftAloneKeepsItsIndex) {
  addCurve("Soft");
  addCurve("");
  addCurve("Soft");
  addCurve("(no)");
  TavuMateriel& hw = hardware();
  // Indices count from 0, so 1 is the curve with the empty name, which the page shows as "curseurs
  // (1)".
  hw.equalizerin = 1;
  hw.equalizerout = 7;  // past the list
  hw.compressorin = 2;  // the second "Soft"
  hw.compressorout = -1;
  PageValues values = open(equaliserCompressorPage(), &hw);
  // The leading "(no)" moves each curve one entry down: index i stands at entry i + 1. The list
  // holds "Soft" and "(no)" twice, so the text alone does not tell which index is stored.
  const ChoiceList entries = {"(no)", "Soft", "curseurs (1)", "Soft", "(no)"};
  for (const char* name : {"nrEqualizerIn", "nrEqualizerOut", "nrCompresseurIn", "nrCompresseurOut"})
    EXPECT_EQ(values.at(name).items, entries) << name;
  EXPECT_EQ(values.at("nrEqualizerIn").text, "curseurs (1)");
  EXPECT_EQ(values.at("nrEqualizerOut").text, "(no)") << "an index past the list shows no curve";
  EXPECT_EQ(values.at("nrCompresseurIn").text, "Soft");
  EXPECT_EQ(values.at("nrCompresseurOut").text, "(no)");
  EXPECT_TRUE(choices[ChoiceListId::table].empty()) << "the shared list stays as it is";

  SaveEffects effects;
  // Nothing is marked as changed yet. Working the indices out again from the texts would turn 7
  // into -1 and the second "Soft" from 2 into 0.
  ASSERT_TRUE(save(values, &hw, effects));
  EXPECT_EQ(hw.equalizerout, 7) << "a stored index the list cannot show is kept";
  EXPECT_EQ(hw.compressorin, 2) << "a shared name left alone keeps the second curve";
  EXPECT_FALSE(effects.hardwareChanged);

  struct Case {
    const char* choice;
    const char* entry;
    int stored;
  };
  // Now each choice is marked, so its text is looked up: "curseurs (1)" gives 1, "Soft" gives the
  // first match 0, and "(no)" gives -1 before the curve of that name at index 3 is considered.
  for (const Case& c : {Case{"nrEqualizerIn", "(no)", -1}, Case{"nrEqualizerOut", "curseurs (1)", 1},
                        Case{"nrCompresseurIn", "Soft", 0}, Case{"nrCompresseurOut", "(no)", -1}}) {
    values[c.choice].text = c.entry;
    values.markChanged(c.choice);
  }
  ASSERT_TRUE(save(values, &hw, effects));
  EXPECT_EQ(hw.equalizerin, -1);
  EXPECT_EQ(hw.equalizerout, 1);
  EXPECT_EQ(hw.compressorin, 0) << "a name chosen takes the first curve with it";
  EXPECT_EQ(hw.compressorout, -1) << "a curve named \"(no)\" cannot be chosen";
}

TEST_F(CurvePages, WithoutCurvesTheDeviceCurvesPageOffersNone) {
  // Index 0 is already past the end of an empty list, so it must show as no curve.
  hardware().compressorout = 0;
  const PageValues values = open(equaliserCompressorPage(), &hardware());
  EXPECT_EQ(values.at("nrCompresseurOut").items, ChoiceList{"(no)"});
  EXPECT_EQ(values.at("nrCompresseurOut").text, "(no)");
}

TEST_F(CurvePages, TheCurvePageShowsThePointsAndKeepsWhatItsControlsCannotShow) {
  SliderRecord curve;  // abscissae and values end at 128
  curve.name = "gentle";
  curve.y[0] = -3;
  PageValues values = open(curveTablePage(), &curve);
  // The sliders run from 0 to 127, so the stored -3 shows as 0 and the stored 128 as 127.
  EXPECT_EQ(shown(values), (Points{0, 16, 32, 48, 64, 80, 96, 112, 127}));
  EXPECT_EQ(exact(values), (Exact{-3, 16, 32, 48, 64, 80, 96, 112, 128})) << "the stored values, unlimited";
  EXPECT_EQ(values.at(curveAbscissa(8)).number, 127);
  EXPECT_EQ(values.at("name").text, "gentle");
  EXPECT_EQ(values.at(kCurveLink).number, 0) << "independent at each fill";

  SaveEffects effects;
  // A save without edits must not write the limited numbers back, or -3 would become 0 and 128
  // would become 127.
  ASSERT_TRUE(save(values, &curve, effects));
  EXPECT_EQ(curve.x[8], 128);
  EXPECT_EQ(curve.y[8], 128);
  EXPECT_EQ(curve.y[0], -3);
  EXPECT_EQ(effects.itemLabel, "gentle");

  set(values, curveSlider(8), 100);
  set(values, curveAbscissa(3), 50);
  // The name gets no change mark, yet the save below is expected to store it.
  values["name"].text = "firm";
  ASSERT_TRUE(save(values, &curve, effects));
  EXPECT_EQ(curve.y[8], 100);
  EXPECT_EQ(curve.x[3], 50);
  // The keeping works control by control: editing abscissa 3 does not make the save rewrite
  // abscissa 8 with the 127 it shows.
  EXPECT_EQ(curve.x[8], 128);
  EXPECT_EQ(curve.name, "firm");
}

// Abscissae that do not rise strictly give no slope to follow: the save is
// refused, with its reason, and nothing is written.
TEST_F(CurvePages, ACurveWhoseAbscissaeDoNotRiseIsRefused) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> typed;  // point, abscissa
    bool saved;
  };
  // A new record has abscissae 0, 16, 32 and so on up to 128. Point 4 at 48 therefore meets point
  // 3, and 17 at point 0 passes the 16 of point 1. In the last row 127 is accepted because the
  // untouched end still counts as its stored 128, not as the 127 on display.
  const Case cases[] = {
      {"rising", {{0, 5}, {8, 127}}, true},
      {"two equal", {{4, 48}}, false},
      {"falling", {{2, 40}, {3, 35}}, false},
      {"the first above the second", {{0, 17}}, false},
      {"a kept last abscissa above the range", {{7, 127}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SliderRecord curve;
    curve.name = "before";
    PageValues values = open(curveTablePage(), &curve);
    for (auto [point, abscissa] : c.typed) set(values, curveAbscissa(point), abscissa);
    set(values, curveSlider(4), 90);
    // The name and a slider are edited as well, so a refused save that had written some of the
    // fields would be noticed.
    values["name"].text = "after";
    SaveEffects effects;
    EXPECT_EQ(save(values, &curve, effects), c.saved);
    if (c.saved) {
      EXPECT_FALSE(effects.refusal);
      EXPECT_EQ(curve.y[4], 90);
      continue;
    }
    EXPECT_EQ(effects.refusal, std::string(kAbscissaeNotRising));
    // A newly made record serves as the reference for the points, since the curve under test
    // started as one.
    const SliderRecord untouched;
    EXPECT_EQ(curve.x, untouched.x);
    EXPECT_EQ(curve.y, untouched.y);
    EXPECT_EQ(curve.name, "before");
  }
}

// The slider moves as the panel hands them to the page: the moved slider
// shows its new value, the others follow by the link mode.
TEST_F(CurvePages, LinkedSlidersFollowByTheirMode) {
  struct Move {
    int point, value;
  };
  struct Case {
    const char* what;
    // 0 moves the slider alone, 1 pulls the others less the further away they are, and 2 shifts
    // them all by the same amount.
    int mode;
    Points start;
    std::vector<Move> moves;
    Exact exact;
    // The exact position cut down to a whole number and held within 0 to 127: 66.5 shows as 66,
    // 147 as 127 and -3 as 0.
    Points shown;
  };
  const Points flat{64, 64, 64, 64, 64, 64, 64, 64, 64};
  // In elastic mode a slider d places away moves by the shift divided by d + 1. For a shift of 10
  // that is 5 for the neighbour, 10/3 two places away, then 2.5 and 2.
  const double third = 64 + 10.0 / 3;
  // Positions beyond the range are remembered: raising point 4 from 90 to 110 takes 127 to 147,
  // and going back to 90 restores 127. Fractions are remembered too: two elastic steps of 1 move
  // the neighbour by 0.5 twice, to 65, where starting again from the displayed 64 would never get
  // there.
  const Case cases[] = {
      {"independent", 0, flat, {{4, 74}}, {64, 64, 64, 64, 74, 64, 64, 64, 64}, {64, 64, 64, 64, 74, 64, 64, 64, 64}},
      {"linked", 2, flat, {{4, 74}}, {74, 74, 74, 74, 74, 74, 74, 74, 74}, {74, 74, 74, 74, 74, 74, 74, 74, 74}},
      {"elastic",
       1,
       flat,
       {{4, 74}},
       {66, 66.5, third, 69, 74, 69, third, 66.5, 66},
       {66, 66, 67, 69, 74, 69, 67, 66, 66}},
      {"elastic from an end",
       1,
       flat,
       {{0, 54}},
       {54, 59, 64 - 10.0 / 3, 61.5, 62, 64 - 10.0 / 6, 64 - 10.0 / 7, 62.75, 64 - 10.0 / 9},
       {54, 59, 60, 61, 62, 62, 62, 62, 62}},
      {"linked past the top and back",
       2,
       {100, 110, 120, 125, 90, 127, 0, 10, 126},
       {{4, 110}, {4, 90}},
       {100, 110, 120, 125, 90, 127, 0, 10, 126},
       {100, 110, 120, 125, 90, 127, 0, 10, 126}},
      {"linked past the top",
       2,
       {100, 110, 120, 125, 90, 127, 0, 10, 126},
       {{4, 110}},
       {120, 130, 140, 145, 110, 147, 20, 30, 146},
       {120, 127, 127, 127, 110, 127, 20, 30, 127}},
      {"linked below the bottom, step by step",
       2,
       {3, 10, 20, 30, 40, 50, 60, 70, 80},
       {{1, 5}, {1, 4}},
       {-3, 4, 14, 24, 34, 44, 54, 64, 74},
       {0, 4, 14, 24, 34, 44, 54, 64, 74}},
      {"elastic fractions add up",
       1,
       flat,
       {{4, 65}, {4, 66}},
       {64.4, 64.5, 64 + 2.0 / 3, 65, 66, 65, 64 + 2.0 / 3, 64.5, 64.4},
       {64, 64, 64, 65, 66, 65, 64, 64, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SliderRecord curve;
    curve.y = c.start;
    PageValues values = open(curveTablePage(), &curve);
    // The mode is set after the fill, because a fill puts it back to independent.
    values[kCurveLink].number = c.mode;
    for (const Move& move : c.moves) {
      // The new number is in place before onMove runs, so the shift has to come from the position
      // remembered for that slider.
      values[curveSlider(move.point)].number = move.value;
      page.onMove(context(&curve), curveSlider(move.point), values);
    }
    EXPECT_EQ(shown(values), c.shown);
    const Exact positions = exact(values);
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(positions[i], c.exact[i]) << "point " << i;
    EXPECT_EQ(curve.y, c.start) << "the record waits for OK";
  }
}

TEST_F(CurvePages, ASliderMoveShowsTheStoredAbscissa) {
  SliderRecord curve;
  PageValues values = open(curveTablePage(), &curve);
  values[curveAbscissa(2)].number = 40;  // typed, not saved
  values[curveSlider(2)].number = 77;
  page.onMove(context(&curve), curveSlider(2), values);
  // The 32 is the record's abscissa for point 2, not the typed 40, while 77 comes from the slider
  // just moved.
  EXPECT_EQ(statusMessage(), "x=32 y=77");
}

// The drawing shows the curve as the engine reads it: flat before the first
// point and after the last, straight between the points.
TEST_F(CurvePages, TheDrawingFollowsTheCurveTheControlsHold) {
  SliderRecord curve;
  curve.x = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  curve.y = {0, 10, 20, 30, 40, 50, 60, 70, 80};
  PageValues values = open(curveTablePage(), &curve);
  values[curveSlider(8)].number = 100;  // moved, not saved
  // An area of 128 by 128 gives one pixel per value. Rows count downwards, so height h lies on row
  // 127 - h.
  const Drawing drawing = page.onDraw(context(&curve), kCurveDrawing, values, 128, 128);
  const Drawing::Stroke* line = nullptr;
  const Drawing::Stroke* dots = nullptr;
  for (const Drawing::Stroke& stroke : drawing.strokes) {
    if (stroke.dots) dots = &stroke;
    // The curve is recognised by having one point for each of the 128 columns, which sets it apart
    // from any other stroke without dots.
    if (!stroke.dots && stroke.points.size() == 128) line = &stroke;
  }
  ASSERT_TRUE(line && dots);
  auto heightAt = [&](int v) { return 127 - line->points[v].y; };
  EXPECT_EQ(heightAt(0), 0);
  EXPECT_EQ(heightAt(15), 5);
  // The last slider now stands at 100, so column 85 lies midway between 70 at column 80 and 100 at
  // column 90. The record's own 80 would give 75.
  EXPECT_EQ(heightAt(85), 85) << "half way from 70 to 100";
  EXPECT_EQ(heightAt(127), 100);
  ASSERT_EQ(dots->points.size(), 9u);
  EXPECT_EQ(dots->points[8].x, 90);
  EXPECT_EQ(dots->points[8].y, 27);
}
}  // namespace

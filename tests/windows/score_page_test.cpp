// The score window's layout: the rolling page of line slots, the bands of
// a line, the play-order submenu and the measure lookups.

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine_locks.h"
#include "engine/status_message.h"
#include "tests/engine/score/score_builder.h"
#include "tests/windows/performance_window_fixture.h"
#include "windows/score_window.h"

namespace {
// Exercises the score window's layout by building small scores, drawing them and comparing slots,
// band heights and pixels with the expected ones. Scores are edited between lockEngine and
// unlockEngine, while drawing and hit tests started by the helpers hold the score mutex instead.
// Many tests draw the page twice with one thing changed and look at the rows that differ, so
// everything else on the page must stay still between the two drawings. Settings are written
// straight into the user record and take effect at the next full redraw.
constexpr int kQuarter = 960;
constexpr int kBar = 4 * kQuarter;

class ScorePage : public PerformanceWindowTest<tavuScore> {
 protected:
  ScorePage() {
    hardware().optmisechan = 0;
    user().unitperline = 4;  // one 4/4 measure a line
    user().lineperpage = 4;
  }
  // `systems` systems of `measures` measures each, a note a measure.
  void build(int systems, int measures) {
    lockEngine();
    for (int s = 0; s < systems; ++s) {
      SystemRecord& system = addSystem();
      system.name = "S" + std::to_string(s);
      // Pitches run from 60 to 64 and start over, so measure 5 has pitch 60 again and a long score
      // keeps a narrow pitch range.
      for (int m = 0; m < measures; ++m) addEvent(system, m * kBar, kQuarter, {60 + m % 5});
    }
    unlockEngine(true, false);
  }
  TavuPartition& score() { return *currentSolution->score; }
  // The size change reaches the window as an event, so it is settled first; the redraw after it
  // then works with the new size.
  void openSized(wxSize client) {
    open();
    window->SetClientSize(client);
    settle();
    window->redrawLocked();
  }
  // The slot array has a fixed size; only its first linesPerPage entries belong to the current
  // page.
  std::vector<int> slots() const {
    return std::vector<int>(window->slotLine.begin(), window->slotLine.begin() + window->linesPerPage);
  }
  wxColour shown(int x, int y) const {
    // Reads the canvas's own bitmap, not the screen, so windows lying over it cannot change the
    // colour.
    const wxImage image = window->canvas()->bitmap().ConvertToImage();
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
  }
  // One system of two events, the first one carrying `text`.
  ScoreEvent& buildMarked(const std::string& text) {
    lockEngine();
    SystemRecord& system = addSystem();
    // This reference is used after the next addEvent and long after the function returns, so an
    // event must keep its address while its system grows.
    ScoreEvent& marked = addEvent(system, 0, kQuarter, {60});
    addEvent(system, kBar, kQuarter, {62});
    marked.name = text;
    unlockEngine(true, false);
    return marked;
  }
  // The page laid out and drawn afresh.
  wxImage redrawn() {
    lockScoreMutex();
    window->redrawScore(true);
    unlockScoreMutex();
    return window->canvas()->bitmap().ConvertToImage();
  }
  // The same once `event` carries `text`.
  wxImage drawnWith(ScoreEvent& event, const std::string& text) {
    // The lock is released before redrawn() takes the score mutex, so this helper never holds both
    // by its own doing.
    lockEngine();
    event.name = text;
    unlockEngine(true, false);
    return redrawn();
  }
};

// The rows in which two drawings of the page differ.
std::vector<int> differingRows(const wxImage& a, const wxImage& b) {
  std::vector<int> rows;
  // Pictures of unequal size give a row that cannot exist. An empty list would read as "no
  // difference", and the byte comparison below would run past the smaller picture.
  if (a.GetSize() != b.GetSize()) return {-1};
  const int rowBytes = 3 * a.GetWidth();
  for (int y = 0; y < a.GetHeight(); ++y)
    if (!std::equal(a.GetData() + y * rowBytes, a.GetData() + (y + 1) * rowBytes, b.GetData() + y * rowBytes))
      rows.push_back(y);
  return rows;
}

TEST_F(ScorePage, TheRollingPageReplacesItsOldestLineInPlace) {
  build(1, 9);  // and the end marker's line
  openSized({600, 400});
  ASSERT_TRUE(window->layoutReady);
  // Nine measures at one a line, plus the end marker's line, make ten.
  ASSERT_EQ(score().order.layout->lineCount, 10);
  struct Case {
    int followed;
    std::vector<int> slots;
    int newestSlot;
  } cases[] = {
      {5, {4, 5, 6, 7}, 3},
      {6, {8, 5, 6, 7}, 0},
      {9, {8, 9, 10, 11}, 3},  // 10 and 11 past the end: blank slots
      {0, {0, 1, 2, 3}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.followed);
    window->followedLine = c.followed;
    // Emptying the slots makes each case independent of the page the previous one left.
    window->slotLine.fill(-1);
    window->redrawScore(false);
    EXPECT_EQ(slots(), c.slots);
    for (int slot = 0; slot < 4; ++slot) {
      const int middle = window->slotBaseline[slot] - window->lineHeight / 2;
      // The mark is looked for 7 pixels right of the lines, at half the height of each slot; a
      // dark red channel there means the mark is present.
      const wxColour strip = shown(window->lineWidth + 7, middle);
      EXPECT_EQ(strip.Red() < 60, slot == c.newestSlot) << "the newest line's mark, slot " << slot;
    }
  }
}

TEST_F(ScorePage, TheBandsComeFromTheWindowAndTheSettings) {
  build(1, 4);
  openSized({600, 400});
  user().lineperpage = 3;
  window->redrawScore(true);
  EXPECT_EQ(window->lineHeight, 131);
  // A client width of 600 leaves 20 pixels to the right of the lines.
  EXPECT_EQ(window->lineWidth, 580);
  // Notes over five semitones are spread as twelve.
  EXPECT_FLOAT_EQ(window->pixelsPerSemitone, static_cast<float>(window->staffHeight) / 12);
  EXPECT_EQ(window->allBands, window->lowerBands + window->textBand);
  // Too small for the bands: a message instead of the page.
  user().lineperpage = 12;
  // Cleared by hand, so the check at the end shows that the redraw did not set it again. Twelve
  // lines in 120 pixels would leave ten pixels each.
  window->layoutReady = false;
  window->SetClientSize(600, 120);
  settle();
  window->redrawScore(true);
  EXPECT_FALSE(window->layoutReady);
}

TEST_F(ScorePage, LinesPerPageStayWithinTheSlots) {
  build(1, 14);
  for (int lines : {0, -3, 40, 12}) {
    SCOPED_TRACE(lines);
    user().lineperpage = lines;
    // The old window must be closed and its deletion settled before open() overwrites the pointer.
    // The first pass has no window yet.
    if (window) window->Close(true);
    settle();
    openSized({600, 900});
    EXPECT_GE(window->linesPerPage, 1);
    EXPECT_LE(window->linesPerPage, tavuScore::kLineSlots);
  }
  // Twelve was the last setting tried, and the score's fifteen lines are enough to fill all twelve
  // slots.
  EXPECT_EQ(slots(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(ScorePage, TheGoToSystemMenuFollowsThePlayOrder) {
  build(2, 2);
  score().order.system[2] = 0;  // S0, S1, S0 again, then the end marker
  score().order.system[3] = 2;
  score().order.count = 4;
  // Nothing changes between these two calls. They put the hand-written play order through the same
  // unlockEngine(true, false) that ends the other score edits here, before the window opens.
  lockEngine();
  unlockEngine(true, false);
  openSized({600, 400});
  std::vector<std::string> labels;
  for (const wxMenuItem* item : window->goToSystemMenu->GetMenuItems())
    labels.push_back(item->GetItemLabelText().utf8_string());
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[0], "S0");
  EXPECT_EQ(labels[1], "S1");
  EXPECT_EQ(labels[2], "S0 #2");
}

TEST_F(ScorePage, EventsDrawTheirBarsAndAnswerTheHitTest) {
  lockEngine();
  SystemRecord& system = addSystem();
  addEvent(system, 0, kQuarter, {60, 64, 67});
  ScoreEvent& staccato = addEvent(system, kBar, 2 * kQuarter, {62});
  staccato.name = "staccato";
  addEvent(system, 2 * kBar, kQuarter, {65});
  unlockEngine(true, false);
  openSized({600, 400});
  ASSERT_TRUE(window->layoutReady);
  const int baseline = window->slotBaseline[0];
  // Gives the place where a voice 0 bar of the first line is expected. Each line holds one
  // measure, so ticks count from the start of the measure; the products are truncated to whole
  // pixels.
  auto rhythmBar = [&](int measureTick, int ticks) {
    return wxRect(static_cast<int>(measureTick * window->pixelsPerTick) + window->leftMargin,
                  baseline - window->voiceBandOffset[0] + 4, static_cast<int>(ticks * window->pixelsPerTick), 4);
  };
  // Voice 0 stands on the first event: its cursor is highlighted.
  const wxRect first = rhythmBar(0, kQuarter);
  EXPECT_EQ(shown(first.x + 1, first.y - 2), wxColour(255, 0, 0)) << "the cursor";
  EXPECT_EQ(window->cursorOrder[0], 0);
  EXPECT_EQ(window->cursorEvent[0], 0);
  EXPECT_EQ(shown(first.x + 1, first.y + 1), wxColour(128, 128, 128)) << "an idle bar";
  // The hit test: a bar, a note of the pitch area, nothing.
  struct Case {
    wxPoint at;
    ScorePlace event;
    int note;
  } cases[] = {
      {first.GetPosition() + wxPoint(2, 1), {0, 0}, -1},
      {wxPoint(first.x + 2, baseline - window->allBands - static_cast<int>((67 - 60) * window->pixelsPerSemitone) + 1),
       {0, 0},
       2},
      {wxPoint(window->lineWidth - 20, baseline - 5), {-1, -1}, -1},
  };
  // A hit has two results: the returned place names the play-order entry and event, and
  // hoveredNote tells which note of the chord was met. It is 2 for pitch 67 in {60, 64, 67}, and
  // -1 on a rhythm bar or on nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    lockScoreMutex();
    const ScorePlace found = window->drawScore(false, c.at, nullptr);
    unlockScoreMutex();
    EXPECT_EQ(found, c.event);
    EXPECT_EQ(window->hoveredNote, c.note);
  }
  // A staccato bar is half its rhythm; the others lose 3 pixels.
  const wxRect half = rhythmBar(0, 2 * kQuarter);
  const int secondLine = window->slotBaseline[1];
  const int y = secondLine - window->voiceBandOffset[0] + 4 + 1;
  // The event lasts 1920 ticks, so its staccato bar ends at the width of 960. One probe lies just
  // inside that end and the other just past it, where a full-length bar would still be grey.
  EXPECT_EQ(shown(window->leftMargin + half.width / 2 - 1, y), wxColour(128, 128, 128));
  EXPECT_NE(shown(window->leftMargin + half.width / 2 + 2, y), wxColour(128, 128, 128));
}

TEST_F(ScorePage, DynamicsAndPedalMarksDrawTheirGlyphs) {
  ScoreEvent& marked = buildMarked("Ped p");
  openSized({600, 400});
  ASSERT_TRUE(window->scoreHasGlyphs);
  const wxImage downSoft = drawnWith(marked, "Ped p");
  const wxImage upLoud = drawnWith(marked, "* fff");
  const std::vector<int> rows = differingRows(downSoft, upLoud);
  ASSERT_FALSE(rows.empty()) << "other marks, other glyphs";
  // Only the glyphs differ, in their band over the first line.
  const int top = window->slotBaseline[0] - window->restHeight / 4 - window->glyphBand - window->chordInfoBands;
  EXPECT_GE(rows.front(), top);
  EXPECT_LT(rows.back(), top + window->restHeight);
}

TEST_F(ScorePage, TheWordsOfAnEventStandInTheirBandAboveTheNotes) {
  user().synthesisgraphical = 0;  // notes with tuplet marks over them
  // No pitch area and no beat lines: both reach down to the words' band,
  // whose height moves them.
  user().displayvoice = 0;
  user().displayBeatMarks = 0;
  ScoreEvent& marked = buildMarked("");
  openSized({600, 400});
  const wxImage bare = redrawn();
  const wxImage worded = drawnWith(marked, "legato");
  ASSERT_GT(window->textBand, 0);
  const std::vector<int> rows = differingRows(bare, worded);
  ASSERT_FALSE(rows.empty()) << "the words are drawn";
  const int baseline = window->slotBaseline[0];
  // allBands is lowerBands plus textBand, so these two checks together confine the change to the
  // text band.
  EXPECT_GE(rows.front(), baseline - window->allBands);
  EXPECT_LT(rows.back(), baseline - window->lowerBands) << "the words ran into the notes' bands";
}

// The pitch area has no traditional notation: asked for, it keeps its bars.
TEST_F(ScorePage, ThePitchAreaShowsTheNotesInEitherDrawing) {
  lockEngine();
  addEvent(addSystem(), 0, kQuarter, {60, 64, 67});
  unlockEngine(true, false);
  for (int voiceGraphical : {1, 0}) {
    SCOPED_TRACE(voiceGraphical);
    user().voicegraphical = voiceGraphical;
    user().synthesisgraphical = voiceGraphical;
    // Opened on the first pass only; the second keeps the same window and relies on redrawn() to
    // take up the changed settings.
    if (!window) openSized({600, 400});
    redrawn();
    const int baseline = window->slotBaseline[0];
    const wxPoint top(window->leftMargin + 2,
                      baseline - window->allBands - static_cast<int>((67 - 60) * window->pixelsPerSemitone) + 1);
    lockScoreMutex();
    const ScorePlace found = window->drawScore(false, top, nullptr);
    unlockScoreMutex();
    EXPECT_EQ(found, std::make_pair(0, 0));
    EXPECT_EQ(window->hoveredNote, 2);
  }
}

TEST_F(ScorePage, TheChordBandShowsTheTextsItsSwitchesAskFor) {
  ScoreEvent& marked = buildMarked("[Cm] {jazz}");
  user().displaychord = 1;
  user().displaychordname = 1;
  openSized({600, 400});
  const wxImage both = drawnWith(marked, "[Cm] {jazz}");
  // Integer arithmetic: a text height of 15 gives a band of 18.
  const int band = window->chordTextHeight * 12 / 10;
  ASSERT_GT(band, 0);
  ASSERT_EQ(window->chordBand, band);
  // Each switch setting draws what both switches draw of the text it keeps.
  struct Case {
    const char* name;
    bool chords, cellNames;
    int chordBand;
    const char* kept;
  } cases[] = {
      {"chords alone", true, false, band, "[Cm]"},
      {"cell names alone", false, true, band, "{jazz}"},
      {"neither", false, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    user().displaychord = c.chords;
    user().displaychordname = c.cellNames;
    const wxImage shown = drawnWith(marked, "[Cm] {jazz}");
    EXPECT_EQ(window->chordBand, c.chordBand);
    // Guards the comparison below: a switch without effect would leave the picture equal to the
    // one with both texts.
    EXPECT_FALSE(differingRows(shown, both).empty());
    // Both switches go back on before the reference is drawn, because it must show all of the
    // shortened text. The picture under test was already taken.
    user().displaychord = 1;
    user().displaychordname = 1;
    EXPECT_EQ(differingRows(shown, drawnWith(marked, c.kept)), std::vector<int>{});
  }
}

TEST_F(ScorePage, ANewLayoutLeavesNoCursorWhereTheBandsUsedToBe) {
  buildMarked("[Cm]");
  openSized({600, 400});
  // A copy, since the redraw records a new rectangle in the same place.
  const wxRect before = window->voiceCursorRect[0];
  ASSERT_GT(window->chordBand, 0);
  user().displaychord = 0;
  const wxImage moved = redrawn();
  ASSERT_NE(window->voiceCursorRect[0], before) << "the voice's band moved down";
  // If the first drawing had painted the cursor at its old rectangle, the second, which starts
  // from the new one, would differ from it.
  EXPECT_EQ(differingRows(moved, redrawn()), std::vector<int>{});
}

TEST_F(ScorePage, SystemColoursCycleThroughFifteen) {
  struct Case {
    int index;
    std::string colour;
  } cases[] = {{0, "GREEN"}, {3, "BLUE"}, {13, "MAGENTA"}, {14, "WHITE"}, {15, "GREEN"}, {-1, "WHITE"}};
  // The index wraps both ways: 15 is 0 again, and -1 is 14.
  for (const Case& c : cases) EXPECT_EQ(tavuScore::colourFromName(c.index), c.colour) << c.index;
}

TEST_F(ScorePage, MeasureLookupsNameTheMeasure) {
  build(2, 3);
  openSized({600, 400});
  int order = -1, measure = -1;
  setStatusMessage(std::string("before"));
  // Two systems of three measures are numbers 0 to 5 and the end marker is 6, so 7 is the first
  // number refused. A refused lookup leaves the status message alone.
  EXPECT_FALSE(window->findMeasureAlongOrder(7, order, measure)) << "past the end marker's measure";
  EXPECT_EQ(statusMessage(), "before");
  // Numbers count from 0 along the play order: 4 less the three measures of S0 is measure 1 of
  // entry 1. The message counts from 1 and says 5.
  ASSERT_TRUE(window->findMeasureAlongOrder(4, order, measure));
  EXPECT_EQ(order, 1);
  EXPECT_EQ(measure, 1);
  EXPECT_EQ(statusMessage(), "S1 : [5/5] 5");
  ASSERT_TRUE(window->findMeasureAtLine(2, order, measure));
  EXPECT_EQ(order, 0);
  EXPECT_EQ(measure, 2);
  EXPECT_EQ(statusMessage(), "S0 : [3/3] 3");
  EXPECT_FALSE(window->findMeasureAtLine(40, order, measure));
}
}  // namespace

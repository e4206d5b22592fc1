// The score window's notation: the music-font characters of note values
// and time signatures, and a band drawn with them.

#include <gtest/gtest.h>

#include "engine/engine_locks.h"
#include "tests/engine/score/score_builder.h"
#include "tests/windows/performance_window_fixture.h"
#include "windows/score_window.h"

namespace {
// Checks notation from single character codes up to a finished picture. The first two tests fill a
// record by hand and call the conversion functions directly, so they need no window. The last one
// builds a score under the engine lock, opens the window over it, then reads both the drawn bitmap
// and the answer of the hit test.
TEST(NoteGlyphs, EachValueHasItsHeadDotsAndTuplet) {
  struct Case {
    int code;
    bool rest;
    bool beamed;
    const char* head;
    const char* tuplet;
  } cases[] = {
      {9, false, false, "R", ""},    {11, false, false, "S^", ""}, {16, false, false, "S", "w"},
      {24, false, false, "U", "ut"}, {7, true, false, "Y^", ""},   {17, false, true, "R", ""},
      {8, false, true, "Q", "w"},    {0, false, false, "P^^", ""}, {22, true, false, "\\", ""},
      {28, false, false, "", ""},    {29, true, false, "H", ""},   {30, false, false, "", ""},
  };
  for (const Case& c : cases) {
    ScoreEventPiece piece;
    piece.valueCode = c.code;
    piece.isRest = c.rest;
    piece.beamsToNext[0] = c.beamed ? 2 : 0;
    wxString head, tuplet;
    noteGlyphCodes(piece, head, tuplet);
    EXPECT_EQ(head, c.head) << c.code;
    EXPECT_EQ(tuplet, c.tuplet) << c.code;
  }
}

TEST(TimeSignatures, DigitsOrSigns) {
  struct Case {
    int upper, sum, lower;
    bool shortBeat;
    std::vector<wxString> texts;
  } cases[] = {
      {12, 12, 8, false, {"ab", " r"}}, {3, 3, 4, true, {"c", "n"}},  {4, 4, 4, true, {";"}},
      {2, 2, 2, true, {":"}},           {4, 4, 4, false, {"d", "n"}},
  };
  // The flag alone separates the two 4/4 rows: set, it gives the single text ";", clear, it gives
  // "d" over "n". The 3/4 row keeps two texts although its flag is set.
  for (const Case& c : cases) {
    TempoRecord metre;
    metre.shownNumerator = c.upper;
    metre.numeratorSum = c.sum;
    metre.shownDenominator = c.lower;
    EXPECT_EQ(timeSignatureTexts(metre, c.shortBeat), c.texts) << c.upper << "/" << c.lower;
  }
}

class ScoreNotation : public PerformanceWindowTest<tavuScore> {
 protected:
  ScoreNotation() {
    hardware().optmisechan = 0;
    user().synthesisgraphical = 0;
    user().unitperline = 8;
    lockEngine();
    SystemRecord& system = addSystem();
    system.name = "N";
    // Eight quarters fill the eight units of one line; the last starts at tick 6720 with pitch 67.
    for (int beat = 0; beat < 8; ++beat) addEvent(system, beat * 960, 960, {60 + beat});
    unlockEngine(true, false);
  }
};

TEST_F(ScoreNotation, TheBandDrawsItsNotesWithTheMusicFont) {
  open();
  window->SetClientSize(800, 500);
  settle();
  window->redrawLocked();
  ASSERT_TRUE(window->layoutReady);
  EXPECT_FALSE(window->synthesisGraphical) << "the music font is there";
  const ScoreEvent& first = *currentSolution->score->systems.at(0)->events.at(0);
  ASSERT_TRUE(first.voiceGroup);
  // The first note's cursor was recorded where the first note stands, and
  // its head holds ink of the voice's colour.
  const wxRect cursor = window->voiceCursorRect[0];
  ASSERT_GT(cursor.width, 0);
  const wxImage page = window->canvas()->bitmap().ConvertToImage();
  int ink = 0;
  // A pixel counts as ink only when all three channels are below 100, so a brightly coloured
  // cursor or a grey of 128 adds nothing.
  for (int y = cursor.y - window->restHeight / 2; y < cursor.y + window->restHeight / 2; ++y)
    for (int x = cursor.x + 4; x < cursor.x + 4 + window->restWidth; ++x)
      ink += page.GetRed(x, y) < 100 && page.GetGreen(x, y) < 100 && page.GetBlue(x, y) < 100;
  EXPECT_GT(ink, 10);
  lockScoreMutex();
  // Given a point, drawScore answers which event lies there. With a restHeight of 32 the probe
  // sits at cursor.y - 14 + 16, two pixels below the cursor's top.
  const ScorePlace found = window->drawScore(
      false,
      wxPoint(cursor.x + 4 + window->restWidth / 2, cursor.y - 7 * window->restHeight / 16 + window->restHeight / 2),
      nullptr);
  unlockScoreMutex();
  EXPECT_EQ(found, std::make_pair(0, 0));
}
}  // namespace

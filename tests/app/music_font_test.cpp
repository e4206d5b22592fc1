// The music font the score window writes with: the application loads it
// from the program folder, each character the window writes draws a symbol
// of its own, and the symbols that go with a note sit where a note drawn at
// the same point needs them.

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/font.h>
#include <wx/fontenum.h>
#include <wx/image.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/my_app.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace {
// Judges the font by the pixels it leaves. inkOf draws a text at one fixed point on a white bitmap
// and reduces it to bounds relative to that point, samePicture compares two whole bitmaps, and
// textWidth and textHeight ask a device context for the measured size. The tests only look the
// font up by its face name, so it has to be registered before they run. Bounds and pictures can be
// compared with one another because every text is drawn on the same paper size, at the same origin
// and point size.
constexpr int kPointSize = 40;
constexpr int kWidth = 420;
constexpr int kHeight = 320;
// The margin of 60 pixels keeps ink that falls left of or above the drawing point on the paper,
// where it gives negative bounds instead of being cut off.
const wxPoint kOrigin(60, 60);

// An unknown face name can still give a usable font, because the system may substitute another;
// the face name and the pictures are therefore tested separately.
wxFont musicFont() {
  return wxFont(kPointSize, wxFONTFAMILY_DECORATIVE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "sorvalinte");
}

// A character the music font lacks is drawn by the system's fonts.
std::vector<wxFont> ordinaryFonts() {
  // These fonts have the size of the music font, so a character borrowed from one of them would
  // leave an identical picture.
  std::vector<wxFont> fonts;
  for (wxFontFamily family : {wxFONTFAMILY_DEFAULT, wxFONTFAMILY_SWISS, wxFONTFAMILY_ROMAN, wxFONTFAMILY_TELETYPE})
    fonts.emplace_back(kPointSize, family, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
  return fonts;
}

// What a text leaves on white paper, its bounds relative to the point it was
// drawn at.
struct Ink {
  wxImage image;
  // Counts the dark pixels only. When it is 0 the four bounds mean nothing, so check it before
  // relying on them.
  size_t pixels = 0;
  // The right and bottom bounds are the last dark column and row themselves, not the ones after
  // them.
  int left = 0, top = 0, right = 0, bottom = 0;
  int middleY() const { return (top + bottom) / 2; }
};

Ink inkOf(const wxString& text, const wxFont& font) {
  wxBitmap bitmap(kWidth, kHeight, 24);
  {
    // The inner block destroys the device context before the bitmap is converted: a bitmap still
    // selected into a context should not be read.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(font);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(text, kOrigin);
  }
  Ink ink;
  ink.image = bitmap.ConvertToImage();
  // The bounds start inside out so that the first dark pixel sets all four. A text without ink
  // keeps them: left becomes 420 - 60 = 360 and right -1 - 60 = -61.
  ink.left = kWidth;
  ink.top = kHeight;
  ink.right = -1;
  ink.bottom = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Black on white makes one channel enough. The pale edge pixels of antialiasing, at 128 or
      // more, are not counted as ink.
      if (ink.image.GetGreen(x, y) >= 128) continue;
      ++ink.pixels;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  // From paper to drawing point: a dark column at x = 75 becomes 15, one at x = 55 becomes -5.
  ink.left -= kOrigin.x;
  ink.right -= kOrigin.x;
  ink.top -= kOrigin.y;
  ink.bottom -= kOrigin.y;
  return ink;
}

bool samePicture(const Ink& a, const Ink& b) {
  // Three bytes for each of 420 x 320 pixels, 403200 in all. The length is fixed, so both images
  // must come from inkOf.
  return std::memcmp(a.image.GetData(), b.image.GetData(), 3 * size_t{kWidth} * kHeight) == 0;
}

int textHeight(const wxString& text) {
  // The bitmap only gives the context something to draw on; its 8 pixels do not limit the measured
  // text.
  wxBitmap bitmap(8, 8, 24);
  wxMemoryDC dc(bitmap);
  dc.SetFont(musicFont());
  return dc.GetTextExtent(text).GetHeight();
}

// This is the distance the text advances, which can differ from the width of its ink.
int textWidth(const wxString& text) {
  wxBitmap bitmap(8, 8, 24);
  wxMemoryDC dc(bitmap);
  dc.SetFont(musicFont());
  return dc.GetTextExtent(text).GetWidth();
}

struct Symbol {
  const char* text;
  const char* name;
};

// The list is built on the first call and then shared. Its entries point to string literals, which
// live as long as the program.
const std::vector<Symbol>& symbols() {
  static const std::vector<Symbol> all = [] {
    std::vector<Symbol> list = {
        {"P", "whole note"},
        {"Q", "half note"},
        {"R", "quarter note"},
        {"S", "eighth note"},
        {"T", "sixteenth note"},
        {"U", "thirty-second note"},
        {"V", "sixty-fourth note"},
        {"W", "whole rest"},
        {"X", "half rest"},
        {"Y", "quarter rest"},
        {"Z", "eighth rest"},
        {"[", "sixteenth rest"},
        {"\\", "thirty-second rest"},
        {"]", "sixty-fourth rest"},
        {"H", "breve"},
        {"^", "augmentation dot"},
        {"w", "tuplet 3"},
        {"y", "tuplet 5"},
        {"{", "tuplet 7"},
        {"}", "tuplet 9"},
        {"u", "tuplet 10, its 1"},
        {"t", "tuplet 10, its 0"},
        {"E", "staccato"},
        {"F", "tenuto"},
        {"D", "marcato"},
        {"I", "fermata"},
        {"G", "pause"},
        {">", "p"},
        {"?", "f"},
        {"@", "m"},
        {"B", "crescendo"},
        {"A", "decrescendo"},
        {"<", "pedal down"},
        {"=", "pedal up"},
        {";", "common time"},
        {":", "alla breve"},
    };
    // The position in the array is the digit drawn, so the order matters.
    static const char* const kUpper[] = {"`", "a", "b", "c", "d", "e", "f", "g", "h", "i"};
    static const char* const kUpperNames[] = {"upper 0", "upper 1", "upper 2", "upper 3", "upper 4",
                                              "upper 5", "upper 6", "upper 7", "upper 8", "upper 9"};
    for (int digit = 0; digit < 10; ++digit) list.push_back({kUpper[digit], kUpperNames[digit]});
    // The numbers 12, 14 and 16 are single characters here. One index runs through this array and
    // the names below, so both need the same length and order.
    static const char* const kLower[] = {"k", "l", "m", "n", "o", "p", "q", "r", "s", "v", "x", "z"};
    static const char* const kLowerNames[] = {"lower 1", "lower 2", "lower 3", "lower 4",  "lower 5",  "lower 6",
                                              "lower 7", "lower 8", "lower 9", "lower 12", "lower 14", "lower 16"};
    for (size_t i = 0; i < std::size(kLower); ++i) list.push_back({kLower[i], kLowerNames[i]});
    static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (const char* digit : kDigits) list.push_back({digit, digit});
    return list;
  }();
  return all;
}

TEST(MusicFont, IsBuiltInTheProgramFolderAndKnownByItsFaceName) {
  EXPECT_TRUE(wxFileExists(programFolder() + "/sorvalinte.ttf"));
  EXPECT_TRUE(wxFileExists(programFolder() + "/sorvalinte-euterpe-licence.txt"));
  EXPECT_TRUE(wxFileExists(programFolder() + "/sorvalinte-dejavu-licence.txt"));
  // This check tells the real font from a substitute, which the IsOk below would accept as well.
  EXPECT_TRUE(wxFontEnumerator::IsValidFacename("sorvalinte"));
  EXPECT_TRUE(musicFont().IsOk());
}

TEST(MusicFont, AMissingFileIsRefusedWithoutALogMessage) {
  TempFolder folder;
  // The capture has to exist before the call, or a message logged while loading would be missed.
  LogCapture log;
  EXPECT_FALSE(MyApp::loadMusicFont(folder.file("sorvalinte.ttf")));
  EXPECT_TRUE(log.records().empty());
}

TEST(MusicFont, EveryCharacterTheScoreWritesDrawsTheMusicFontsSymbol) {
  for (const Symbol& symbol : symbols()) {
    SCOPED_TRACE(symbol.name);
    const Ink music = inkOf(symbol.text, musicFont());
    // The limit is low enough for the smallest signs, such as the dot, yet refuses an empty glyph.
    EXPECT_GT(music.pixels, 3u) << "nothing to be seen";
    for (const wxFont& ordinary : ordinaryFonts())
      EXPECT_FALSE(samePicture(music, inkOf(symbol.text, ordinary))) << "drawn by " << ordinary.GetFaceName();
  }
}

TEST(MusicFont, NoTwoCharactersDrawTheSameSymbol) {
  std::vector<Ink> inks;
  // Each symbol is drawn once before the comparisons: 68 symbols make 68 x 67 / 2 = 2278 pairs.
  for (const Symbol& symbol : symbols()) inks.push_back(inkOf(symbol.text, musicFont()));
  for (size_t i = 0; i < inks.size(); ++i)
    for (size_t j = i + 1; j < inks.size(); ++j)
      EXPECT_FALSE(samePicture(inks[i], inks[j])) << symbols()[i].name << " and " << symbols()[j].name;
}

TEST(MusicFont, ANoteHasItsHeadInTheMiddleOfTheLine) {
  const int middle = textHeight("R") / 2;
  const Ink whole = inkOf("P", musicFont());
  EXPECT_NEAR(whole.middleY(), middle, 2);
  EXPECT_NEAR(inkOf("H", musicFont()).middleY(), middle, 2);
  // Stems go up from the head: every note ends at the bottom of the head.
  for (const char* note : {"Q", "R", "S", "T", "U", "V"}) {
    SCOPED_TRACE(note);
    const Ink ink = inkOf(note, musicFont());
    EXPECT_NEAR(ink.bottom, whole.bottom, 1);
    // The stem must rise more than a head's height above the head: with a head from 20 to 30, the
    // note has to start above 10.
    EXPECT_LT(ink.top, whole.top - (whole.bottom - whole.top));
    // All of it within the line, so that its measured height holds it.
    EXPECT_GE(ink.top, 0);
    EXPECT_LT(ink.bottom, textHeight(note));
  }
}

TEST(MusicFont, TimeSignatureNumbersStackAboutTheMiddle) {
  struct Pair {
    const char* upper;
    const char* lower;
  };
  // The last three pairs set two upper characters against one lower character holding a two-digit
  // number, so the widths must agree there too.
  const Pair pairs[] = {{"a", "k"}, {"b", "l"}, {"c", "m"}, {"d", "n"},  {"e", "o"},  {"f", "p"},
                        {"g", "q"}, {"h", "r"}, {"i", "s"}, {"ac", "v"}, {"ae", "x"}, {"ag", "z"}};
  const int middle = textHeight("a") / 2;
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(std::string(pair.upper) + " over " + pair.lower);
    const Ink upper = inkOf(pair.upper, musicFont());
    const Ink lower = inkOf(pair.lower, musicFont());
    EXPECT_LT(upper.bottom, lower.top);
    // Antialiasing may reach a pixel over the middle.
    EXPECT_LE(upper.bottom, middle + 1);
    EXPECT_GE(lower.top, middle - 1);
    // With equal advances both numbers can be written from the same x and end together; the ink
    // edges are checked separately below.
    EXPECT_EQ(textWidth(pair.upper), textWidth(pair.lower));
    EXPECT_NEAR(upper.left, lower.left, 1);
    EXPECT_NEAR(upper.right, lower.right, 1);
  }
}

TEST(MusicFont, MarksSitWhereTheNoteDrawnAtTheSamePointNeedsThem) {
  const Ink head = inkOf("P", musicFont());
  const Ink dot = inkOf("^", musicFont());
  EXPECT_GT(dot.left, 0) << "the dot is written after the note";
  EXPECT_GT(dot.middleY(), head.top);
  EXPECT_LT(dot.middleY(), head.bottom);

  const Ink quarter = inkOf("R", musicFont());
  // "ut" is drawn as one text because the tuplet 10 is made of two characters.
  for (const char* over : {"w", "y", "{", "}", "ut", "I", "G"}) {
    SCOPED_TRACE(over);
    EXPECT_LT(inkOf(over, musicFont()).bottom, head.top - (head.bottom - head.top)) << "over the note";
  }
  for (const char* mark : {"w", "y", "{", "}", "ut", "I", "E", "F", "D"}) {
    SCOPED_TRACE(mark);
    const Ink ink = inkOf(mark, musicFont());
    // The centre is that of the whole quarter note, stem included, hence the tolerance of 3
    // pixels.
    EXPECT_NEAR((ink.left + ink.right) / 2, (quarter.left + quarter.right) / 2, 3) << "centred on the head";
  }
  for (const char* under : {"E", "F", "D"}) {
    SCOPED_TRACE(under);
    EXPECT_GT(inkOf(under, musicFont()).top, head.bottom) << "under the head";
  }
}

TEST(MusicFont, OrdinaryDigitsAreAllAsWideAsTheNine) {
  for (const char* digit : {"0", "1", "2", "3", "4", "5", "6", "7", "8"}) {
    SCOPED_TRACE(digit);
    // Equal widths make the width of a number depend only on how many digits it has.
    EXPECT_EQ(textWidth(digit), textWidth("9"));
  }
}
}  // namespace

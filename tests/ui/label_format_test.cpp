// Labels filled by appends read exactly as wxString::Format writes them,
// whatever marks a translation brings.

#include "ui/label_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// One row feeds both sides of the comparison. The number fills the first mark and its half the
// second, so the rows need no expected text of their own.
struct FormatCase {
  const char* what;
  const char* format;
  int number;
  const char* text;
};

TEST(LabelFormat, FillsAsFormatDoes) {
  const FormatCase cases[] = {
      {"an event's place", "temps%d.%d %s", 3, "Piste 1"},
      {"marks with nothing between", "%d%d%s", 12, "Track 2"},
      {"a negative number", "(%d) %d %s", -7, ""},
      {"the lowest number", "%d %d%s", INT_MIN, "x"},
      {"a written percent sign", "100%% %d of %d %s", 0, "notes"},
      {"text beyond ASCII", "Mesure %d é (%d) %s", 5, "Spår"},
      {"a width", "%5d.%d %s", 42, "w"},
      {"flags", "%+d.%-3d %s", 42, "f"},
      {"positions", "%2$d.%1$d %3$s", 8, "p"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The literals are UTF-8 bytes, so they are decoded explicitly; "é" and "Spår" then don't
    // depend on the locale.
    const wxString format = wxString::FromUTF8(c.format), text = wxString::FromUTF8(c.text);
    // Integer division drops the fraction towards zero: 3 gives 3 and 1, -7 gives -7 and -3.
    EXPECT_EQ(LabelFormat(format)(c.number, c.number / 2, text),
              wxString::Format(format, c.number, c.number / 2, text));
  }
}

TEST(LabelFormat, AWriterFillsItsMarkAsItsTextWould) {
  auto notes = [](wxString& out) { out += " Do5 Mi5"; };
  for (const char* format : {"%d %s|", "%d%%%s", "%1$d %2$s"}) {
    SCOPED_TRACE(format);
    // The writer must append exactly the text given to Format as its string argument. For "%d%%%s"
    // both sides read "4% Do5 Mi5".
    EXPECT_EQ(LabelFormat(format)(4, notes), wxString::Format(format, 4, wxString(" Do5 Mi5")));
  }
}

TEST(LabelFormat, ANameOrTheTranslatedDefault) {
  EXPECT_EQ(formatNameOrDefault("Basse", "curseur"), "Basse");
  EXPECT_EQ(formatNameOrDefault("", "curseur"), "curseur");
  // A default holding a format mark comes out as it is.
  EXPECT_EQ(formatNameOrDefault("", "100%d"), "100%d");
}

}  // namespace

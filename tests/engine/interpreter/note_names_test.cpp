// Note names, key names and the texts of items.

#include "engine/interpreter/note_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/solution.h"
#include "tests/support/solution_fixture.h"

namespace {

// A loaded solution with default documents.
class NoteNamesDocuments : public SolutionTest {
 protected:
  // Item summaries read their key names from this list, so tests fill it rather than one of their
  // own.
  ShortcutList& shortcuts() { return currentSolution->hardware->shortcuts; }
};

// Appends the shortcut. Key names are later listed in this order.
void addShortcut(ShortcutList& list, int key, int modifier, int pitch) {
  ShortcutRecord* shortcut = list.insert(nullptr, -1);
  shortcut->key = key;
  shortcut->modifier = modifier;
  shortcut->pitch = pitch;
}

}  // namespace

TEST(NoteNames, ParseReadsNotesPedalsProgrammesAndNumbers) {
  struct Case {
    const char* text;
    int pitch;
  };
  // A pitch is the note's class, plus 1 or minus 1 for each accidental, plus 12 times the octave:
  // "Sol##2" is 7 + 2 + 24 = 33 and "Mi--5" is 4 - 2 + 60 = 62. A missing octave counts as 0, so
  // "Dobb" goes down to -2. Case, blanks and trailing text do not matter. Pedals count from 129
  // and programmes from 135, so "PROG 3" is 138. Text that names nothing gives 0, the same value
  // as a plain "Do". The capped octave is 1000000: 11 + 12 * 1000000 = 12000011.
  const Case cases[] = {
      {"Do#4", 49},
      {"sib3", 46},
      {"LA", 9},
      {"60", 60},
      {"Pedal 2", 131},
      {"prog", 135},
      {"xyz", 0},
      {"Re 4", 50},
      {"C4 and more", 48},
      {"PROG 3", 138},
      {"pedal5", 134},
      {"Pedale", 129},
      {"Sol##2", 33},
      {"Mi--5", 62},
      {"Fa+ 3", 42},
      {"Re # 4", 51},
      {"Dobb", -2},
      {"B3", 47},
      {"Bb3", 46},
      {"H3", 47},
      {"e", 4},
      {"g++1", 21},
      {"Do x", 0},
      {"Re4x", 50},
      {"", 0},
      {"12abc", 12},
      {"  64", 64},
      {"Si9999999999", 12000011},  // an absurd octave is capped, not overflowed
  };
  for (const Case& c : cases) EXPECT_EQ(parseNoteName(c.text), c.pitch) << '"' << c.text << '"';
}

TEST_F(NoteNamesDocuments, ParseTriesTheTranslatorsDegreeNamesFirst) {
  struct Case {
    std::vector<std::pair<int, std::string>> names;
    const char* text;
    int pitch;
  };
  // The longest degree name that begins the text wins, whatever its case: "Tonic 4" matches
  // "tonic" and gives 7 + 48 = 55, while "ton2" matches "Ton" and gives 24. Accidentals and octave
  // follow as for notes, so "X#2" is 1 + 1 + 24 = 26. A degree named "Do" hides the note: "Do4"
  // becomes 9 + 48 = 57 instead of 48.
  const Case cases[] = {
      {{}, "VI3", 45},  // not the shorter "V"
      {{}, "vii-", 10},
      {{}, "Re4", 50},  // no degree begins it
      {{{0, "Ton"}, {7, "tonic"}}, "Tonic 4", 55},
      {{{0, "Ton"}, {7, "tonic"}}, "ton2", 24},
      {{{9, "Do"}}, "Do4", 57},
      {{{1, "X"}, {3, "X"}}, "X#2", 26},  // ties go to the lower degree
      {{{5, ""}}, "xyz", 0},              // an empty name begins nothing
  };
  const std::array<std::string, 12> defaults = translator().degreeNames;
  for (const Case& c : cases) {
    // Each case starts from the default names, otherwise names set by an earlier case would still
    // match.
    translator().degreeNames = defaults;
    for (const auto& [index, name] : c.names) translator().degreeNames[index] = name;
    EXPECT_EQ(parseNoteName(c.text), c.pitch) << '"' << c.text << '"';
  }
}

TEST(NoteNames, TableSpellsAClassInAKey) {
  struct Case {
    int pitch, style, key;
    const char* name;
    int accidental, step;
  };
  // The step counts natural notes from Do at 0 and may leave the octave: "Si#" for class 0 is step
  // -1, the Si below, and "Dob" for class 11 is step 7, the Do above. Pitch and key are both
  // reduced modulo 12, negatives included, so pitch -1 is class 11 and keys 13 and -11 are key 1.
  // The number style prints the pitch unreduced and reports step 0 without an accidental.
  const Case cases[] = {
      {1, kSolfegeStyle, 0, "Do#", kSharp, 0},        {1, kLetterStyle, 0, "C#", kSharp, 0},
      {1, kSolfegeStyle, 1, "Reb", kFlat, 1},         {1, kLetterStyle, 1, "Db", kFlat, 1},
      {0, kSolfegeStyle, 4, "Si#", kSharp, -1},       {0, kLetterStyle, 4, "B#", kSharp, -1},
      {11, kSolfegeStyle, 1, "Dob", kFlat, 7},        {11, kLetterStyle, 8, "Cb", kFlat, 7},
      {2, kSolfegeStyle, 6, "Do##", kDoubleSharp, 0}, {7, kLetterStyle, 11, "F##", kDoubleSharp, 3},
      {0, kSolfegeStyle, 2, "Do!", kNatural, 0},      {9, kLetterStyle, 3, "A!", kNatural, 5},
      {11, kLetterStyle, 0, "B", kNoAccidental, 6},  // the letter B is no flat
      {10, kLetterStyle, 0, "Bb", kFlat, 6},          {7, kSolfegeStyle, 0, "Sol", kNoAccidental, 4},
      {6, kSolfegeStyle, 1, "Solb", kFlat, 4},        {61, kSolfegeStyle, 0, "Do#", kSharp, 0},
      {-1, kSolfegeStyle, 0, "Si", kNoAccidental, 6}, {1, kSolfegeStyle, 13, "Reb", kFlat, 1},
      {1, kSolfegeStyle, -11, "Reb", kFlat, 1},       {60, kNumberStyle, 5, "60", kNoAccidental, 0},
      {-3, kNumberStyle, 0, "-3", kNoAccidental, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " style " << c.style << " key " << c.key);
    // Neither start value is a possible result, so an output that is left unwritten shows up.
    int accidental = -1, step = -9;
    EXPECT_EQ(noteNameTable(c.pitch, c.style, c.key, &accidental, &step), c.name);
    EXPECT_EQ(accidental, c.accidental);
    EXPECT_EQ(step, c.step);
    // Both outputs are optional, and leaving them out must not change the name.
    EXPECT_EQ(noteNameTable(c.pitch, c.style, c.key), c.name);
  }
}

// Every spelling, read back as step and accidental, must land on its own
// class, and both styles must spell it alike.
TEST(NoteNames, EverySpellingNamesItsClass) {
  const int naturalClass[7] = {0, 2, 4, 5, 7, 9, 11};
  // Indexed by the accidental's value: 1 lowers by a semitone, 3 and 4 raise by one and two, 0 and
  // 2 leave the pitch as it is.
  const int accidentalShift[5] = {0, -1, 0, 1, 2};
  const char letters[] = "CDEFGAB";
  const char* syllables[7] = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si"};
  for (int pitchClass = 0; pitchClass < 12; ++pitchClass) {
    for (int key = 0; key < 12; ++key) {
      SCOPED_TRACE(testing::Message() << "class " << pitchClass << " key " << key);
      int accidental = -1, step = -9, letterAccidental = -1, letterStep = -9;
      std::string solfege = noteNameTable(pitchClass, kSolfegeStyle, key, &accidental, &step);
      std::string letter = noteNameTable(pitchClass, kLetterStyle, key, &letterAccidental, &letterStep);
      // These bounds come first and stop the test, because both values are used as array indices
      // below.
      ASSERT_GE(step, -1);
      ASSERT_LE(step, 7);
      ASSERT_GE(accidental, 0);
      ASSERT_LE(accidental, 4);
      // Folds the two steps outside the octave back into it: -1 becomes 6 (Si) and 7 becomes 0
      // (Do).
      int degree = (step + 7) % 7;
      // Integer division truncates towards zero, so -1 / 7 would give 0 and the octave below needs
      // its own case. "Si#" then reads back as 11 - 12 + 1 = 0, and "Dob" as 0 + 12 - 1 = 11.
      int octave = step < 0 ? -1 : step / 7;
      EXPECT_EQ(naturalClass[degree] + 12 * octave + accidentalShift[accidental], pitchClass) << solfege;
      EXPECT_EQ(solfege.rfind(syllables[degree], 0), 0u) << solfege;
      EXPECT_EQ(letter[0], letters[degree]) << letter;
      EXPECT_EQ(letterAccidental, accidental) << letter;
      EXPECT_EQ(letterStep, step) << letter;
    }
  }
}

TEST(NoteNames, ChordDegreeNameIsTheClassInKeyZero) {
  struct Case {
    int pitch, style;
    const char* name;
  };
  // The pitch is reduced to its class before it is named, in the number style too: 61 gives "1"
  // and -1 gives "11", where noteNameTable would print the pitch itself.
  const Case cases[] = {
      {61, kSolfegeStyle, "Do#"}, {70, kLetterStyle, "Bb"}, {61, kNumberStyle, "1"},
      {-1, kSolfegeStyle, "Si"},  {-1, kNumberStyle, "11"},
  };
  for (const Case& c : cases) EXPECT_EQ(chordDegreeName(c.pitch, c.style), c.name) << c.pitch << " " << c.style;
}

TEST(NoteNames, FormatNote) {
  struct Case {
    int pitch, style, transposition, offsetProg;
    bool showDegree, showTransposed;
    const char* text;
  };
  // The octave is pitch / 12 and is left out when it is 0: 60 is "Do5", 5 is "Fa". With
  // showTransposed the written note comes first and the sounding one follows in brackets without
  // an octave. Otherwise the sounding name replaces the written one: 60 up by 1 is class 1 in key
  // 1, "Reb5". The degree follows the written pitch, so it stays "I" there. Programmes print pitch
  // - 135 + offsetProg, so 137 with an offset of 1 is "Prog. 3". Pedals ignore both options.
  const Case cases[] = {
      {60, kSolfegeStyle, 0, 0, false, false, "Do5"},      {60, kLetterStyle, 2, 0, false, true, "C5 (D)"},
      {5, kSolfegeStyle, 0, 0, false, false, "Fa"},        {60, kNumberStyle, 0, 0, false, false, "60-5"},
      {5, kNumberStyle, 0, 0, false, false, "5"},          {128, kSolfegeStyle, 0, 0, false, false, "Sol#10"},
      {129, kSolfegeStyle, 0, 0, false, false, "Pedale"},  {131, kSolfegeStyle, 0, 0, true, true, "Pedale"},
      {134, kLetterStyle, 0, 0, false, false, "Pedale"},   {135, kSolfegeStyle, 0, 0, false, false, "Prog. 0"},
      {137, kSolfegeStyle, 0, 1, false, false, "Prog. 3"}, {137, kSolfegeStyle, 0, 0, false, false, "Prog. 2"},
      {-4, kSolfegeStyle, 0, 0, false, false, "-4"},       {61, kSolfegeStyle, 0, 0, true, false, "Do#5 I+"},
      {4, kLetterStyle, 0, 0, true, false, "E III"},       {60, kSolfegeStyle, 2, 0, true, true, "Do5 I (Re)"},
      {5, kSolfegeStyle, 1, 0, false, true, "Fa (Solb)"},  {5, kSolfegeStyle, 1, 0, true, true, "Fa IV (Solb)"},
      {60, kSolfegeStyle, 1, 0, false, false, "Reb5"},  // sounding name, written octave
      {62, kSolfegeStyle, -2, 0, false, false, "Do5"},     {60, kSolfegeStyle, 1, 0, true, false, "Reb5 I"},
      {60, kNumberStyle, 2, 0, false, true, "60-5 (62)"},  {60, kNumberStyle, 0, 0, true, false, "60-5 I"},
      {71, kSolfegeStyle, 12, 0, false, true, "Si5 (Si)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatNote(c.pitch, c.style, c.transposition, c.offsetProg, c.showDegree, c.showTransposed), c.text)
        << "pitch " << c.pitch << " style " << c.style << " transposition " << c.transposition;
  }
}

TEST_F(NoteNamesDocuments, FormatNoteShowsTheTranslatorsDegree) {
  translator().degreeNames[1] = "b2";
  EXPECT_EQ(formatNote(61, kSolfegeStyle, 0, 0, true, false), "Do#5 b2");
  // Written pitch 1 supplies the name and the degree. The bracket holds 1 + 3 = 4 spelled in key
  // 3, where E needs a natural sign.
  EXPECT_EQ(formatNote(1, kLetterStyle, 3, 0, true, true), "C# b2 (E!)");
}

TEST(NoteNames, FormatChordNotesAppendsEachNoteAfterABlank) {
  ChordRecord chord;
  std::string out = "Chord:";
  // An empty chord leaves the text as it was, without a trailing blank.
  formatChordNotes(out, chord, kLetterStyle, 0);
  EXPECT_EQ(out, "Chord:");
  for (int pitch : {60, 64, 131}) chord.listenote.insert(nullptr, -1)->pitch = pitch;
  formatChordNotes(out, chord, kLetterStyle, 0);
  EXPECT_EQ(out, "Chord: C5 E5 Pedale");
  out.clear();
  // The transposition serves as the key as well, so 61 is spelled "Db5" and not "C#5". The blank
  // comes before the first note even when the text is empty, and the pedal is not moved.
  formatChordNotes(out, chord, kLetterStyle, 1);
  EXPECT_EQ(out, " Db5 F5 Pedale");
}

TEST(NoteNames, FormatKeyName) {
  struct Case {
    int key, modifier;
    const char* text;
  };
  // The modifier is a set of bits: 1 ALT, 2 CTRL, 4 SHIFT, 8 META. ALT and CTRL together read as
  // ALTGR, so 15 is "ALTGR SHIFT META". Printable keys from 33 to 126 stand in square brackets,
  // and 193 to 212 are "SPECIAL1" to "SPECIAL20". The other cases sit at the edges of the runs of
  // named keys, where a shifted table would show: 339 is "DIVIDE" and 340 "F1". A key without a
  // name prints its number, and a negative key or modifier gives an empty text.
  const Case cases[] = {
      {65, 0, "[A]"},
      {65, 3, "ALTGR [A]"},
      {65, 1, "ALT [A]"},
      {65, 2, "CTRL [A]"},
      {65, 6, "CTRL SHIFT [A]"},
      {65, 15, "ALTGR SHIFT META [A]"},
      {65, 9, "ALT META [A]"},
      {33, 0, "[!]"},
      {126, 0, "[~]"},
      {8, 0, "BACK"},
      {9, 0, "TAB"},
      {13, 0, "RETURN"},
      {27, 0, "ESCAPE"},
      {32, 4, "SHIFT SPACE"},
      {127, 0, "DELETE"},
      {0, 0, "0"},
      {128, 0, "128"},
      {192, 0, "192"},
      {193, 0, "SPECIAL1"},
      {212, 0, "SPECIAL20"},
      {213, 0, "213"},
      {299, 0, "299"},
      {300, 0, "START"},
      {306, 0, "SHIFT"},
      {323, 0, "HELP"},
      {324, 0, "NUMPAD0"},
      {333, 0, "NUMPAD9"},
      {334, 0, "MULTIPLY"},
      {339, 0, "DIVIDE"},
      {340, 0, "F1"},
      {363, 0, "F24"},
      {364, 0, "NUMLOCK"},
      {370, 0, "NUMPAD_ENTER"},
      {371, 0, "NUMPAD_F1"},
      {374, 0, "NUMPAD_F4"},
      {375, 0, "NUMPAD_HOME"},
      {392, 0, "NUMPAD_DIVIDE"},
      {396, 0, "COMMAND"},
      {397, 0, "397"},
      {500, 0, "500"},
      {-1, 0, ""},
      {65, -1, ""},
  };
  for (const Case& c : cases) {
    ShortcutRecord shortcut;
    shortcut.key = c.key;
    shortcut.modifier = c.modifier;
    EXPECT_EQ(formatKeyName(shortcut), c.text) << "key " << c.key << " modifier " << c.modifier;
  }
}

TEST(NoteNames, FormatShortcutNameListsTheKeysOfAPitch) {
  ShortcutList list;
  addShortcut(list, 65, 2, 60);
  addShortcut(list, 66, 0, 62);
  addShortcut(list, 340, 4, 60);
  // The old content must go: the function replaces the text, even with nothing when no key
  // matches, and returns the number of keys found. A blank follows each key name, the last
  // included.
  std::string out = "stale";
  EXPECT_EQ(formatShortcutName(list, 60, out), 2);
  EXPECT_EQ(out, "CTRL [A] SHIFT F1 ");
  EXPECT_EQ(formatShortcutName(list, 62, out), 1);
  EXPECT_EQ(out, "[B] ");
  EXPECT_EQ(formatShortcutName(list, 61, out), 0);
  EXPECT_EQ(out, "");
}

TEST_F(NoteNamesDocuments, FormatItemSummary) {
  addShortcut(shortcuts(), 'A', 0, 60);
  addShortcut(shortcuts(), 'G', 2, 60);
  addShortcut(shortcuts(), 'B', 0, 62);
  addShortcut(shortcuts(), 'C', 0, 64);
  addShortcut(shortcuts(), 340, 0, 131);
  addShortcut(shortcuts(), 'D', 0, 10);
  addShortcut(shortcuts(), 'E', 0, -1);  // plays nothing

  struct Trigger {
    int mode;
    std::vector<int> pitches;
  };
  struct Case {
    const char* label;
    int pitch;
    std::vector<Trigger> chords;
    bool noteOnly;
    int style;
    const char* text;
  };
  // Notes from 21 to 106 show their name and keys; outside that range, as for a pedal, the keys
  // stand alone. In a chord the names come first, then the keys: mode 0 joins them with "+" and
  // mode 2 with blanks. Mode 1 is a range between two notes, so 60 to 64 also lists "[B]", the key
  // of 62. The trigger's note and its chords are separated by commas, and a part with no text
  // leaves no comma behind.
  const Case cases[] = {
      {"note with two keys", 60, {}, false, kSolfegeStyle, "Do5 [A] CTRL [G]"},
      {"letters", 60, {}, false, kLetterStyle, "C5 [A] CTRL [G]"},
      {"note without key", 61, {}, false, kSolfegeStyle, "Do#5"},
      {"pedal: keys only", 131, {}, false, kSolfegeStyle, "F1"},
      {"below the piano: keys only", 10, {}, false, kSolfegeStyle, "[D]"},
      {"lowest piano key", 21, {}, false, kSolfegeStyle, "La1"},
      {"highest piano key", 106, {}, false, kSolfegeStyle, "Sib8"},
      {"off the piano, no key", 20, {}, false, kSolfegeStyle, ""},
      {"no note", -1, {}, false, kSolfegeStyle, ""},
      {"mode 0", -1, {{0, {60, 62}}}, false, kSolfegeStyle, "Do5+Re5 [A] CTRL [G]+[B]"},
      {"mode 2", -1, {{2, {60, 62}}}, false, kSolfegeStyle, "Do5 Re5 [A] CTRL [G] [B]"},
      {"mode 0, a note unnamed", -1, {{0, {60, 20}}}, false, kSolfegeStyle, "Do5 [A] CTRL [G]"},
      {"mode 1", -1, {{1, {60, 64}}}, false, kSolfegeStyle, "Do5-Mi5 [A] CTRL [G] [B] [C]"},
      {"mode 1, an end off the piano", -1, {{1, {10, 62}}}, false, kSolfegeStyle, "[D] [A] CTRL [G] [B]"},
      {"mode 1, one note", -1, {{1, {60}}}, false, kSolfegeStyle, ""},
      {"other modes", -1, {{3, {60}}}, false, kSolfegeStyle, ""},
      {"no note keys for unassigned shortcuts", -1, {{0, {-1}}}, false, kSolfegeStyle, ""},
      {"note then chords, empty chord skipped",
       62,
       {{0, {60}}, {0, {}}, {2, {64, 131}}},
       false,
       kSolfegeStyle,
       "Re5 [B], Do5 [A] CTRL [G], Mi5 [C] F1"},
      {"note only", 62, {{0, {60}}, {2, {64}}}, true, kSolfegeStyle, "Re5 [B]"},
      {"note only without note", -1, {{0, {60}}}, true, kSolfegeStyle, ""},
  };
  for (const Case& c : cases) {
    Selecteur selecteur;
    selecteur.note.pitch = c.pitch;
    for (const Trigger& trigger : c.chords) {
      ChordRecord* chord = selecteur.listechord.insert(nullptr, -1);
      chord->modeselecteur = trigger.mode;
      // The order of insertion matters for mode 1, whose first and second notes are the ends of
      // the range.
      for (int pitch : trigger.pitches) chord->listenote.insert(nullptr, -1)->pitch = pitch;
    }
    EXPECT_EQ(formatItemSummary(&selecteur, c.noteOnly, &shortcuts(), c.style), c.text) << c.label;
  }
}

TEST_F(NoteNamesDocuments, FormatItemSummaryTakesTheKeysFromTheHardware) {
  addShortcut(shortcuts(), 'A', 0, 60);
  Selecteur selecteur;
  selecteur.note.pitch = 60;
  ShortcutList other;
  addShortcut(other, 'Z', 0, 60);
  // The list passed in says "[Z]" for this pitch, yet the result shows "[A]" from the current
  // hardware document. The argument still counts in one way: a null list, like a null item, gives
  // an empty text.
  EXPECT_EQ(formatItemSummary(&selecteur, false, &other, kSolfegeStyle), "Do5 [A]");
  EXPECT_EQ(formatItemSummary(&selecteur, false, nullptr, kSolfegeStyle), "");
  EXPECT_EQ(formatItemSummary(nullptr, false, &shortcuts(), kSolfegeStyle), "");
}

TEST_F(NoteNamesDocuments, FormatTrackName) {
  struct Case {
    const char* translatorName;
    const char* scoreName;
    int track;
    const char* text;
  };
  // Tracks count from 0 but are shown from 1. If both documents name a track, the translator's
  // name comes first. "%s%n" must come out unchanged, so a name may not be used as a format
  // string. Track 16 lies beyond the named tracks and falls back to its number.
  const Case cases[] = {
      {"", "", 0, "Piste 1"},
      {"", "", 15, "Piste 16"},
      {"Bass", "", 3, "Bass"},
      {"", "Left hand", 3, "Left hand"},
      {"Bass", "Left hand", 3, "Bass Left hand"},
      {"%s%n", "", 2, "%s%n"},
      {"", "", 16, "Piste 17"},
  };
  for (const Case& c : cases) {
    translator().trackNames = {};
    score().trackNames = {};
    // The names are stored for tracks 0 to 15, so writing for track 16 would run past the array.
    if (c.track < 16) {
      translator().trackNames[c.track] = c.translatorName;
      score().trackNames[c.track] = c.scoreName;
    }
    EXPECT_EQ(formatTrackName(c.track), c.text) << "track " << c.track;
  }
}

// Uses TEST rather than the solution fixture, so no documents are set up and the numbered name has
// to do.
TEST(NoteNames, FormatTrackNameWithoutDocuments) { EXPECT_EQ(formatTrackName(0), "Piste 1"); }

TEST(NoteNames, FormatMeasureSignature) {
  struct Case {
    int numerator[3];
    int denominator, shownNumerator, shownDenominator, min, max;
    const char* text;
  };
  // The tempo is the middle of the range in beats a minute: 60000 / 500 = 120 and 60000 / 750 = 80
  // give 100. For 700 and 900 the truncated values 85 and 66 give 151 / 2 = 75, where exact
  // division would give 76. A limit of 0 or below on either side drops the tempo. More than one
  // group prints the stored numerators in brackets and skips later groups that are 0, while a 0 in
  // first place still leaves its "+".
  const Case cases[] = {
      {{4, 0, 0}, 4, 4, 4, 500, 750, "4/4 t=100"},
      {{3, 2, 2}, 8, 7, 8, 500, 750, "(3+2+2)/8 t=100"},
      {{3, 0, 2}, 8, 5, 8, 500, 750, "(3+2)/8 t=100"},
      {{0, 2, 2}, 8, 4, 8, 500, 750, "(+2+2)/8 t=100"},
      {{4, 0, 0}, 4, 2, 2, 500, 750, "2/2 t=100"},  // the shown signature, not the stored one
      {{6, 0, 0}, 8, 6, 8, 700, 900, "6/8 t=75"},   // each division truncates
      {{4, 0, 0}, 4, 4, 4, -1, -1, "4/4"},
      {{4, 0, 0}, 4, 4, 4, 0, 750, "4/4"},
      {{3, 2, 0}, 8, 5, 8, 500, 0, "(3+2)/8"},
  };
  for (const Case& c : cases) {
    TempoRecord tempo;
    for (int i = 0; i < 3; ++i) tempo.numerateur[i] = c.numerator[i];
    tempo.denominateur = c.denominator;
    tempo.shownNumerator = c.shownNumerator;
    tempo.shownDenominator = c.shownDenominator;
    tempo.min = c.min;
    tempo.max = c.max;
    EXPECT_EQ(formatMeasureSignature(tempo), c.text) << c.text;
  }
}

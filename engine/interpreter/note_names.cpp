/*
 * Builds the texts for notes, computer keys, triggers, tracks and time signatures, and reads a
 * typed pitch back into a number. Note names come from one table by pitch class and key, which
 * spelling expands once into solfege, letters and diatonic steps; noteNameTable reads it and
 * formatNote adds octave, degree and transposition. Trigger summaries combine those names with the
 * shortcuts of the hardware document, and joined drops the pieces that came out empty. The
 * documents are reached through currentSolution, and where one is absent the text falls back to a
 * default or stays empty.
 */
#include "engine/interpreter/note_names.h"

#include <wx/intl.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "engine/solution.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";

// One natural note in both notations, with its distance in semitones above Do. The letter names
// are never stored per key: they are derived from the solfege table by swapping the syllable and
// keeping the suffix.
struct Syllable {
  std::string_view solfege;
  std::string_view letter;
  int pitchClass;
};
// Indexed by diatonic step.
constexpr std::array<Syllable, 7> kSyllables{{
    {"Do", "C", 0},
    {"Re", "D", 2},
    {"Mi", "E", 4},
    {"Fa", "F", 5},
    {"Sol", "G", 7},
    {"La", "A", 9},
    {"Si", "B", 11},
}};

// By pitch class (rows) and key (columns). "!" is a natural the key
// signature would otherwise alter.
constexpr std::string_view kSolfegeByClassAndKey[12][12] = {
    {"Do", "Do", "Do!", "Do", "Si#", "Do", "Si#", "Do", "Do", "Do!", "Do", "Si#"},
    {"Do#", "Reb", "Do#", "Reb", "Do#", "Do#", "Do#", "Do#", "Reb", "Do#", "Reb", "Do#"},
    {"Re", "Re!", "Re", "Re", "Re!", "Re", "Do##", "Re", "Re!", "Re", "Re", "Re!"},
    {"Mib", "Mib", "Re#", "Mib", "Re#", "Mib", "Re#", "Re#", "Mib", "Re#", "Mib", "Re#"},
    {"Mi", "Fab", "Mi", "Mi!", "Mi", "Mi", "Mi!", "Mi", "Mi!", "Mi", "Mi!", "Mi"},
    {"Fa", "Fa", "Fa!", "Fa", "Mi#", "Fa", "Mi#", "Fa!", "Fa", "Mi#", "Fa", "Mi#"},
    {"Fa#", "Solb", "Fa#", "Solb", "Fa#", "Fa#", "Fa#", "Fa#", "Solb", "Fa#", "Fa#", "Fa#"},
    {"Sol", "Sol!", "Sol", "Sol", "Sol!", "Sol", "Fa##", "Sol", "Sol", "Sol!", "Sol", "Fa##"},
    {"Sol#", "Lab", "Sol#", "Lab", "Sol#", "Lab", "Sol#", "Sol#", "Lab", "Sol#", "Lab", "Sol#"},
    {"La", "La!", "La", "La!", "La", "La", "La!", "La", "La!", "La", "La", "La!"},
    {"Sib", "Sib", "La#", "Sib", "La#", "Sib", "La#", "Sib", "Sib", "La#", "Sib", "La#"},
    {"Si", "Dob", "Si", "Si!", "Si", "Si!", "Si", "Si", "Dob", "Si", "Si!", "Si"},
};

// One cell of the expanded table. The step counts from the Do of the pitch class's own octave and
// can therefore leave the range 0..6.
struct Spelling {
  std::string solfege;
  std::string letter;
  int step = 0;
};

// Both arguments index the table directly and must lie in 0..11; noteNameTable reduces them first.
// The table is built on the first call and never changes afterwards, so the returned reference
// stays valid.
const Spelling& spelling(int pitchClass, int key) {
  static const auto table = [] {
    std::array<std::array<Spelling, 12>, 12> built;
    for (int c = 0; c < 12; ++c) {
      for (int k = 0; k < 12; ++k) {
        std::string_view name = kSolfegeByClassAndKey[c][k];
        for (int s = 0; s < 7; ++s) {
          const Syllable& syllable = kSyllables[s];
          // No syllable is the beginning of another, so the first match is the right one and the
          // loop can stop there. What follows it is the accidental: "Solb" leaves "b" and becomes
          // "Gb".
          if (!name.starts_with(syllable.solfege)) continue;
          std::string_view suffix = name.substr(syllable.solfege.size());
          // A Si spelling a low class belongs to the octave below, a Do
          // spelling a high class to the octave above.
          int step = s;
          // A gap of more than six semitones shows that the spelling crossed the octave. "Si#" in
          // row 0 has 11 - 0 = 11, so step 6 becomes -1; "Dob" in row 11 has the same gap the
          // other way, so step 0 becomes 7.
          if (syllable.pitchClass - c > 6) step -= 7;
          if (c - syllable.pitchClass > 6) step += 7;
          built[c][k] = {std::string(name), std::string(syllable.letter).append(suffix), step};
          break;
        }
      }
    }
    return built;
  }();
  return table[pitchClass][key];
}

// Reads the accidental from the end of a finished name. The double sharp is tested before the
// sharp, which it also ends with. Only a small "b" is a flat, so the letter name "B" has no
// accidental, and neither has a number.
int accidentalOf(std::string_view name) {
  if (name.ends_with("##")) return kDoubleSharp;
  if (name.ends_with("#")) return kSharp;
  if (name.ends_with("b")) return kFlat;
  if (name.ends_with("!")) return kNatural;
  return kNoAccidental;
}

// The % operator keeps the sign of the dividend, so -1 % 12 is -1; adding the modulus once more
// brings it to 11, a usable table index.
int positiveModulo(int value, int modulus) { return (value % modulus + modulus) % modulus; }

// Changes ASCII letters only. Other bytes, such as those of accented UTF-8 letters, pass through
// unchanged, so the length in bytes stays the same and can be used to cut the typed text.
std::string upperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// Returns a view into the caller's text, which must outlive it. Text made of blanks alone gives an
// empty view.
std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number after any leading blanks, or `none`. Capped so that
// the pitch arithmetic on it cannot overflow.
int leadingNumber(std::string_view text, int none) {
  constexpr int kCap = 1'000'000;
  std::size_t at = text.find_first_not_of(kBlanks);
  if (at == std::string_view::npos || !isDigit(text[at])) return none;
  int value = 0;
  // Capping at each digit keeps the next product small: at most 1,000,000 * 10 + 9, well inside an
  // int. The later 12 * octave then stays within 12,000,000.
  for (; at < text.size() && isDigit(text[at]); ++at) value = std::min(value * 10 + (text[at] - '0'), kCap);
  return value;
}

// wxGetTranslation gives back the id itself when the catalogue has no entry for it, so a word
// without translation still shows.
std::string translated(const char* id) { return wxGetTranslation(id).utf8_string(); }

const std::array<std::string, 12>& degreeNames() {
  // The defaults are copied once from a freshly constructed translator, so that a reference can be
  // returned even when no translator is loaded.
  static const std::array<std::string, 12> defaults = TavuTranslateur().degreeNames;
  if (currentSolution && currentSolution->translator) return currentSolution->translator->degreeNames;
  return defaults;
}

// Pitch class and length of the name that begins `upper`, -1 when none.
std::pair<int, std::size_t> leadingPitchClass(std::string_view upper) {
  // The translator's degree names go first, the longest winning (ties to
  // the lower degree), so "Tonic" is not read as "Ton".
  int pitchClass = -1;
  // Starting from 0 also keeps an empty degree name from winning, although every text starts with
  // it.
  std::size_t length = 0;
  if (currentSolution && currentSolution->translator) {
    const auto& names = currentSolution->translator->degreeNames;
    for (int i = 0; i < 12; ++i) {
      std::string name = upperCased(names[i]);
      if (name.size() > length && upper.starts_with(name)) {
        pitchClass = i;
        length = name.size();
      }
    }
  }
  if (pitchClass >= 0) return {pitchClass, length};
  // Syllables before letters, so "DO" is not a D; the single letters cannot
  // shadow each other. H is the German B.
  for (const Syllable& syllable : kSyllables) {
    // Compared in capitals because the caller passes text that is already in capitals.
    std::string name = upperCased(syllable.solfege);
    if (upper.starts_with(name)) return {syllable.pitchClass, name.size()};
  }
  for (const Syllable& syllable : kSyllables)
    if (upper.starts_with(syllable.letter)) return {syllable.pitchClass, syllable.letter.size()};
  if (upper.starts_with("H")) return {11, 1};
  return {-1, 0};
}

// A stretch of consecutive codes sharing one name. The table stores no codes: each one follows
// from the counts of the runs before it, so adding, removing or reordering a run shifts the code
// of everything after it.
struct KeyRun {
  std::string_view name;
  int first = -1;  // number of the run's first key; -1 a single unnumbered name
  int count = 1;
};
// Consecutive key codes from 300 on.
constexpr KeyRun kKeysFrom300[] = {
    {"START"},
    {"LBUTTON"},
    {"RBUTTON"},
    {"CANCEL"},
    {"MBUTTON"},
    {"CLEAR"},
    {"SHIFT"},
    {"ALT"},
    {"CONTROL"},
    {"MENU"},
    {"PAUSE"},
    {"CAPITAL"},
    {"END"},
    {"HOME"},
    {"LEFT"},
    {"UP"},
    {"RIGHT"},
    {"DOWN"},
    {"SELECT"},
    {"PRINT"},
    {"EXECUTE"},
    {"SNAPSHOT"},
    {"INSERT"},
    {"HELP"},
    {"NUMPAD", 0, 10},
    {"MULTIPLY"},
    {"ADD"},
    {"SEPARATOR"},
    {"SUBTRACT"},
    {"DECIMAL"},
    {"DIVIDE"},
    {"F", 1, 24},
    {"NUMLOCK"},
    {"SCROLL"},
    {"PAGEUP"},
    {"PAGEDOWN"},
    {"NUMPAD_SPACE"},
    {"NUMPAD_TAB"},
    {"NUMPAD_ENTER"},
    {"NUMPAD_F", 1, 4},
    {"NUMPAD_HOME"},
    {"NUMPAD_LEFT"},
    {"NUMPAD_UP"},
    {"NUMPAD_RIGHT"},
    {"NUMPAD_DOWN"},
    {"NUMPAD_PAGEUP"},
    {"NUMPAD_PAGEDOWN"},
    {"NUMPAD_END"},
    {"NUMPAD_BEGIN"},
    {"NUMPAD_INSERT"},
    {"NUMPAD_DELETE"},
    {"NUMPAD_EQUAL"},
    {"NUMPAD_MULTIPLY"},
    {"NUMPAD_ADD"},
    {"NUMPAD_SEPARATOR"},
    {"NUMPAD_SUBTRACT"},
    {"NUMPAD_DECIMAL"},
    {"NUMPAD_DIVIDE"},
    {"WINDOWS_LEFT"},
    {"WINDOWS_RIGHT"},
    {"WINDOWS_MENU"},
    {"COMMAND"},
};

// A key's name in the user's language, word by word ("NUMPAD_PAGEUP").
std::string translatedKeyWords(std::string_view name) {
  // Each word is looked up separately, so the catalogue needs "NUMPAD" and "PAGEUP" but not their
  // combination. The underscores are put back between the translated words.
  std::string text;
  for (std::size_t start = 0;;) {
    const std::size_t end = name.find('_', start);
    // The piece is copied into a string because a view into the middle of a name has no
    // terminating zero. For the last word end is npos, and substr stops at the end of the name.
    text += translated(std::string(name.substr(start, end - start)).c_str());
    if (end == std::string_view::npos) return text;
    text += '_';
    start = end + 1;
  }
}

// The name of a toolkit key code, empty when it has none.
std::string keyName(int code) {
  switch (code) {
    case 8:
      return translated("BACK");
    case 9:
      return translated("TAB");
    case 13:
      return translated("RETURN");
    case 27:
      return translated("ESCAPE");
    case 32:
      return translated("SPACE");
    case 127:
      return translated("DELETE");
    default:
      break;
  }
  // Numbered from 1: code 193 is the first of these keys and 212 the twentieth.
  if (code >= 193 && code <= 212) return translated("SPECIAL") + std::to_string(code - 192);
  int index = code - 300;
  if (index < 0) return {};
  for (const KeyRun& run : kKeysFrom300) {
    // The index is reduced run by run until it falls inside one. Code 342 starts as 42; the runs
    // before "F" use up 40, which leaves 2, and 1 + 2 gives "F3".
    if (index < run.count)
      return translatedKeyWords(run.name) + (run.first < 0 ? "" : std::to_string(run.first + index));
    index -= run.count;
  }
  // Reached by codes beyond the last run; the caller then writes the plain number.
  return {};
}

// The non-empty items, separated.
std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string text;
  for (const std::string& item : items) {
    if (item.empty()) continue;
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

// Bounds the pitches that summaries name. Outside it pianoNoteName returns an empty text, which
// joined leaves out, while the computer keys for that pitch are still listed.
bool onPianoKeyboard(int pitch) { return pitch >= 21 && pitch <= 106; }

std::string pianoNoteName(int pitch, int style) {
  return onPianoKeyboard(pitch) ? formatNote(pitch, style, 0, 0, false, false) : std::string();
}

// The hardware shortcuts playing a pitch in low..high, by pitch and then in
// list order, separated by blanks. A pitch below 0 is a shortcut's "none".
std::string keysBetween(int low, int high) {
  if (!currentSolution || !currentSolution->hardware) return {};
  // With the low end raised to 0, a search for pitch -1 runs from 0 to -1 and finds nothing, so
  // shortcuts that play no note never appear.
  low = std::max(low, 0);
  std::vector<const ShortcutRecord*> found;
  for (const ShortcutRecord* shortcut : currentSolution->hardware->shortcuts)
    if (shortcut->pitch >= low && shortcut->pitch <= high) found.push_back(shortcut);
  // The sort must be stable, since it is what keeps shortcuts of equal pitch in list order.
  std::stable_sort(found.begin(), found.end(),
                   [](const ShortcutRecord* a, const ShortcutRecord* b) { return a->pitch < b->pitch; });
  std::vector<std::string> names;
  for (const ShortcutRecord* shortcut : found) names.push_back(formatKeyName(*shortcut));
  return joined(names, " ");
}

std::string keysOf(int pitch) { return keysBetween(pitch, pitch); }

// Describes one trigger chord according to its mode: 0 joins the notes with "+", 2 with blanks,
// and 1 treats the first two notes as the ends of a range. Notes 60 and 64 in letter style give
// "C5+E5", "C5 E5" or "C5-E5", followed by the computer keys.
std::string triggerChordPart(const ChordRecord& chord, int style) {
  const NoteList& notes = chord.listenote;
  std::vector<std::string> names, keys;
  switch (chord.modeselecteur) {
    case 0:
    case 2: {
      for (const NoteRecord* note : notes) {
        names.push_back(pianoNoteName(note->pitch, style));
        keys.push_back(keysOf(note->pitch));
      }
      std::string_view separator = chord.modeselecteur == 0 ? "+" : " ";
      return joined({joined(names, separator), joined(keys, separator)}, " ");
    }
    case 1: {
      // A range needs its two ends, as the trigger matching does.
      if (notes.count() < 2) return {};
      // The range is written only when both ends have a name, but the keys between them are listed
      // in either case. Notes after the second are ignored.
      int low = notes.at(0)->pitch, high = notes.at(1)->pitch;
      std::string range;
      if (onPianoKeyboard(low) && onPianoKeyboard(high))
        range = pianoNoteName(low, style) + "-" + pianoNoteName(high, style);
      return joined({range, keysBetween(low, high)}, " ");
    }
    default:
      return {};
  }
}

}  // namespace

// Undoes formatNote for plain notes. The prefixes for pedals and programmes are tried first, then
// a name, and a bare number only when no name fits. A pedal or programme without a number gets
// number 0.
PitchCode parseNoteName(const std::string& text) {
  const std::string upper = upperCased(text);
  std::string_view view = upper;
  if (view.starts_with("PEDAL")) return kPedalPitchBase + leadingNumber(view.substr(5), 0);
  if (view.starts_with("PROG")) return kProgramPitchBase + leadingNumber(view.substr(4), 0);

  auto [pitchClass, length] = leadingPitchClass(view);
  // Only digits are read, without a sign, so "-5" gives 0 and not a negative pitch.
  if (pitchClass < 0) return leadingNumber(view, 0);

  struct Accidental {
    std::string_view prefix;
    int shift;
  };
  // Each doubled sign stands before its single form, otherwise "##" would be taken as one sharp
  // followed by an unreadable octave. Flats are capitals here because the text was converted. A
  // minus right after the name is always a flat: "C-1" gives 0 - 1 + 12 = 11.
  static constexpr Accidental kAccidentals[] = {{"##", 2},  {"#", 1},  {"++", 2},  {"+", 1},
                                                {"BB", -2}, {"B", -1}, {"--", -2}, {"-", -1}};
  std::string_view rest = trimmed(view.substr(length));
  int shift = 0;
  for (const Accidental& accidental : kAccidentals) {
    if (rest.starts_with(accidental.prefix)) {
      shift = accidental.shift;
      rest.remove_prefix(accidental.prefix.size());
      break;
    }
  }
  rest = trimmed(rest);
  rest = rest.substr(0, rest.find_first_of(kBlanks));
  // Octaves count from pitch 0, as formatNote writes them: "sib3" gives 11 - 1 + 36 = 46. Without
  // an octave the pitch stays in the lowest one, and a flat on Do can make it negative.
  return pitchClass + shift + 12 * leadingNumber(rest, 0);
}

// The accidental is read back from the chosen name, which works for solfege and letters alike
// because they share the suffix. Either pointer may be null. In number style both values come out
// as 0.
std::string noteNameTable(int pitch, int style, int key, int* accidental, int* step) {
  std::string name;
  int diatonicStep = 0;
  if (style == kNumberStyle) {
    name = std::to_string(pitch);
  } else {
    const Spelling& entry = spelling(positiveModulo(pitch, 12), positiveModulo(key, 12));
    name = style == kLetterStyle ? entry.letter : entry.solfege;
    diatonicStep = entry.step;
  }
  if (accidental) *accidental = accidentalOf(name);
  if (step) *step = diatonicStep;
  return name;
}

// Codes are sorted by range before any note arithmetic: negative values are written as they are,
// then programmes are tested before pedals. What remains is not negative, so the octave and the
// degree index need no correction.
std::string formatNote(PitchCode pitch, int style, int transposition, int offsetProg, bool showDegree,
                       bool showTransposed) {
  if (pitch < 0) return std::to_string(pitch);
  if (pitch >= kProgramPitchBase) {
    int programme = pitch - kProgramPitchBase;
    return translated("Prog.") + " " + std::to_string(offsetProg == 1 ? programme + 1 : programme);
  }
  if (pitch >= kPedalPitchBase) return translated("Pedale");

  // The sounding note is spelt in the key equal to the transposition. Pitch 60 moved by 2 in
  // letter style, with showTransposed, gives "C5 (D)"; without it the sounding name alone is
  // shown.
  const std::string sounding = noteNameTable(pitch + transposition, style, transposition);
  const bool transposed = transposition != 0 && showTransposed;
  std::string text = transposed ? noteNameTable(pitch, style, 0) : sounding;
  int octave = pitch / 12;
  // In number style a dash keeps the octave apart from the pitch, so 60 reads "60-5" and not
  // "605".
  if (octave >= 1) text += (style == kNumberStyle ? "-" : "") + std::to_string(octave);
  if (showDegree) text += " " + degreeNames()[pitch % 12];
  if (transposed) text += " (" + sounding + ")";
  return text;
}

// The pitch is reduced before the call because number style writes its argument unchanged: 62 must
// give "2".
std::string chordDegreeName(int pitch, int style) { return noteNameTable(positiveModulo(pitch, 12), style, 0); }

void formatChordNotes(std::string& out, const ChordRecord& chord, int style, int transposition) {
  for (const NoteRecord* note : chord.listenote)
    out += " " + formatNote(note->pitch, style, transposition, 0, false, false);
}

// Writes the modifiers first and then the key, choosing between a bracketed character, a
// translated name and the bare code. A code without a name is written as a number, so a usable
// shortcut never yields an empty text.
std::string formatKeyName(const ShortcutRecord& shortcut) {
  if (shortcut.key < 0 || shortcut.modifier < 0) return {};
  int modifier = shortcut.modifier;
  std::string text;
  // Bits 1 and 2 together are shown as one ALTGR instead of ALT and CTRL. A modifier of 7 thus
  // gives ALTGR SHIFT.
  if ((modifier & 3) == 3) {
    text += translated("ALTGR") + " ";
  } else {
    if (modifier & 1) text += translated("ALT") + " ";
    if (modifier & 2) text += translated("CTRL") + " ";
  }
  if (modifier & 4) text += translated("SHIFT") + " ";
  if (modifier & 8) text += translated("META") + " ";

  int code = shortcut.key;
  // Codes 33 to 126 are the visible ASCII characters. Space and delete lie just outside this range
  // and get their names from keyName.
  if (code >= 33 && code <= 126) return text + "[" + static_cast<char>(code) + "]";
  std::string name = keyName(code);
  return text + (name.empty() ? std::to_string(code) : name);
}

int formatShortcutName(const ShortcutList& list, PitchCode pitch, std::string& out) {
  out.clear();
  int count = 0;
  for (const ShortcutRecord* shortcut : list) {
    if (shortcut->pitch != pitch) continue;
    out += formatKeyName(*shortcut) + " ";
    ++count;
  }
  return count;
}

std::string formatItemSummary(const Selecteur* selecteur, bool noteOnly, const ShortcutList* list, int style) {
  if (!selecteur || !list) return {};
  std::vector<std::string> parts;
  int pitch = selecteur->note.pitch;
  // Only -1 means that the selecteur has no note of its own. A note that has neither a name nor a
  // computer key adds an empty part, which the final joined removes.
  if (pitch != -1) parts.push_back(joined({pianoNoteName(pitch, style), keysOf(pitch)}, " "));
  if (noteOnly) return joined(parts, ", ");
  for (const ChordRecord* chord : selecteur->listechord) parts.push_back(triggerChordPart(*chord, style));
  return joined(parts, ", ");
}

std::string formatTrackName(int track) {
  std::string mine, score;
  // This test also guards the two arrays of names. A track outside 0..15 keeps both names empty
  // and is shown by its number.
  if (track >= 0 && track < 16 && currentSolution) {
    if (currentSolution->translator) mine = currentSolution->translator->trackNames[track];
    if (currentSolution->score) score = currentSolution->score->trackNames[track];
  }
  // Tracks are counted from 0 inside and from 1 on screen, so track 0 shows as 1.
  if (mine.empty() && score.empty()) return wxString::Format(wxGetTranslation("Piste %d"), track + 1).utf8_string();
  return joined({mine, score}, " ");
}

// Writes the metre and then a tempo midway between two bounds. The bounds are durations, so 60000
// is divided by each, in whole numbers: 500 and 750 give 120 and 80, shown as t=100.
std::string formatMeasureSignature(const TempoRecord& tempo) {
  const int* numerator = tempo.numerateur;
  std::string text;
  // With no second or third group the metre is simple and the separate display values are used.
  // Otherwise the groups are written as a sum inside brackets.
  if (numerator[1] == 0 && numerator[2] == 0) {
    text = std::to_string(tempo.shownNumerator) + "/" + std::to_string(tempo.shownDenominator);
  } else {
    text = "(";
    if (numerator[0] != 0) text += std::to_string(numerator[0]);
    if (numerator[1] != 0) text += "+" + std::to_string(numerator[1]);
    if (numerator[2] != 0) text += "+" + std::to_string(numerator[2]);
    text += ")/" + std::to_string(tempo.denominateur);
  }
  // A bound of 0 or less (unset or damaged) gives no tempo: it must not be
  // divided by.
  if (tempo.min > 0 && tempo.max > 0) text += " t=" + std::to_string((60000 / tempo.max + 60000 / tempo.min) / 2);
  return text;
}

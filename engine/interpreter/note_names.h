#pragma once
// Pitches, computer keys, tracks, selecteur triggers and time signatures as
// text for the trees, the settings pages, the monitor and the score window,
// and the reading of a pitch the user typed. GUI thread: they read the
// loaded documents without the engine lock and change nothing.

#include <string>

#include "engine/midi/midi_msg.h"
#include "engine/records/note_chord.h"
#include "engine/records/selecteur.h"
#include "engine/records/shortcut.h"
#include "engine/records/tuning.h"

// Notation styles, as the user's nomnote holds them.
constexpr int kSolfegeStyle = 0;  // "Do"
constexpr int kLetterStyle = 1;   // "C"
constexpr int kNumberStyle = 2;   // MIDI numbers

// Accidentals noteNameTable reports.
constexpr int kNoAccidental = 0;
constexpr int kFlat = 1;
constexpr int kNatural = 2;  // a natural the key signature would otherwise alter
constexpr int kSharp = 3;
constexpr int kDoubleSharp = 4;

// "Do#4", "sib3", "C4", "Pedal 2", "prog 5", a degree name of the translator
// or a MIDI number, in any case; 0 when nothing can be read. The result is
// not range-checked.
PitchCode parseNoteName(const std::string& text);

// The name of the pitch's class spelt in `key` (a pitch class), without
// octave; the number style writes the whole pitch. `step` gets the diatonic
// step counted from the Do of the class's own octave, so a "Si#" is -1 and
// a "Dob" 7.
std::string noteNameTable(int pitch, int style, int key, int* accidental = nullptr, int* step = nullptr);

// A note with its octave (none for pitches 0-11), optionally the
// translator's degree and the sounding note of a transposition; a pedal or
// a programme code by its kind. offsetProg 1 counts programmes from 1.
std::string formatNote(PitchCode pitch, int style, int transposition, int offsetProg, bool showDegree,
                       bool showTransposed);

// The pitch class spelt in key 0.
std::string chordDegreeName(int pitch, int style);

// Appends each note of the chord, each preceded by a blank.
void formatChordNotes(std::string& out, const ChordRecord& chord, int style, int transposition);

// "CTRL SHIFT [A]"; empty for a shortcut without key or modifiers.
std::string formatKeyName(const ShortcutRecord& shortcut);

// The keys of the list that play `pitch`, each followed by a blank; returns
// how many.
int formatShortcutName(const ShortcutList& list, PitchCode pitch, std::string& out);

// What to play to fire the selecteur: its note, then its trigger chords,
// each by note names and computer keys. The keys come from the hardware
// document; `list` only has to be there. noteOnly leaves out the chords.
std::string formatItemSummary(const Selecteur* selecteur, bool noteOnly, const ShortcutList* list, int style);

// The translator's and the score's names of a track 0-15, or its number.
std::string formatTrackName(int track);

// "4/4 t=100" or "(3+2+2)/8 t=100", the tempo the middle of the range.
std::string formatMeasureSignature(const TempoRecord& tempo);

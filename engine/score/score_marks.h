#pragma once
// The marks a score event's text may carry besides free words (dynamics,
// hairpins, accents, pedal, articulations, slur, line break, chord figures,
// cell names, comments and per-pass sections) and their one reader, shared
// by the score compiler, the score play and the score window.

#include <array>
#include <cstdint>
#include <string>

#include "engine/records/partition.h"

constexpr int kScoreMarkCount = 36;
constexpr int kScoreMarkMaxLength = 31;

// The index of a word is its place here; its group follows from the index:
// 0-7 dynamics, 8-11 hairpins, 12-18 accents, 19-20 pedal down, 21-22 pedal
// up, 23-32 articulations, 33-34 slur, 35 line break.
extern const char scoreMarkTable[kScoreMarkCount][kScoreMarkMaxLength + 1];

// The words as they are matched; empty (matching nothing) until
// fillScoreMarkTexts, read-only after it.
extern std::array<std::wstring, kScoreMarkCount> scoreMarkTexts;
// Fills scoreMarkTexts from scoreMarkTable the first time only, so that a
// restart of the MIDI layer never writes words another thread may be
// reading.
void fillScoreMarkTexts();

// Articulation bits of a compiled event.
enum ArticulationBit : std::uint8_t {
  kStaccato = 1,
  kTenuto = 2,
  kFermata = 4,
  kMarcato = 8,
  kPause = 16,
  kUnderSlur = 32,  // set by the compiler, never by a word
};

// Reads the words of the event's name. `order` is the play-order entry
// whose pass selects the "%N" sections (an entry outside the play order, or
// a score not laid out, counts as the first pass); `allPasses` takes every
// section. Each output may be null: it is then neither written nor acted
// on (without `markIndex` no dynamic glyph and no volume change, without
// `pedal` the pedal words do nothing). Returns whether a bracketed or
// braced word, or a dynamic, was found.
//
// With `play` above 0 it also plays: a dynamic sets the user's master
// volume (0-127) and tells the windows, a pedal word sends the sustain
// pedal to every output port. The play mode runs on the engine thread with
// engineMutex held; the compiler (inside the engine lock) and the window
// (under scoreMutex) pass 0. Allocates only into the strings asked for.
bool parseEventMarks(const ScoreEvent* event, int order, int play, bool allPasses, std::string* bracketText,
                     std::string* braceText, std::string* otherWords, std::string* glyphText, int* slurNumber,
                     int* markIndex, int* pedal, std::uint8_t* articulation, bool* lineBreak);

// Where a slur of `slurNumber` ticks from `start` ends; wide enough for any
// two ints.
constexpr std::int64_t slurEndTick(int start, int slurNumber) { return static_cast<std::int64_t>(start) + slurNumber; }

/*
 * Transposes pitches in place, from a single note up to a whole list of score systems. Each
 * container function passes the same two amounts down to what it holds until transposePitch does
 * the work, first by half tones and then by degrees of the translator's scale. The counts of
 * pitches handled are added up on the way back, and a null pointer at any level counts as 0.
 */
#include "engine/records/item_transposition.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/solution.h"

namespace {
using Scale = std::array<std::uint8_t, 12>;

// Read at every call: the translator may have been replaced since the last.
const Scale& loadedScale() {
  // Built once from a default translator, and used while none is loaded.
  static const Scale majorScale = TavuTranslateur().forte;
  // This is a reference into the translator, which therefore has to stay in place until the caller
  // has finished with the scale.
  if (currentSolution && currentSolution->translator) return currentSolution->translator->forte;
  return majorScale;
}

// The remainder of a negative pitch is negative in C++, so 12 is added before the second modulo:
// -1 gives 11.
bool isStrong(const Scale& scale, std::int64_t pitch) { return scale[((pitch % 12) + 12) % 12] != 0; }

// One degree in `direction` (+1 or -1). An altered pitch keeps its distance
// to the strong degree it lies beside on the side it comes from, so C sharp
// goes up to D sharp and down to B. The scale has a strong degree, so every
// walk ends within an octave.
std::int64_t stepDegree(const Scale& scale, std::int64_t pitch, int direction) {
  std::int64_t alteration = 0;
  // With the major scale, 64 going up tries 65, which is strong, and stops there. Going up from
  // 61, the alteration is +1 because 60 is strong; the walk then reaches 62 and the result is 63.
  if (isStrong(scale, pitch)) {
    pitch += direction;
  } else {
    do alteration += direction;
    while (!isStrong(scale, pitch - alteration));
  }
  while (!isStrong(scale, pitch)) pitch += direction;
  return pitch + alteration;
}

// Walks a list for the functions below; `transpose` is the function for one item of it.
template <typename List, typename Item>
int transposeEach(List* list, int (*transpose)(Item*, int, int), int degrees, int halfTones) {
  if (!list) return 0;
  int moved = 0;
  for (Item* item : *list) moved += transpose(item, degrees, halfTones);
  return moved;
}
}  // namespace

// Half tones come first, and the order matters. In the major scale, 64 with one of each goes to 65
// and then 67, while the degree first would give 65 and then 66.
int transposePitch(PitchCode* pitch, int degrees, int halfTones) {
  if (!pitch) return 0;
  const Scale& scale = loadedScale();
  // Walked in 64 bits: no value read from a document overflows on its way.
  std::int64_t moved = std::int64_t{*pitch} + halfTones;
  // Without a strong degree there is no scale to walk.
  if (std::any_of(scale.begin(), scale.end(), [](std::uint8_t strong) { return strong != 0; })) {
    const int direction = degrees > 0 ? 1 : -1;
    // llabs widens before it negates, so even the lowest int has a valid step count.
    for (std::int64_t step = std::llabs(degrees); step > 0; --step) moved = stepDegree(scale, moved, direction);
  }
  *pitch = static_cast<PitchCode>(
      std::clamp<std::int64_t>(moved, std::numeric_limits<PitchCode>::min(), std::numeric_limits<PitchCode>::max()));
  // Counts the pitch as handled even when both amounts are 0 or the clamp held it in place.
  return 1;
}

int transposeNoteList(NoteList* notes, int degrees, int halfTones) {
  if (!notes) return 0;
  int moved = 0;
  for (NoteRecord* note : *notes) moved += transposePitch(&note->pitch, degrees, halfTones);
  return moved;
}

int transposeChord(ChordRecord* chord, int degrees, int halfTones) {
  return chord ? transposeNoteList(&chord->listenote, degrees, halfTones) : 0;
}

int transposeChordList(ChordList* chords, int degrees, int halfTones) {
  return transposeEach(chords, transposeChord, degrees, halfTones);
}

// A selecteur has no pitch moved and adds nothing to a count.
int transposeSelecteur(Selecteur*, int, int) { return 0; }

int transposeSequence(SequenceRecord* sequence, int degrees, int halfTones) {
  return sequence ? transposeChordList(&sequence->listechord, degrees, halfTones) : 0;
}

int transposeSequenceList(SequenceList* sequences, int degrees, int halfTones) {
  return transposeEach(sequences, transposeSequence, degrees, halfTones);
}

int transposeMapping(MappingRecord* mapping, int degrees, int halfTones) {
  return mapping ? transposeChordList(&mapping->listechord, degrees, halfTones) : 0;
}

int transposeMappingList(MappingList* mappings, int degrees, int halfTones) {
  return transposeEach(mappings, transposeMapping, degrees, halfTones);
}

// A cell has a chord of its own besides its sequences and mappings, and all three are moved.
int transposeCell(CellRecord* cell, int degrees, int halfTones) {
  if (!cell) return 0;
  return transposeChord(&cell->chord, degrees, halfTones) +
         transposeSequenceList(&cell->listesequence, degrees, halfTones) +
         transposeMappingList(&cell->listemapping, degrees, halfTones);
}

int transposeCellList(CellList* cells, int degrees, int halfTones) {
  return transposeEach(cells, transposeCell, degrees, halfTones);
}

int transposeStyle(StyleRecord* style, int degrees, int halfTones) {
  if (!style) return 0;
  return transposeSequenceList(&style->listesequence, degrees, halfTones) +
         transposeMappingList(&style->listemapping, degrees, halfTones) +
         transposeCellList(&style->listecellule, degrees, halfTones);
}

int transposeStyleList(StyleList* styles, int degrees, int halfTones) {
  return transposeEach(styles, transposeStyle, degrees, halfTones);
}

int transposeScoreEvent(ScoreEvent* event, int degrees, int halfTones) {
  return event ? transposeChord(&event->chord, degrees, halfTones) : 0;
}

int transposeScoreEventList(ScoreEventList* events, int degrees, int halfTones) {
  return transposeEach(events, transposeScoreEvent, degrees, halfTones);
}

int transposeScoreSystem(SystemRecord* system, int degrees, int halfTones) {
  if (!system) return 0;
  const int moved = transposeScoreEventList(&system->events, degrees, halfTones);
  // The system's ton moves by the same amounts as its events, but the returned count covers the
  // events only.
  transposePitch(&system->ton, degrees, halfTones);
  return moved;
}

int transposeScoreSystemList(SystemList* systems, int degrees, int halfTones) {
  return transposeEach(systems, transposeScoreSystem, degrees, halfTones);
}

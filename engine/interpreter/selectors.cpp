/*
 * Decides which style, cell, sequence or mapping an incoming event selects, then stops what was
 * playing and starts the new choice. The select functions pass a list through examine, which
 * updates the list's arming, and all but selectStyle let bestTriggered pick the highest score. The
 * winner goes to playSequenceStep, playMappingStep, switchToCell or switchToStyle. The switches
 * stop the old choice before changing the current index and set key marks afterwards, so keys used
 * by both end up marked. The current indexes, sequence cursors and armed positions live in the
 * records themselves.
 */
#include "engine/interpreter/selectors.h"

#include <cstdint>

#include "engine/interpreter/chord_playing.h"
#include "engine/interpreter/key_marks.h"
#include "engine/interpreter/trigger_matching.h"
#include "engine/interpreter/tuning_application.h"
#include "engine/numeric_helpers.h"
#include "engine/solution.h"
#include "engine/status_message.h"

namespace {
TavuTranslateur* translator() { return currentSolution ? currentSolution->translator.get() : nullptr; }
TavuUtilisateur* user() { return currentSolution ? currentSolution->user.get() : nullptr; }
int keyOffset() { return user() ? user()->keyOffset.load() : 0; }

// The pitch that the cells and mappings compare: under a transposition
// whose selecteurs move with it, the key before transposing.
int comparedPitch(const DispatchContext& event) {
  // With a transposition of 2, key 62 is compared as 60. Only the comparison uses this value; the
  // chords are played from the pitch that was received.
  const TavuUtilisateur* u = user();
  return u && u->transposeselecteur ? event.pitchCode - u->transpose : event.pitchCode;
}

// One entry's trigger, arming its list on its own note. The entry is
// eligible when a trigger chord matched (after its note on an earlier
// press, for an entry whose note is not this event), or, where a note alone
// selects, when its note is this event and it has no chords.
struct Examined {
  // For `a`, 1 means that the entry's own note is this event and 0 that an earlier press of it is
  // required. For `b`, 0 or more is the match value of a trigger chord and -2 means that the entry
  // has no chords.
  bool eligible = false;
  int a = -1;
  int b = -1;
  const ChordRecord* chord = nullptr;  // the trigger chord that matched
};

Examined examine(const Selecteur& selecteur, int& armedIndex, int position, int pitch, DispatchContext& event,
                 bool noteAloneSelects) {
  Examined result;
  int noteIndex = -1, chordIndex = -1;
  result.a =
      matchSimpleTrigger(&selecteur, noteIndex, pitch, event.channel, event.triggerMatched, event.passToDirectPlay);
  result.b =
      matchTriggerList(&selecteur, chordIndex, pitch, event.channel, event.triggerMatched, event.passToDirectPlay);
  // Arming happens before eligibility is judged and does not depend on it. The list has a single
  // armed position, so a later entry in the same pass can replace or clear it.
  if (result.a == 1) armedIndex = position;
  if (result.a == -1) armedIndex = -1;
  // chordIndex names a chord only after a match, so it must not be used when b is negative.
  if (result.b >= 0) result.chord = selecteur.listechord.at(chordIndex);
  if (result.a == 0)
    result.eligible = armedIndex == position && result.b >= 0;
  else
    result.eligible = result.b >= 0 || (noteAloneSelects && result.a == 1 && result.b == -2);
  return result;
}

int chordNotes(const Examined& e) { return e.chord ? e.chord->listenote.count() : 0; }

// Accepts a null chord and then plays nothing, so callers can pass on the result of a list lookup
// without testing it.
void playChordOf(ChordRecord* chord, int pitch, int velocity, int channel, int keys, int offset) {
  if (chord) playChord(chord, chord->listenote.count(), pitch, velocity, channel, keys, offset, 0, -1, -1);
}

StyleRecord* currentStyle() { return translator() ? currentStyleOf(*translator()) : nullptr; }
CellRecord* currentCell() {
  StyleRecord* style = currentStyle();
  return style ? currentCellOf(*style) : nullptr;
}
}  // namespace

// Returns a reference, so that a step taken by one sequence moves the cursor for the others that
// share it. The sharing goes one level deep: the sequence named by `global` must itself have -1
// there, otherwise the sequence uses its own cursor.
int& sequenceCursor(SequenceList& list, SequenceRecord& sequence) {
  SequenceRecord* owner = list.at(sequence.global);
  return owner && owner->global == -1 ? owner->cursor : sequence.cursor;
}

namespace {
// A shared cursor moves for every sequence that steps it, and the chord
// still playing may be any of theirs.
void stopChordsAt(SequenceList& list, const int& cursor) {
  // Cursors are compared by address and not by value, since two independent sequences may stand at
  // the same number.
  for (SequenceRecord* sequence : list)
    if (&sequenceCursor(list, *sequence) == &cursor)
      for (ChordRecord* chord : sequence->listechord) stopChord(chord);
}
}  // namespace

namespace {
// The eligible entry whose trigger scores highest (the first of equals),
// visiting the list from `first` and wrapping; an entry's arming position
// is the number of entries examined before it.
struct Winner {
  // -1 means that nothing was eligible. The score also starts at -1, so an entry scoring 0, such
  // as a mapping fired by a one-note chord, can still win.
  int index = -1;
  int score = -1;
  Examined examined;
};

template <typename List, typename Score>
Winner bestTriggered(List& list, int first, int pitch, DispatchContext& event, bool noteAloneSelects, Score score) {
  Winner winner;
  int n = list.count();
  // The pass does not stop at the first match, because each examine may also arm the list or
  // change the event's flags. With four entries and first = 2 the order is 2, 3, 0, 1, at
  // positions 0 to 3.
  for (int examined = 0, i = first; examined < n; ++examined, i = nextIndexWrap(i, n)) {
    Examined e = examine(list.at(i)->selecteur, list.armedIndex, examined, pitch, event, noteAloneSelects);
    if (!e.eligible) continue;
    if (int entryScore = score(e); entryScore > winner.score) winner = {i, entryScore, e};
  }
  return winner;
}
}  // namespace

bool selectSequenceIn(SequenceList& list, DispatchContext& event) {
  // A trigger chord scores its number of notes, plus one if the entry's own note is this event; a
  // note alone scores 1. A two-note chord therefore beats a note alone.
  Winner winner = bestTriggered(list, 0, event.pitchCode, event, true,
                                [](const Examined& e) { return e.b >= 0 ? chordNotes(e) + (e.a == 1 ? 1 : 0) : 1; });
  if (winner.index < 0) return false;
  setStatusMessage(StatusText::sequenceSelected);
  // A note alone carries no action of its own and uses 3, which playSequenceStep treats as one
  // step forward.
  int action = winner.examined.chord ? winner.examined.chord->actionselecteur : 3;
  playSequenceStep(list, *list.at(winner.index), action, event.pitchCode, event.value, event.channel, winner.score);
  return true;
}

bool selectMappingIn(MappingList& list, DispatchContext& event) {
  // Mappings need a trigger chord, because its match value decides which chord plays; a note alone
  // only arms the entry.
  Winner winner = bestTriggered(list, 0, comparedPitch(event), event, false,
                                [](const Examined& e) { return chordNotes(e) + (e.a == 1 ? 1 : 0) - 1; });
  if (winner.index < 0) return false;
  setStatusMessage(StatusText::mappingSelected);
  playMappingStep(*list.at(winner.index), event.pitchCode, event.value, event.channel, winner.examined.b, winner.score);
  return true;
}

bool selectCell(DispatchContext& event) {
  StyleRecord* style = currentStyle();
  if (!style) return false;
  CellList& cells = style->listecellule;
  // The search starts after the current cell and equal scores go to the first one visited, so
  // repeating a trigger that several cells share steps through them in turn.
  Winner winner = bestTriggered(cells, nextIndexWrap(style->currentCell, cells.count()), comparedPitch(event), event,
                                true, [](const Examined& e) { return (e.b == -2 || e.a == 1) ? 1 : chordNotes(e); });
  if (winner.index < 0) return false;
  setStatusMessage(StatusText::cellSelected);
  switchToCell(*style, winner.index, event.pitchCode, event.value, event.channel, winner.score);
  return true;
}

bool selectStyle(DispatchContext& event) {
  TavuTranslateur* t = translator();
  if (!t) return false;
  StyleList& styles = t->listestyle;
  int n = styles.count();
  // Styles are not scored: the first eligible one after the current style wins, and those behind
  // it are not examined for this event.
  for (int examined = 0, i = nextIndexWrap(t->currentStyle, n); examined < n; ++examined, i = nextIndexWrap(i, n)) {
    if (!examine(styles.at(i)->selecteur, styles.armedIndex, examined, event.pitchCode, event, true).eligible) continue;
    setStatusMessage(StatusText::styleSelected);
    switchToStyle(i, event.pitchCode, event.value, event.channel);
    return true;
  }
  return false;
}

// Returns false when there is no current cell, just as when nothing matched, so the caller can try
// elsewhere.
bool selectCellSequence(DispatchContext& event) {
  CellRecord* cell = currentCell();
  return cell && selectSequenceIn(cell->listesequence, event);
}

bool selectCellMapping(DispatchContext& event) {
  CellRecord* cell = currentCell();
  return cell && selectMappingIn(cell->listemapping, event);
}

// The user's own lists depend on the user document alone and work without a current style or cell.
bool selectUserMapping(DispatchContext& event) { return user() && selectMappingIn(user()->listemapping, event); }

bool selectUserSequence(DispatchContext& event) { return user() && selectSequenceIn(user()->listesequence, event); }

bool selectStyleMapping(DispatchContext& event) {
  StyleRecord* style = currentStyle();
  return style && selectMappingIn(style->listemapping, event);
}

bool selectStyleSequence(DispatchContext& event) {
  StyleRecord* style = currentStyle();
  return style && selectSequenceIn(style->listesequence, event);
}

// Stops the chords that share the cursor, applies the tuning, moves the cursor and plays the chord
// it then names. Stopping has to come first, because the chord still sounding may belong to
// another sequence.
void playSequenceStep(SequenceList& list, SequenceRecord& sequence, int action, int pitch, int velocity, int channel,
                      int keys) {
  int& cursor = sequenceCursor(list, sequence);
  stopChordsAt(list, cursor);
  applyTuning(&sequence.tuning, -1);
  int count = sequence.listechord.count();
  if (count == 0) {
    cursor = -1;
    return;
  }
  // A cursor that names no chord (past the end after a reset, or a shared
  // cursor of a longer sequence) counts as unset.
  if (cursor < 0 || cursor >= count) cursor = -1;
  // Only the low eight bits of the action count, read as a signed number, so 259 acts as 3. Values
  // without a case of their own step forward.
  switch (static_cast<std::int8_t>(action)) {
    case 0:
      cursor = 0;
      break;
    case 1:
      cursor = prevIndexWrap(cursor, count);
      break;
    case 2:
      // Plays the current chord again, or the first one when the cursor is unset.
      cursor = std::max(cursor, 0);
      break;
    case 4:
      cursor = count - 1;
      break;
    default:
      cursor = nextIndexWrap(cursor, count);
      break;
  }
  playChordOf(sequence.listechord.at(cursor), pitch, velocity, channel, keys, keyOffset());
}

// Picks the chord from the match value. The old chord is stopped and the tuning applied even when
// nothing new can be played, and in that case chordIndex and chordBase keep their values.
void playMappingStep(MappingRecord& mapping, int pitch, int velocity, int channel, int matchValue, int keys) {
  stopChord(mapping.listechord.at(mapping.chordIndex));
  applyTuning(&mapping.tuning, -1);
  int count = mapping.listechord.count();
  if (count == 0 || matchValue < 0) return;
  // Values beyond the list start over at the first chord but sound higher. With three chords a
  // value of 7 gives index 1 and base 6, so the second chord plays with 6 added to its offset.
  mapping.chordIndex = matchValue % count;
  mapping.chordBase = matchValue / count * count;
  playChordOf(mapping.listechord.at(mapping.chordIndex), pitch, velocity, channel, keys,
              keyOffset() + mapping.chordBase);
}

void switchToCell(StyleRecord& style, int cellIndex, int pitch, int velocity, int channel, int keys) {
  CellRecord* cell = style.listecellule.at(cellIndex);
  // Choosing the current cell again does nothing unless its raz is set, which makes it stop and
  // start afresh.
  if (!cell || (cellIndex == style.currentCell && cell->raz == 0)) return;
  // Must run before currentCell changes, since currentCellOf finds the cell to stop through it.
  if (CellRecord* current = currentCellOf(style)) stopCell(*current);
  style.currentCell = cellIndex;
  applyTuning(&cell->tuning, -1);
  // Default sequences start with action 2, so one whose cursor was kept resumes at its chord and
  // one that was reset begins with the first.
  for (SequenceRecord* sequence : cell->listesequence)
    if (sequence->defaut) playSequenceStep(cell->listesequence, *sequence, 2, pitch, velocity, channel, keys);
  // Set after the old cell has cleared its marks, otherwise a key used by both cells would end up
  // without one.
  markCellSubListKeys(*cell, true);
  playChordOf(&cell->chord, pitch, velocity, channel, keys, keyOffset());
}

void switchToStyle(int styleIndex, int pitch, int velocity, int channel) {
  TavuTranslateur* t = translator();
  StyleRecord* style = t ? t->listestyle.at(styleIndex) : nullptr;
  if (!style || (styleIndex == t->currentStyle && style->raz == 0)) return;
  // Needs the old index, so it comes before the assignment.
  stopStyle(t->currentStyle);
  t->currentStyle = styleIndex;
  applyTuning(&style->tuning, -1);
  // Unset so that switchToCell really starts the default cell: if that cell were still current
  // with raz at 0, the call would return at once. stopStyle has already stopped the cells of the
  // style that was current.
  style->currentCell = -1;
  for (int i = 0; i < style->listecellule.count(); ++i) {
    // Only the first default cell starts. If the style has none, no cell is current until one is
    // selected.
    if (!style->listecellule.at(i)->defaut) continue;
    switchToCell(*style, i, pitch, velocity, channel, 64);
    break;
  }
  markCellListKeys(style->listecellule, true);
  markSequenceListKeys(style->listesequence, true);
  markSequenceListKeys(style->listemapping, true);
}

// Silences the chords that share this cursor. Without raz the cursor stays where it is, so the
// sequence later continues from there.
void stopSequence(SequenceList& list, SequenceRecord& sequence) {
  int& cursor = sequenceCursor(list, sequence);
  stopChordsAt(list, cursor);
  // Unset: the next step forward plays the first chord, a step back the last,
  // whatever the length of the sequences that share the cursor.
  if (sequence.raz) cursor = -1;
}

void stopMapping(MappingRecord& mapping) { stopChord(mapping.listechord.at(mapping.chordIndex)); }

// Stops the cell's own chord, its sequences and its mappings, then clears the marks of their
// trigger keys. The cell's own trigger key stays marked, because it belongs to the style's list of
// cells.
void stopCell(CellRecord& cell) {
  stopChord(&cell.chord);
  for (SequenceRecord* sequence : cell.listesequence) stopSequence(cell.listesequence, *sequence);
  for (MappingRecord* mapping : cell.listemapping) stopMapping(*mapping);
  markCellSubListKeys(cell, false);
}

void stopStyle(int styleIndex) {
  TavuTranslateur* t = translator();
  StyleRecord* style = t ? t->listestyle.at(styleIndex) : nullptr;
  if (!style) return;
  // Goes through all cells and not just the current one, so the raz of their sequences takes
  // effect throughout the style.
  for (CellRecord* cell : style->listecellule) stopCell(*cell);
  // Clears the marks that switchToStyle set, so the two functions have to cover the same lists.
  markCellListKeys(style->listecellule, false);
  markSequenceListKeys(style->listesequence, false);
  markSequenceListKeys(style->listemapping, false);
}

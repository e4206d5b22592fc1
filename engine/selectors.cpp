/*
 * Matches a played note against the triggers of styles, cells, sequences and mappings, then
 * switches to or plays the winner. Styles take the first match; the other lists take the best
 * score and pass it on as the key count. The play and switch functions stop what sounds before
 * they move the cursor or current index, because that index is how the old chord is found. A style
 * switch opens its first default cell, which in turn starts its own default sequences and chord.
 */
#include "engine/selectors.h"

#include <wx/intl.h>

#include <cstdint>

#include "engine/chord_playing.h"
#include "engine/key_marks.h"
#include "engine/numeric_helpers.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "engine/trigger_matching.h"
#include "engine/tuning_application.h"

namespace {
TavuTranslateur* translator() { return currentSolution ? currentSolution->translator.get() : nullptr; }
TavuUtilisateur* user() { return currentSolution ? currentSolution->user.get() : nullptr; }
int keyOffset() { return user() ? user()->keyOffset : 0; }

// The pitch that the cells and mappings compare: under a transposition
// whose selecteurs move with it, the key before transposing.
int comparedPitch(const DispatchContext& event) {
  // With a transpose of 5, a key that arrives as 65 is compared as 60; the chords are still played
  // from the unchanged pitchCode.
  const TavuUtilisateur* u = user();
  return u && u->transposeselecteur ? event.pitchCode - u->transpose : event.pitchCode;
}

// Hands over finished text, so a message already shown keeps its language when the status texts
// are translated again.
void status(const char* text) { setStatusMessage(wxGetTranslation(text).utf8_string()); }

// One entry's trigger, arming its list on its own note. The entry is
// eligible when a trigger chord matched (after its note on an earlier
// press, for an entry whose note is not this event), or, where a note alone
// selects, when its note is this event and it has no chords.
struct Examined {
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
  // One armed position serves the whole list, so an entry's result can replace or clear what an
  // earlier entry set.
  if (result.a == 1) armedIndex = position;
  if (result.a == -1) armedIndex = -1;
  if (result.b >= 0) result.chord = selecteur.listechord.at(chordIndex);
  if (result.a == 0)
    result.eligible = armedIndex == position && result.b >= 0;
  else
    result.eligible = result.b >= 0 || (noteAloneSelects && result.a == 1 && result.b == -2);
  return result;
}

int chordNotes(const Examined& e) { return e.chord ? e.chord->listenote.count() : 0; }

void playChordOf(ChordRecord* chord, const DispatchContext& event, int keys, int offset) {
  if (chord)
    playChord(chord, chord->listenote.count(), event.pitchCode, event.value, event.channel, keys, offset, 0, -1, -1);
}

StyleRecord* currentStyle() { return translator() ? currentStyleOf(*translator()) : nullptr; }
CellRecord* currentCell() {
  StyleRecord* style = currentStyle();
  return style ? currentCellOf(*style) : nullptr;
}
}  // namespace

int& sequenceCursor(SequenceList& list, SequenceRecord& sequence) {
  // Sharing goes one level deep: a sequence whose global is 2 uses entry 2's cursor if that
  // entry's own global is -1, and otherwise keeps its own. The result refers into a record, so
  // writing to it moves every sequence that shares the cursor.
  SequenceRecord* owner = list.at(sequence.global);
  return owner && owner->global == -1 ? owner->cursor : sequence.cursor;
}

bool selectSequenceIn(SequenceList& list, DispatchContext& event) {
  int best = -1, winner = -1, action = 3;
  for (int i = 0; i < list.count(); ++i) {
    Examined e = examine(list.at(i)->selecteur, list.armedIndex, i, event.pitchCode, event, true);
    if (!e.eligible) continue;
    // A matched three-note chord scores 3, or 4 together with the entry's own note; a note alone
    // scores 1. Only a higher score replaces the winner, so the earlier entry keeps a tie.
    int score = e.b >= 0 ? chordNotes(e) + (e.a == 1 ? 1 : 0) : 1;
    if (score <= best) continue;
    best = score;
    winner = i;
    // A note alone has no trigger chord to name an action, so it gets 3, which playSequenceStep
    // takes as a step to the next chord.
    action = e.b >= 0 ? e.chord->actionselecteur : 3;
  }
  if (winner < 0) return false;
  status("Selecteur de sequence dans le translateur");
  playSequenceStep(list, *list.at(winner), action, event.pitchCode, event.value, event.channel, best);
  return true;
}

bool selectMappingIn(MappingList& list, DispatchContext& event) {
  int pitch = comparedPitch(event);
  int best = -1, winner = -1, matchValue = -1;
  for (int i = 0; i < list.count(); ++i) {
    Examined e = examine(list.at(i)->selecteur, list.armedIndex, i, pitch, event, false);
    if (!e.eligible) continue;
    // Entries get here only with a matched chord, so e.b is a usable value. One note scores 0,
    // just enough to beat the initial -1; three notes with the entry's own note score 3.
    int score = chordNotes(e) + (e.a == 1 ? 1 : 0) - 1;
    if (score <= best) continue;
    best = score;
    winner = i;
    matchValue = e.b;
  }
  if (winner < 0) return false;
  status("Selecteur de mapping dans le translateur");
  playMappingStep(*list.at(winner), event.pitchCode, event.value, event.channel, matchValue, best);
  return true;
}

bool selectCell(DispatchContext& event) {
  StyleRecord* style = currentStyle();
  if (!style) return false;
  CellList& cells = style->listecellule;
  int n = cells.count();
  int pitch = comparedPitch(event);
  int best = -1, winner = -1;
  // The walk starts after the current cell and reaches the current one last, so cells that share a
  // note as trigger are taken in turn on repeated presses. The armed position counts steps of this
  // walk and is not the cell's index.
  for (int examined = 0, i = nextIndexWrap(style->currentCell, n); examined < n; ++examined, i = nextIndexWrap(i, n)) {
    Examined e = examine(cells.at(i)->selecteur, cells.armedIndex, examined, pitch, event, true);
    if (!e.eligible) continue;
    // A match on the cell's own note scores 1 however many notes its chord has, so a cell matched
    // by a chord of two or more notes alone wins over it.
    int score = (e.b == -2 || e.a == 1) ? 1 : chordNotes(e);
    if (score <= best) continue;
    best = score;
    winner = i;
  }
  if (winner < 0) return false;
  status("Selecteur de cellule dans le translateur");
  switchToCell(*style, winner, event.pitchCode, event.value, event.channel, best);
  return true;
}

bool selectStyle(DispatchContext& event) {
  TavuTranslateur* t = translator();
  if (!t) return false;
  StyleList& styles = t->listestyle;
  int n = styles.count();
  // No scores are compared: the first eligible style after the current one wins. The event counts
  // as handled even when switchToStyle leaves the current style as it is.
  for (int examined = 0, i = nextIndexWrap(t->currentStyle, n); examined < n; ++examined, i = nextIndexWrap(i, n)) {
    if (!examine(styles.at(i)->selecteur, styles.armedIndex, examined, event.pitchCode, event, true).eligible) continue;
    status("Selecteur de style dans le translateur");
    switchToStyle(i, event.pitchCode, event.value, event.channel);
    return true;
  }
  return false;
}

bool selectCellSequence(DispatchContext& event) {
  CellRecord* cell = currentCell();
  return cell && selectSequenceIn(cell->listesequence, event);
}

bool selectCellMapping(DispatchContext& event) {
  CellRecord* cell = currentCell();
  return cell && selectMappingIn(cell->listemapping, event);
}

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

void playSequenceStep(SequenceList& list, SequenceRecord& sequence, int action, int pitch, int velocity, int channel,
                      int keys) {
  int& cursor = sequenceCursor(list, sequence);
  // This has to come before the cursor moves, or the sounding chord could no longer be found.
  stopChord(sequence.listechord.at(cursor));
  applyTuning(&sequence.tuning, -1);
  int count = sequence.listechord.count();
  if (count == 0) {
    cursor = -1;
    return;
  }
  // A cursor that names no chord (past the end after a reset, or a shared
  // cursor of a longer sequence) counts as unset.
  if (cursor < 0 || cursor >= count) cursor = -1;
  // With four chords and the cursor on 3, action 0 and the default both lead to chord 0, 1 leads
  // to 2, and 2 and 4 to 3. With an unset cursor, action 2 starts at chord 0.
  switch (static_cast<std::int8_t>(action)) {
    case 0:
      cursor = 0;
      break;
    case 1:
      cursor = prevIndexWrap(cursor, count);
      break;
    case 2:
      cursor = std::max(cursor, 0);
      break;
    case 4:
      cursor = count - 1;
      break;
    default:
      cursor = nextIndexWrap(cursor, count);
      break;
  }
  DispatchContext event{EngineEvent::press, pitch, velocity, channel};
  playChordOf(sequence.listechord.at(cursor), event, keys, keyOffset());
}

void playMappingStep(MappingRecord& mapping, int pitch, int velocity, int channel, int matchValue, int keys) {
  stopChord(mapping.listechord.at(mapping.chordIndex));
  applyTuning(&mapping.tuning, -1);
  int count = mapping.listechord.count();
  // A negative matchValue still stops the old chord and applies the tuning, but starts nothing.
  // The count test also guards the divisions below.
  if (count == 0 || matchValue < 0) return;
  // With three chords, a matchValue of 7 picks chord 1 with base 6. The base is added to the key
  // offset, so values past the list reuse its chords with a larger offset.
  mapping.chordIndex = matchValue % count;
  mapping.chordBase = matchValue / count * count;
  DispatchContext event{EngineEvent::press, pitch, velocity, channel};
  playChordOf(mapping.listechord.at(mapping.chordIndex), event, keys, keyOffset() + mapping.chordBase);
}

void switchToCell(StyleRecord& style, int cellIndex, int pitch, int velocity, int channel, int keys) {
  CellRecord* cell = style.listecellule.at(cellIndex);
  // Choosing the current cell again restarts it only when its raz is set; otherwise it goes on
  // sounding.
  if (!cell || (cellIndex == style.currentCell && cell->raz == 0)) return;
  if (CellRecord* current = currentCellOf(style)) stopCell(*current);
  style.currentCell = cellIndex;
  applyTuning(&cell->tuning, -1);
  // Action 2 resumes each default sequence at its cursor; one that an earlier stop has reset
  // starts at its first chord.
  for (SequenceRecord* sequence : cell->listesequence)
    if (sequence->defaut) playSequenceStep(cell->listesequence, *sequence, 2, pitch, velocity, channel, keys);
  markCellSubListKeys(*cell, true);
  DispatchContext event{EngineEvent::press, pitch, velocity, channel};
  playChordOf(&cell->chord, event, keys, keyOffset());
}

void switchToStyle(int styleIndex, int pitch, int velocity, int channel) {
  TavuTranslateur* t = translator();
  StyleRecord* style = t ? t->listestyle.at(styleIndex) : nullptr;
  if (!style || (styleIndex == t->currentStyle && style->raz == 0)) return;
  stopStyle(t->currentStyle);
  t->currentStyle = styleIndex;
  applyTuning(&style->tuning, -1);
  // Cleared before the default cell opens: if the style still remembered that same cell and its
  // raz were zero, switchToCell would return without playing it.
  style->currentCell = -1;
  // Only the first default cell opens. Without one, the style is left with no current cell.
  for (int i = 0; i < style->listecellule.count(); ++i) {
    if (!style->listecellule.at(i)->defaut) continue;
    switchToCell(*style, i, pitch, velocity, channel, 64);
    break;
  }
  markCellListKeys(style->listecellule, true);
  markSequenceListKeys(style->listesequence, true);
  markSequenceListKeys(style->listemapping, true);
}

void stopSequence(SequenceList& list, SequenceRecord& sequence) {
  int& cursor = sequenceCursor(list, sequence);
  stopChord(sequence.listechord.at(cursor));
  // One past the last chord, which the next step takes as unset: the default action then begins
  // again at chord 0.
  if (sequence.raz) cursor = sequence.listechord.count();
}

void stopMapping(MappingRecord& mapping) { stopChord(mapping.listechord.at(mapping.chordIndex)); }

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
  // All cells are stopped, not just the current one, so the cursor resets of their sequences apply
  // too.
  for (CellRecord* cell : style->listecellule) stopCell(*cell);
  markCellListKeys(style->listecellule, false);
  markSequenceListKeys(style->listesequence, false);
  markSequenceListKeys(style->listemapping, false);
}

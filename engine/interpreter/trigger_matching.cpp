/*
 * Decides whether one key press, together with the input keys already held, fires a selecteur.
 * matchTrigger is the top: it asks matchSimpleTrigger about the selecteur's own note and
 * matchTriggerList about its chords, then merges the two codes into a key count. Chords go through
 * matchTriggerSequence, which reads their notes according to modeselecteur and rests on
 * matchTriggerStep and matchTriggerRange. In both of these 2 means the event itself and 1 a key
 * held earlier, so held keys alone never fire anything.
 */
#include "engine/interpreter/trigger_matching.h"

#include <algorithm>

#include "engine/midi/gui_message_ring.h"
#include "engine/midi/midi_in_ring.h"

int matchTriggerStep(const NoteRecord& note, int pitch, int channel, bool& triggerMatched) {
  if (note.pitch < 0) return -1;
  // A negative channel in the note counts as channel 0, for the comparison as well as for the
  // held-key lookup.
  int noteChannel = std::max(0, note.params.chan.effective);
  if (note.pitch == pitch && noteChannel == channel) {
    triggerMatched = true;
    pushGuiMessage(makeMidiMsg(0, 0, 0), GUI_TRIGGER, -1, -1);
    return 2;
  }
  return isInputKeyHeld(note.pitch, noteChannel) ? 1 : -1;
}

int matchTriggerRange(const NoteRecord& low, const NoteRecord& high, int pitch, int channel, bool& triggerMatched) {
  if (low.pitch < 0 || high.pitch < 0) return -1;
  int rangeChannel = low.params.chan.effective;
  if (low.pitch <= pitch && pitch <= high.pitch && rangeChannel == channel) {
    triggerMatched = true;
    return 2;
  }
  // A damaged document may give any top: only notes can be held.
  for (int key = low.pitch, top = std::min(high.pitch, 127); key <= top; ++key)
    if (isInputKeyHeld(key, rangeChannel)) return 1;
  return -1;
}

// Negative results mean no match, so a valid match may be 0, as when the lowest key of a range or
// the first note of the list is pressed.
int matchTriggerSequence(const ChordRecord& chord, int pitch, int channel, bool& triggerMatched) {
  const NoteList& notes = chord.listenote;
  int n = notes.count();
  switch (chord.modeselecteur) {
    case 0: {
      bool eventFound = false, allPresent = true;
      // The loop runs to its end because the pressed key may be any note of the chord. An empty
      // chord leaves eventFound false and gives -1.
      for (const NoteRecord* note : notes) {
        int step = matchTriggerStep(*note, pitch, channel, triggerMatched);
        eventFound |= step == 2;
        allPresent &= step >= 1;
      }
      return eventFound && allPresent ? n : -1;
    }
    case 1: {
      // The first two notes are the bounds of the range and the others are extra keys that must be
      // held or pressed too. With a range from 48 to 60, pressing 52 returns 52 - 48 = 4.
      if (n < 2) return -1;
      int range = matchTriggerRange(*notes.at(0), *notes.at(1), pitch, channel, triggerMatched);
      if (range == -1) return -1;
      bool eventFound = range == 2;
      for (int i = 2; i < n; ++i) {
        int step = matchTriggerStep(*notes.at(i), pitch, channel, triggerMatched);
        if (step == -1) return -1;
        eventFound |= step == 2;
      }
      return eventFound ? pitch - notes.at(0)->pitch : -1;
    }
    default:
      for (int i = 0; i < n; ++i)
        if (matchTriggerStep(*notes.at(i), pitch, channel, triggerMatched) == 2) return i;
      return -1;
  }
}

int matchSimpleTrigger(const Selecteur* selecteur, int& index, int pitch, int channel, bool& triggerMatched,
                       bool& passToDirectPlay) {
  if (!selecteur || !selecteur->actif || selecteur->note.pitch == -1) return -1;
  if (matchTriggerStep(selecteur->note, pitch, channel, triggerMatched) != 2) return 0;
  passToDirectPlay = selecteur->midithru;
  index = -1;
  return 1;
}

int matchTriggerList(const Selecteur* selecteur, int& index, int pitch, int channel, bool& triggerMatched,
                     bool& passToDirectPlay) {
  // -1 and -2 must stay distinct: matchTrigger lets a selecteur fire on its own note alone only
  // when it has no chords at all (-2).
  if (!selecteur || !selecteur->actif) return -1;
  if (selecteur->listechord.empty()) return -2;
  for (int i = 0; i < selecteur->listechord.count(); ++i) {
    int value = matchTriggerSequence(*selecteur->listechord.at(i), pitch, channel, triggerMatched);
    // The first chord that matches wins, and index and passToDirectPlay are left alone until then.
    if (value < 0) continue;
    index = i;
    passToDirectPlay = selecteur->midithru;
    return value;
  }
  return -1;
}

int matchTrigger(const Selecteur* selecteur, int& index, int pitch, int channel, bool& triggerMatched,
                 bool& passToDirectPlay) {
  int a = matchSimpleTrigger(selecteur, index, pitch, channel, triggerMatched, passToDirectPlay);
  int b = matchTriggerList(selecteur, index, pitch, channel, triggerMatched, passToDirectPlay);
  // Called only when b >= 0, because only then has matchTriggerList put a valid chord position
  // into index.
  auto chordNotes = [&] { return selecteur->listechord.at(index)->listenote.count(); };
  // Stays 0 when the selecteur has its own note and it was not pressed (a is 0), or when it has
  // chords and none matched (b is -1). A matching three-note chord gives 3 without an own note and
  // 4 with one.
  int result = 0;
  if (a == 1 && b == -2)
    result = 1;
  else if (a == 1 && b >= 0)
    result = chordNotes() + 1;
  else if (a == -1 && b >= 0)
    result = chordNotes();
  if (result > 0) passToDirectPlay = selecteur->midithru;
  return result;
}

int firesOn(const Selecteur& selecteur, DispatchContext& event) {
  int index = -1;
  return matchTrigger(&selecteur, index, event.pitchCode, event.channel, event.triggerMatched, event.passToDirectPlay);
}

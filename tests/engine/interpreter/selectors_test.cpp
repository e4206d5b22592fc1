/*
 * Drives keys through the engine and checks which chords the sequences, mappings, cells and styles
 * of the current solution answer with. The tests build records straight into the solution's lists,
 * then play keys, or call the step, stop, switch and reset functions directly, and read what
 * reaches port 0. Cursors, the current style and the armed triggers persist from one press to the
 * next, so the expected pitches depend on the order of the keys. The last test replaces fixed keys
 * with seeded random ones and asks only that nothing is left sounding.
 */
#include "engine/interpreter/selectors.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/interpreter/engine_reset.h"
#include "engine/midi/key_mark_table.h"
#include "tests/support/midi_input_fixture.h"

namespace {
MidiMsg on(int pitch) { return makeMidiMsg(0x90, pitch, 100); }
MidiMsg off(int pitch) { return makeMidiMsg(0x80, pitch, 0); }

// Inserting at -1 appends, so the notes keep the order of the arguments; fields other than the
// pitch keep their defaults.
ChordRecord chordOf(std::initializer_list<int> pitches) {
  ChordRecord chord;
  for (int pitch : pitches) chord.listenote.insert(nullptr, -1)->pitch = pitch;
  return chord;
}

// Gives the record one single-note chord per pitch, so that the pitch heard tells which step was
// played. A trigger pitch of -1 means no trigger note. Tests keep the returned pointer while they
// insert further records, so a growing list must not move the ones it holds.
template <typename Record>
Record* addTriggered(auto& list, int triggerPitch, std::initializer_list<int> chordPitches) {
  Record* record = list.insert(nullptr, -1);
  record->selecteur.note.pitch = triggerPitch;
  for (int pitch : chordPitches) {
    ChordRecord chord = chordOf({pitch});
    record->listechord.insert(&chord, -1);
  }
  return record;
}

class Selectors : public MidiInputTest {
 protected:
  Selectors() {
    cancelThruEcho();
    user().zeroalea = 1;
    hardware().thru.fill(0);  // keys that nothing consumes stay silent
  }
  // The pitches of the note-ons a press (and its release) plays.
  std::vector<int> press(int pitch) {
    std::vector<int> pitches;
    for (MidiMsg m : play({on(pitch), off(pitch)}))
      if (isNoteOnMsg(m)) pitches.push_back(midiMsgData1(m));
    return pitches;
  }
  // Each key is released before the next is pressed, so two keys given here are never down
  // together.
  std::vector<int> pressAll(std::initializer_list<int> keys) {
    std::vector<int> all;
    for (int key : keys)
      for (int pitch : press(key)) all.push_back(pitch);
    return all;
  }
};
}  // namespace

TEST_F(Selectors, AUserSequenceStepsThroughItsChords) {
  addTriggered<SequenceRecord>(user().listesequence, 36, {60, 62, 64});
  // Four presses over three chords: the last wraps round to the first.
  EXPECT_EQ(pressAll({36, 36, 36, 36}), (std::vector<int>{60, 62, 64, 60}));
  EXPECT_EQ(statusMessage(), "Selecteur de sequence dans le translateur");
}

TEST_F(Selectors, TriggerChordActionsMoveTheCursor) {
  // The trigger note is -1, so the sequence moves only through the trigger chords added below, one
  // per action.
  SequenceRecord* sequence = addTriggered<SequenceRecord>(user().listesequence, -1, {60, 62, 64, 65});
  struct Action {
    int key, action;
  } actions[] = {{40, 3}, {41, 1}, {42, 0}, {43, 4}, {44, 2}};
  for (const Action& a : actions) {
    ChordRecord trigger = chordOf({a.key});
    trigger.modeselecteur = 2;
    trigger.actionselecteur = a.action;
    sequence->selecteur.listechord.insert(&trigger, -1);
  }
  // Action 3 steps forward (60, 62), 2 repeats (62), and 1 steps back, wrapping from the first
  // chord to the last (60, 65, 64). Keys 43 and 42 then land on the last chord, 65, and the first,
  // 60, where the final repeat stays.
  EXPECT_EQ(pressAll({40, 40, 44, 41, 41, 41, 43, 42, 44}), (std::vector<int>{60, 62, 62, 60, 65, 64, 65, 60, 60}));
}

TEST_F(Selectors, ASequenceNamingAnotherSharesItsCursor) {
  addTriggered<SequenceRecord>(user().listesequence, 36, {60, 62, 64});
  addTriggered<SequenceRecord>(user().listesequence, 37, {70, 72, 74})->global = 0;
  addTriggered<SequenceRecord>(user().listesequence, 38, {80, 82})->global = 9;  // names nothing: its own
  // The second sequence names index 0, so key 37 takes the shared cursor from 0 to 1 and plays its
  // own second chord, 72; key 36 goes on to 64. Index 9 is outside the list, so the third sequence
  // starts from its own first chord.
  EXPECT_EQ(pressAll({36, 37, 36, 38, 38}), (std::vector<int>{60, 72, 64, 80, 82}));
}

TEST_F(Selectors, AStepStopsTheChordsOfEverySequenceSharingItsCursor) {
  SequenceList& list = user().listesequence;
  SequenceRecord* owner = addTriggered<SequenceRecord>(list, 36, {60, 62, 64});
  SequenceRecord* sharer = addTriggered<SequenceRecord>(list, 37, {70, 72, 74});
  sharer->global = 0;
  for (SequenceRecord* sequence : {owner, sharer})
    for (ChordRecord* chord : sequence->listechord) chord->listenote.at(0)->end = -1;  // held until stopped
  // Everything sent stays on record: what sounds is judged over all of it.
  auto strike = [&](int key) {
    inject(on(key));
    inject(off(key));
    runEngine();
  };
  // Key 36 leaves 60 held at cursor 0. Key 37 moves the shared cursor to 1, which has to stop the
  // other sequence's 60 as well as play 72.
  strike(36);
  strike(37);
  EXPECT_EQ(sounding(), std::vector<std::string>{"port 0 channel 0 pitch 72"});
  // Now 64 of the owner is held at cursor 2; stopping the sharer must find it through the cursor,
  // although the sharer never played it.
  strike(36);
  stopSequence(list, *sharer);
  EXPECT_EQ(sounding(), std::vector<std::string>{}) << "the owner's chord, played at the shared cursor";
}

TEST_F(Selectors, AReloadSilencesTheNotesStillWaitingToSound) {
  tempoMsPerBeat = 500;
  SequenceRecord* sequence = addTriggered<SequenceRecord>(user().listesequence, 36, {60});
  sequence->listechord.at(0)->listenote.at(0)->start = 1920;  // two beats after the key
  inject(on(36));
  runEngine();
  resetEngineAfterReload();
  inject(off(36));
  runEngine();
  // Two beats of 500 ms put the note at 1000 ms, so 1500 ms would reveal a note-on that survived
  // the reset.
  run(1500);
  EXPECT_EQ(sounding(), std::vector<std::string>{});
}

TEST_F(Selectors, AfterARestartingStopTheSequenceStartsAgain) {
  SequenceList& list = user().listesequence;
  SequenceRecord* sequence = addTriggered<SequenceRecord>(list, 36, {60, 62, 64, 65});
  // A shorter sequence stepping the same cursor, stopped after it.
  addTriggered<SequenceRecord>(list, 37, {70, 72, 74})->global = 0;
  struct Case {
    int action;
    MidiMsg plays;
  } cases[] = {{3, on(60)}, {2, on(60)}, {1, on(65)}};
  // From a restarted cursor, stepping forward and repeating both give the first chord, while
  // stepping back wraps to the last of four, 65. The three-chord sequence is stopped last: a
  // restart expressed as its last index, 2, would make the forward step play 65 instead of 60.
  for (const Case& c : cases) {
    pressAll({36, 36});
    for (SequenceRecord* s : list) stopSequence(list, *s);
    loopback->clearSent();
    playSequenceStep(list, *sequence, c.action, 36, 100, 0, 1);
    EXPECT_EQ(sentTo(0), std::vector<MidiMsg>{c.plays}) << "action " << c.action;
    stopSequence(list, *sequence);
  }
}

TEST_F(Selectors, ANoteArmsItsTriggerChordsUntilAnEntryWithoutANoteIsExamined) {
  SequenceList& list = user().listesequence;
  SequenceRecord* armed = addTriggered<SequenceRecord>(list, 36, {60});
  ChordRecord second = chordOf({40});
  second.modeselecteur = 2;
  armed->selecteur.listechord.insert(&second, -1);
  EXPECT_TRUE(pressAll({40}).empty()) << "its chord alone, not armed";
  EXPECT_TRUE(pressAll({36}).empty()) << "its note arms it; the chord is not complete";
  EXPECT_EQ(pressAll({40}), std::vector<int>{60});
  // An entry without a note, examined after it, disarms the list.
  SequenceRecord* noteless = addTriggered<SequenceRecord>(list, -1, {70});
  ChordRecord other = chordOf({50});
  other.modeselecteur = 2;
  noteless->selecteur.listechord.insert(&other, -1);
  // The entry's own trigger chord, 50, is never pressed: being examined after key 36 has armed the
  // first sequence is enough to disarm it before key 40 arrives.
  EXPECT_TRUE(pressAll({36, 40}).empty());
}

TEST_F(Selectors, AMappingScoresItsNoteAboveAChordAlone) {
  auto mappingOf = [&](int notePitch, int chordPitch) {
    MappingRecord* mapping = user().listemapping.insert(nullptr, -1);
    mapping->selecteur.note.pitch = notePitch;
    ChordRecord trigger = chordOf({chordPitch});
    trigger.modeselecteur = 2;
    mapping->selecteur.listechord.insert(&trigger, -1);
    // The chord played tells which mapping won: 70 for the chord alone, 80 for note and chord.
    ChordRecord plays = chordOf({notePitch < 0 ? 70 : 80});
    mapping->listechord.insert(&plays, -1);
  };
  mappingOf(-1, 60);  // first in the list: the chord alone
  mappingOf(60, 60);  // note and chord on the same key
  // Both mappings match key 60, but only the higher score plays. Taking the first match in the
  // list would give 70.
  EXPECT_EQ(press(60), std::vector<int>{80});
}

TEST_F(Selectors, EverySelectorIsTriedAfterOneConsumed) {
  // The user's mapping is tried before its sequences, and the style's
  // sequences last.
  MappingRecord* mapping = user().listemapping.insert(nullptr, -1);
  ChordRecord trigger = chordOf({36});
  trigger.modeselecteur = 2;
  mapping->selecteur.listechord.insert(&trigger, -1);
  ChordRecord plays = chordOf({80});
  mapping->listechord.insert(&plays, -1);
  addTriggered<SequenceRecord>(user().listesequence, 36, {60});
  TavuTranslateur& t = *currentSolution->translator;
  StyleRecord* style = t.listestyle.insert(nullptr, -1);
  addTriggered<SequenceRecord>(style->listesequence, 36, {70});
  t.currentStyle = 0;
  // One press drives all three selectors, and the order of the pitches shows the order in which
  // they were tried.
  EXPECT_EQ(press(36), (std::vector<int>{80, 60, 70}));
}

TEST_F(Selectors, AMappingPlaysTheChordOfTheKeyTransposedByOctaves) {
  MappingRecord* mapping = user().listemapping.insert(nullptr, -1);
  for (int pitch = 60; pitch < 72; ++pitch) {
    ChordRecord chord = chordOf({pitch});
    mapping->listechord.insert(&chord, -1);
  }
  // With modeselecteur 1 the two pitches are the ends of a range, both included, rather than keys
  // to hold together.
  ChordRecord range = chordOf({48, 71});
  range.modeselecteur = 1;
  mapping->selecteur.listechord.insert(&range, -1);
  // Key 62 is 14 above the bottom of the range, which is one octave and 2: chord 2, pitch 62,
  // raised by 12 gives 74. Key 48 has offset 0 and plays chord 0 untransposed.
  EXPECT_EQ(press(62), std::vector<int>{74});
  EXPECT_EQ(mapping->chordIndex, 2);
  EXPECT_EQ(mapping->chordBase, 12);
  EXPECT_EQ(press(48), std::vector<int>{60});
  EXPECT_TRUE(press(47).empty());
}

TEST_F(Selectors, CellsAndStylesWithEqualTriggersAlternate) {
  TavuTranslateur& t = *currentSolution->translator;
  for (int s = 0; s < 2; ++s) {
    StyleRecord* style = t.listestyle.insert(nullptr, -1);
    style->selecteur.note.pitch = 30;
    for (int c = 0; c < 2; ++c) {
      CellRecord* cell = style->listecellule.insert(nullptr, -1);
      cell->selecteur.note.pitch = 40;
      // The pitch encodes style and cell: 50 and 51 for the first style, 60 and 61 for the second.
      cell->chord = chordOf({50 + 10 * s + c});
    }
  }
  pressAll({30});
  EXPECT_EQ(t.currentStyle, 0);
  // Both cells answer to key 40, so each press moves on to the other and the third returns to the
  // first.
  EXPECT_EQ(pressAll({40, 40, 40}), (std::vector<int>{50, 51, 50}));
  pressAll({30});
  EXPECT_EQ(t.currentStyle, 1);
  EXPECT_EQ(pressAll({40}), (std::vector<int>{60}));
  pressAll({30});
  EXPECT_EQ(t.currentStyle, 0);
  // Alone with its trigger, the current style re-enters only with raz.
  t.listestyle.at(1)->selecteur.note.pitch = 31;
  t.listestyle.at(0)->raz = 0;
  // Cell 1 is planted as a marker: it survives while raz is 0, and turns to -1 once raz makes the
  // style start afresh.
  t.listestyle.at(0)->currentCell = 1;
  pressAll({30});
  EXPECT_EQ(t.listestyle.at(0)->currentCell, 1);
  t.listestyle.at(0)->raz = 1;
  pressAll({30});
  EXPECT_EQ(t.listestyle.at(0)->currentCell, -1);
}

TEST_F(Selectors, TranspositionMovesTheKeysOfCellsNotOfSequences) {
  TavuTranslateur& t = *currentSolution->translator;
  StyleRecord* style = t.listestyle.insert(nullptr, -1);
  CellRecord* cell = style->listecellule.insert(nullptr, -1);
  cell->selecteur.note.pitch = 60;
  cell->chord = chordOf({70});
  addTriggered<SequenceRecord>(user().listesequence, 60, {80});
  t.currentStyle = 0;
  // The cell's trigger moves from 60 to 60 + 2 = 62, while the sequence keeps 60. The played
  // chords move in both cases, 70 to 72 and 80 to 82.
  user().transposeselecteur = 1;
  user().transpose = 2;
  EXPECT_EQ(pressAll({62}), std::vector<int>{72}) << "the cell, its chord transposed";
  EXPECT_EQ(pressAll({60}), std::vector<int>{82}) << "the sequence";
}

TEST_F(Selectors, AllNoteOffSilencesAndKeepsAStyleWithoutRaz) {
  TavuTranslateur& t = *currentSolution->translator;
  StyleRecord* style = t.listestyle.insert(nullptr, -1);
  style->raz = 0;
  style->selecteur.note.pitch = 30;
  CellRecord* cell = style->listecellule.insert(nullptr, -1);
  cell->defaut = 1;
  cell->chord = chordOf({55});
  cell->chord.listenote.at(0)->end = -1;  // held until stopped
  user().allnoteoff.note.pitch = 20;
  // Entering the style plays its default cell, and the note outlasts the release of key 30 because
  // its end is -1.
  pressAll({30});
  ASSERT_EQ(t.currentStyle, 0);
  // Cleared so that the counts below cover only what the All Note Off key sends.
  loopback->clearSent();
  play({on(20)});
  auto sent = sentTo(0);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), makeMidiMsg(0x80, 55, 100)), 1) << "the held note stopped";
  EXPECT_EQ(std::count(sent.begin(), sent.end(), makeMidiMsg(0xB0, 123, 0)), 1);
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](MidiMsg m) { return isNoteOnMsg(m); }), 0)
      << "the style is not re-entered";
  EXPECT_EQ(t.currentStyle, 0);
}

TEST_F(Selectors, TheResetAfterAReloadEntersTheDefaults) {
  TavuTranslateur& t = *currentSolution->translator;
  for (int i = 0; i < 3; ++i) {
    StyleRecord* style = t.listestyle.insert(nullptr, -1);
    // Styles 0 and 2 are both defaults. The reset enters the first of them, so pitch 42 of style 2
    // must not be heard.
    style->defaut = i != 1;
    CellRecord* cell = style->listecellule.insert(nullptr, -1);
    cell->defaut = 1;
    cell->chord = chordOf({40 + i});
  }
  addTriggered<SequenceRecord>(user().listesequence, 36, {60})->defaut = 0;
  addTriggered<SequenceRecord>(user().listesequence, 37, {61, 62})->defaut = 1;
  // Shifts what the reset plays: 61 becomes 66 and 40 becomes 45 in the notes expected below.
  user().keyOffset = 5;
  keyMarkTable.set(KeyMarkTable::marked, 5, 100, 0x14);  // a trigger of the documents before
  drainGuiMessages();
  loopback->clearSent();
  resetEngineAfterReload();
  EXPECT_EQ(keyMarkTable.look(KeyMarkTable::marked, 5, 100), 0);
  // The marks are rebuilt as well as cleared: key 36 triggers a sequence of the present document,
  // even one that is not a default.
  EXPECT_NE(keyMarkTable.look(KeyMarkTable::marked, 0, 36), 0);
  EXPECT_EQ(t.currentStyle, 0);
  std::vector<MidiMsg> notes;
  for (MidiMsg m : sentTo(0))
    if (isNoteMsg(m)) notes.push_back(m);
  // The default user sequence's first step and the default cell's chord,
  // still under the key offset of the score played before, which the reset
  // clears last.
  EXPECT_EQ(notes, (std::vector<MidiMsg>{makeMidiMsg(0x90, 66, 1), makeMidiMsg(0x90, 45, 1)}));
  EXPECT_EQ(user().keyOffset, 0);
  auto shown = drainGuiMessages();
  EXPECT_EQ(shown.back().code, GUI_SCORE_RESYNC);
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const GuiMessage& m) { return m.code == GUI_KEYBOARD_RESET; }),
            1);
}

TEST_F(Selectors, AStyleChangeTellsTheWindowOnceAndShowsOnlyTheNewStyleKeys) {
  TavuTranslateur& t = *currentSolution->translator;
  for (int s = 0; s < 2; ++s) {
    StyleRecord* style = t.listestyle.insert(nullptr, -1);
    style->selecteur.note.pitch = 20 + s;
    for (int c = 0; c < 128; ++c) {
      CellRecord* cell = style->listecellule.insert(nullptr, -1);
      cell->selecteur.note.pitch = c;
      cell->selecteur.note.params.chan.effective = s;  // each style's keys on a channel of its own
    }
  }
  // Style 0 is entered and its messages drained first, so that the changes counted below start
  // from a known style and an empty queue.
  switchToStyle(0, 0, 0, 0);
  drainGuiMessages();
  // Quick changes between two window drains: the first tells the window,
  // the others find it told.
  for (int style : {1, 0, 1}) switchToStyle(style, 0, 0, 0);
  auto shown = drainGuiMessages();
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const GuiMessage& m) { return m.code == GUI_KEY_MARKS; }),
            1);
  // The changes end on style 1, so its channel holds the marks and channel 0 has none left; the
  // pitches sample both ends and the middle of the range.
  for (int pitch : {0, 64, 127}) {
    EXPECT_EQ(keyMarkTable.look(KeyMarkTable::marked, 0, pitch), 0) << pitch;
    EXPECT_NE(keyMarkTable.look(KeyMarkTable::marked, 1, pitch), 0) << pitch;
  }
}

// The seed fixes the setup and all the gestures, so a failing seed can be played again with the
// same build.
class RandomGestures : public Selectors, public testing::WithParamInterface<unsigned> {};

TEST_P(RandomGestures, WithTuningsLeaveNothingSoundingAfterReleaseAndAllNoteOff) {
  std::mt19937 random(GetParam());
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // Overrides the zeros set by the fixture, under which unconsumed keys stay silent. Keys 60, 61,
  // 62 and 66 below match no trigger in this setup.
  hardware().thru.fill(2);
  setChannelExtension(0, 2);
  TavuTranslateur& t = *currentSolution->translator;
  for (int s = 0; s < 2; ++s) {
    StyleRecord* style = t.listestyle.insert(nullptr, -1);
    style->selecteur.note.pitch = 30 + s;
    for (int c = 0; c < 3; ++c) {
      CellRecord* cell = style->listecellule.insert(nullptr, -1);
      // Cells 0 and 2 share key 40 and cell 1 has key 41, so repeated presses of 40 can alternate
      // between two cells.
      cell->selecteur.note.pitch = 40 + c % 2;
      cell->defaut = c == 0;
      cell->chord = chordOf({50 + c, 57 + c});
      // The second note ends at -480, 0 or 480, drawn per cell, so the seeds mix different ways of
      // ending a note.
      cell->chord.listenote.at(1)->end = pick(-1, 1) * 480;
      // Tunings that change the channel extension while notes sound.
      ProgrammeRecord* programme = cell->tuning.listechantuning.programme.insert(nullptr, -1);
      programme->extension = pick(0, 3);
      programme->prog = pick(0, 127);
      SequenceRecord* sequence = addTriggered<SequenceRecord>(cell->listesequence, 45, {60, 62, 64});
      // The second step waits before it sounds and the third is held until stopped, so a change of
      // cell or style can catch a note in either state.
      sequence->listechord.at(1)->listenote.at(0)->start = 240;
      sequence->listechord.at(2)->listenote.at(0)->end = -1;
    }
  }
  MappingRecord* mapping = user().listemapping.insert(nullptr, -1);
  for (int pitch = 70; pitch < 76; ++pitch) {
    ChordRecord chord = chordOf({pitch, pitch + 4});
    mapping->listechord.insert(&chord, -1);
  }
  // The range spans sixteen keys for six chords; keys 90 and 95, at offsets 10 and 15, reach past
  // the end of the chord list.
  ChordRecord range = chordOf({80, 95});
  range.modeselecteur = 1;
  mapping->selecteur.listechord.insert(&range, -1);
  user().allnoteoff.note.pitch = 20;
  int keys[] = {30, 31, 40, 41, 45, 80, 85, 90, 95, 60, 61, 62, 66};
  std::vector<int> held;
  for (int action = 0; action < 3000; ++action) {
    if (pick(0, 1) == 0 || held.empty()) {
      // The bound 12 is the last index of the thirteen keys and has to follow any change to the
      // list.
      int key = keys[pick(0, 12)];
      // A key already down is not struck again; the round is dropped without running the engine.
      if (std::find(held.begin(), held.end(), key) != held.end()) continue;
      held.push_back(key);
      // Velocity starts at 1 because a note-on of velocity 0 counts as a note-off in MIDI.
      inject(makeMidiMsg(0x90, key, pick(1, 127)));
    } else {
      std::size_t i = static_cast<std::size_t>(pick(0, static_cast<int>(held.size()) - 1));
      inject(makeMidiMsg(0x80, held[i], pick(0, 127)));
      held.erase(held.begin() + static_cast<long>(i));
    }
    runEngine();
    if (pick(0, 3) == 0) step(static_cast<std::uint32_t>(pick(0, 300)));
    // Emptied every round so that window messages do not pile up over 3000 actions.
    drainGuiMessages();
  }
  // Releases whatever the random walk left down, so that what still sounds can no longer be blamed
  // on a held key.
  for (int key : held) inject(makeMidiMsg(0x80, key, 0));
  inject(on(20));  // All Note Off, judged with all that was sent before
  inject(off(20));
  runEngine();
  // All Note Off re-enters the current style, whose default cell sounds
  // again, held by its chord: stopping the style must silence everything.
  stopStyle(t.currentStyle);
  // Gives delayed note-ons time to come out, so that one left scheduled after the stop would show
  // as sounding.
  run(2000);
  EXPECT_EQ(sounding(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomGestures, testing::Values(11u, 12u, 13u, 14u));

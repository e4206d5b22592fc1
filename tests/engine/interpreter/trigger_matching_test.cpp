/*
 * Checks how a played key is matched against a trigger's note, range and chords. Keys already down
 * are read from the input ring, while the key being played is an argument, and several rules rest
 * on that difference. The step, range and chord matchers answer a negative number for no match,
 * but matchTrigger answers 0. A match raises the shared flag, which a test clears before relying
 * on it again.
 */
#include "engine/interpreter/trigger_matching.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/ring_helpers.h"

namespace {
// Keys held on the input, through the ring as the engine thread counts them.
class TriggerMatching : public testing::Test {
 protected:
  // The ring outlives the fixture: a key left down here would still be held in the next test.
  ~TriggerMatching() override {
    midiInRing.clearHeldInputKeys();
    drainGuiMessages();
  }
  static void hold(int pitch, int channel = 0) {
    pushMidiInEvent(makeMidiMsg(0x90 | channel, pitch, 100));
    popMidiInEntries(1);
  }
  static NoteRecord note(int pitch, int channel = 0) {
    NoteRecord n;
    n.pitch = pitch;
    n.params.chan.effective = channel;
    return n;
  }
  // Order matters: mode 1 reads the first two pitches as bottom and top, the rest as keys to be
  // down.
  static ChordRecord chord(int mode, std::initializer_list<int> pitches) {
    ChordRecord c;
    c.modeselecteur = mode;
    for (int pitch : pitches) {
      NoteRecord n = note(pitch);
      c.listenote.insert(&n, -1);
    }
    return c;
  }
  int sequence(const ChordRecord& c, int pitch) { return matchTriggerSequence(c, pitch, 0, matched); }
  bool matched = false;
};
}  // namespace

TEST_F(TriggerMatching, StepsAndRanges) {
  EXPECT_EQ(matchTriggerStep(note(60), 60, 0, matched), 2);
  EXPECT_TRUE(matched);
  EXPECT_EQ(drainGuiMessages().back().code, GUI_TRIGGER);
  EXPECT_EQ(matchTriggerStep(note(60), 60, 1, matched), -1);
  EXPECT_EQ(matchTriggerStep(note(60, -1), 60, 0, matched), 2) << "channel -1 counts as 0";
  EXPECT_EQ(matchTriggerStep(note(-1), 60, 0, matched), -1);
  hold(62);
  // 2 means the event is the note itself, 1 that the note is already held.
  EXPECT_EQ(matchTriggerStep(note(62), 60, 0, matched), 1);
  EXPECT_EQ(matchTriggerRange(note(60), note(72), 65, 0, matched), 2);
  EXPECT_EQ(matchTriggerRange(note(60), note(72), 59, 0, matched), 1) << "62 is held";
  EXPECT_EQ(matchTriggerRange(note(72), note(60), 65, 0, matched), -1);
  EXPECT_EQ(matchTriggerRange(note(60, -1), note(72), 65, 0, matched), -1) << "a range on channel -1 matches nothing";
  // A damaged top: only notes are looked at.
  EXPECT_EQ(matchTriggerRange(note(100), note(std::numeric_limits<int>::max()), 65, 0, matched), -1);
  // 127 lies between 100 and the oversized top; 62 and 65 do not.
  hold(127);
  EXPECT_EQ(matchTriggerRange(note(100), note(9999999), 65, 0, matched), 1);
}

TEST_F(TriggerMatching, ChordModes) {
  ChordRecord cMajor = chord(0, {60, 64, 67});
  EXPECT_EQ(sequence(cMajor, 67), -1) << "G alone";
  matched = false;
  hold(60);
  hold(64);
  hold(67);
  EXPECT_EQ(sequence(cMajor, 50), -1) << "all held, but the event is another key";
  midiInRing.clearHeldInputKeys();
  hold(60);
  hold(64);
  // Mode 0 wants the whole chord down; the event supplies 67, which the ring does not hold.
  EXPECT_EQ(sequence(cMajor, 67), 3);
  EXPECT_TRUE(matched);
  midiInRing.clearHeldInputKeys();

  ChordRecord range = chord(1, {60, 72});
  EXPECT_EQ(sequence(range, 65), 5);
  // A range answers the distance from its bottom, so 0 is a match on 60 itself.
  EXPECT_EQ(sequence(range, 60), 0);
  EXPECT_EQ(sequence(range, 72), 12) << "the top key belongs to the range";
  EXPECT_EQ(sequence(range, 73), -1);
  ChordRecord rangeWithBass = chord(1, {60, 72, 48});
  EXPECT_EQ(sequence(rangeWithBass, 65), -1) << "48 not held";
  hold(48);
  EXPECT_EQ(sequence(rangeWithBass, 65), 5);
  midiInRing.clearHeldInputKeys();
  hold(65);
  // 65 is held and the bass arrives last, but the distance still counts from 60: 48 - 60 = -12.
  EXPECT_EQ(sequence(rangeWithBass, 48), -12) << "negative: the callers read no match";
  EXPECT_EQ(sequence(chord(1, {72, 60}), 65), -1);
  EXPECT_EQ(sequence(chord(1, {60}), 60), -1);

  // Mode 2 answers the key's place in the list, from 0, with the other keys up.
  EXPECT_EQ(sequence(chord(2, {50, 52, 55}), 55), 2);
  EXPECT_EQ(sequence(chord(2, {50, 52, 55}), 56), -1);
}

TEST_F(TriggerMatching, CombinedTrigger) {
  struct Case {
    const char* what;
    int notePitch;
    std::vector<ChordRecord> chords;
    int eventPitch;
    // 1 for the note, 2 for the chords, 3 for both; a trigger with both needs both.
    int result;
  } cases[] = {
      {"nothing at all", -1, {}, 60, 0},
      {"note alone", 60, {}, 60, 1},
      {"note, other key", 60, {}, 61, 0},
      {"chords alone", -1, {chord(2, {70, 71})}, 71, 2},
      {"note and a chord on the same event", 60, {chord(2, {60, 61})}, 60, 3},
      {"note matched, chords not", 60, {chord(2, {70})}, 60, 0},
      {"chords matched but the note is another key", 59, {chord(2, {60})}, 60, 0},
  };
  for (const Case& c : cases) {
    Selecteur selecteur;
    selecteur.note.pitch = c.notePitch;
    selecteur.midithru = 1;
    for (const ChordRecord& trigger : c.chords) selecteur.listechord.insert(&trigger, -1);
    int index = -7;
    bool pass = false;
    matched = false;
    EXPECT_EQ(matchTrigger(&selecteur, index, c.eventPitch, 0, matched, pass), c.result) << c.what;
    if (c.result > 0) {
      EXPECT_TRUE(pass) << c.what;
    }
  }
}

TEST_F(TriggerMatching, ADisabledOrMissingSelecteurFiresNothingAndTouchesNoFlag) {
  Selecteur selecteur;
  selecteur.note.pitch = 60;
  selecteur.actif = 0;
  int index = 4;
  bool pass = false;
  EXPECT_EQ(matchTrigger(&selecteur, index, 60, 0, matched, pass), 0);
  EXPECT_EQ(matchTrigger(nullptr, index, 60, 0, matched, pass), 0);
  EXPECT_FALSE(matched);
  EXPECT_FALSE(pass);
  EXPECT_EQ(index, 4);
  // -1 is a disabled selecteur; -2, below, an enabled one whose chord list is empty.
  EXPECT_EQ(matchTriggerList(&selecteur, index, 60, 0, matched, pass), -1);
  selecteur.actif = 1;
  EXPECT_EQ(matchTriggerList(&selecteur, index, 60, 0, matched, pass), -2);
}

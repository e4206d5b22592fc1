/*
 * Registers notes by hand in the pending-note table and reads back the note-offs that reach port
 * 0. The helpers send a note-on and then register the entry that will stop it; releasePendingNotes
 * picks entries by key and channel, or by score order and position. The table and the current
 * solution are globals, so entries, sent messages and options carry over between steps of a test
 * unless it clears them.
 */
#include "engine/interpreter/pending_notes.h"

#include <gtest/gtest.h>

#include "engine/solution.h"
#include "tests/support/log_capture.h"
#include "tests/support/midi_output_fixture.h"

namespace {
class PendingNotes : public MidiOutputTest {
 protected:
  PendingNotes() {
    cloneSolution();
    user().offoff = 0;
    user().offdelay = 0;
    openPorts({0});
  }
  // The global is cleared before the solution is freed, so that nothing running during the free
  // can reach it through currentSolution.
  ~PendingNotes() override {
    TavuSolution* solution = currentSolution;
    currentSolution = nullptr;
    freeSolution(solution);
  }
  TavuUtilisateur& user() { return *currentSolution->user; }

  // A note started by a key (pitch code, channel) on physical channel 0.
  void keyNote(int key, int pitch, int velocityFactor = 64, int delay = 0) {
    sendMidi(makeMidiMsg(0x90, pitch, 100), delay, 0);
    registerPendingNote(key, 0, pitch, velocityFactor, 0, delay, 0, -1, -1, true);
  }
  // A note bound to a score position, not to a key.
  void scoreNote(int pitch, int order, int position) {
    sendMidi(makeMidiMsg(0x90, pitch, 100), 0, 0);
    registerPendingNote(0, 0, pitch, 64, 0, 0, position, order, 1, true);
  }
  // Reads the whole record of port 0 on each call, so the result grows until clearSent() is
  // called.
  std::vector<int> stopped() {
    std::vector<int> pitches;
    for (MidiMsg m : sentTo(0))
      if (isNoteOffMsg(m)) pitches.push_back(midiMsgData1(m));
    return pitches;
  }
};
}  // namespace

TEST_F(PendingNotes, AReleaseStopsTheKeysNotesWithAScaledVelocity) {
  // The factor is 80 * 64 / 100 = 51 in integer arithmetic, and a release velocity of 64 turns it
  // into the 51 of the note-off.
  keyNote(60, 64, 80 * 64 / 100);
  keyNote(61, 65);
  EXPECT_TRUE(releasePendingNotes(1, 60, 64, 0, 0, 0));
  EXPECT_EQ(sentTo(0).back(), makeMidiMsg(0x80, 64, 51));
  // The first release removed the entry, so repeating it finds nothing.
  EXPECT_FALSE(releasePendingNotes(1, 60, 64, 0, 0, 0));
  EXPECT_FALSE(releasePendingNotes(1, 61, 64, 5, 0, 0)) << "another channel";
  EXPECT_EQ(stopped(), std::vector<int>{64});
}

TEST_F(PendingNotes, PitchZeroStopsLikeAnyOtherNote) {
  keyNote(36, 0);
  releasePendingNotes(1, 36, 64, 0, 0, 0);
  EXPECT_EQ(stopped(), std::vector<int>{0});
}

TEST_F(PendingNotes, AnEarlyReleaseKeepsTheNotesOwnStartDelay) {
  for (bool offdelay : {false, true}) {
    SCOPED_TRACE(offdelay);
    user().offdelay = offdelay;
    loopback->clearSent();
    keyNote(60, 64, 64, 200);
    run(10);
    releasePendingNotes(1, 60, 64, 0, 0, 0);
    // The checks fall at 195, 205 and 215 ms after the key, either side of the two possible stops:
    // 200 ms, or 10 + 200 = 210 ms with offdelay.
    run(185);
    EXPECT_EQ(stopped().size(), 0u);
    // Without it the note stops when it is due (10 ms later); with it, its
    // 200 ms delay counts from the release.
    run(10);
    EXPECT_EQ(stopped().size(), offdelay ? 0u : 1u);
    run(10);
    EXPECT_EQ(stopped().size(), 1u);
    EXPECT_EQ(sentTo(0).front(), makeMidiMsg(0x90, 64, 100)) << "the note sounded before it stopped";
    run(300);
  }
}

TEST_F(PendingNotes, ScorePositionsAndSynchronousPlay) {
  struct Case {
    bool offoff;
    std::vector<int> stoppedPitches;
  } cases[] = {{false, {60}}, {true, {60, 50, 51, 52}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offoff);
    user().offoff = c.offoff;
    // Without offoff the first pass leaves pitches 50 to 54 registered and sounding, so all state
    // is cleared before the second.
    pendingNoteTable.reset();
    loopback->clearSent();
    clearHeldNoteCounts();
    sendMidi(makeMidiMsg(0x90, 60, 100), 0, 0);
    registerPendingNote(60, 0, 60, 64, 0, 0, 100, 3, 1, true);  // a key's score note at order 3, position 100
    // Order is compared before position: with offoff this note stops although 500 is past 100,
    // because order 2 precedes order 3.
    scoreNote(50, 2, 500);
    scoreNote(51, 3, 40);
    scoreNote(52, 3, 100);
    scoreNote(53, 3, 101);
    scoreNote(54, 4, 1);
    releasePendingNotes(1, 60, 64, 0, 0, 0);
    EXPECT_EQ(stopped(), c.stoppedPitches);
  }
}

TEST_F(PendingNotes, PositionReleasesStopAtTheGivenPosition) {
  scoreNote(50, 1, 10);
  scoreNote(51, 2, 10);
  scoreNote(52, 2, 30);
  // Order 1 is encoded as -2 - 1 = -3. Stored plainly, order 1 and position 5 would fall within
  // the release below.
  registerPendingNote(0, 0, 53, 64, 0, 0, 5, -2 - 1, 1, true);  // kept out of position release
  // No source key (-1): only positions up to (order 2, position 20) match.
  EXPECT_TRUE(releasePendingNotes(0, -1, 64, 0, 20, 2));
  EXPECT_EQ(stopped(), (std::vector<int>{50, 51}));
  drainGuiMessages();
  // Only its key releases the kept entry, which then reports its order.
  registerPendingNote(70, 0, -1, 64, 0, 0, 5, -2 - 5, 9, true);
  // The entry's -7 decodes as -2 - (-7) = 5, the order shown.
  releasePendingNotes(1, 70, 64, 0, 0, 0);
  auto shown = drainGuiMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].a, 5);
  EXPECT_EQ(shown[0].b, 9);
}

TEST_F(PendingNotes, AResetForgetsEveryEntry) {
  keyNote(60, 64);
  pendingNoteTable.reset();
  EXPECT_FALSE(releasePendingNotes(1, 60, 64, 0, 0, 0));
  EXPECT_EQ(pendingNoteTable.used(), 0);
}

TEST_F(PendingNotes, AFullTableStopsTheNewNoteAtOnce) {
  LogCapture log;
  // All the entries share key 200, so a single release can empty the table later; the modulo keeps
  // pitches within 0 to 127.
  for (int i = 0; i < PendingNoteTable::kCapacity; ++i)
    registerPendingNote(200, 0, i % 128, 64, 0, 0, 0, -1, -1, false);
  EXPECT_EQ(pendingNoteTable.used(), PendingNoteTable::kCapacity);
  keyNote(60, 64);
  EXPECT_EQ(stopped(), std::vector<int>{64});
  releasePendingNotes(1, 200, 64, 0, 0, 0);
  keyNote(61, 65);
  EXPECT_EQ(log.count(wxLOG_Warning, "Pending-note table full: 1 notes stopped at once"), 1);
  EXPECT_TRUE(releasePendingNotes(1, 61, 64, 0, 0, 0));
}

/*
 * Checks how a position in a score, given as a place in the play order plus an event index, is
 * clamped, looked up and walked, and how an event's track decides whether it plays and which hand
 * shows it. Google Test builds the fixture anew for each test, so a test may damage the order or
 * add notes without affecting the next. The lookup and the two walks take the position by
 * reference and rewrite it, so the tests check the corrected pair as well as the result. The last
 * two tests use loose events instead and steer the outcome through the voice, display and volume
 * tables of the current solution.
 */
#include "engine/score/score_position.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/records/utilisateur.h"
#include "engine/solution.h"
#include "tests/support/solution_fixture.h"

namespace {

// A loaded score: system A (two events with notes, then one without),
// system B (one event), then the end marker, played A, B, end.
class ScorePositions : public SolutionTest {
 protected:
  ScorePositions() {
    TavuPartition& score = *currentSolution->score;
    a = insertSystemRecord(score.systems, score.order, nullptr, -1);
    b = insertSystemRecord(score.systems, score.order, nullptr, -1);
    for (int pitch : {60, 62, -1}) addEvent(*a, pitch);
    addEvent(*b, 64);
    score.order.system = {0, 1, 2};
    score.order.count = 3;
  }
  // Events are laid end to end: the start is 960 times the events already there, so A's three
  // begin at 0, 960 and 1920. A negative pitch leaves the chord without a note.
  static ScoreEvent* addEvent(SystemRecord& system, int pitch) {
    int count = system.events.count();
    ScoreEvent* event = insertScoreEvent(system.events, nullptr, -1, 960 * count, 960);
    if (pitch >= 0) event->chord.listenote.insert(nullptr, -1)->pitch = pitch;
    return event;
  }

  SystemRecord* a;
  SystemRecord* b;
};

// Names come out in this fixed order, each with a trailing space, so an expected string must keep
// both or the comparison fails.
std::string flagsOf(const ScoreEventFlags& f) {
  std::string s;
  if (f.scoreStart) s += "scoreStart ";
  if (f.scoreEnd) s += "scoreEnd ";
  if (f.systemStart) s += "systemStart ";
  if (f.systemEnd) s += "systemEnd ";
  if (f.outOfRange) s += "outOfRange ";
  if (f.beyond) s += "beyond ";
  return s;
}

}  // namespace

// A place before the start goes to the very first event whatever event was asked for, so -1,5
// becomes 0,0. Within a system the event is clamped to its ends: 0,9 becomes 0,2. A negative event
// sets outOfRange without beyond.
TEST_F(ScorePositions, GetScoreEventClampsIntoTheScoreAndSaysWhere) {
  struct Case {
    int order, event;
    int expectedOrder, expectedEvent;
    std::string flags;
  };
  const Case cases[] = {
      {-1, 5, 0, 0, "scoreStart systemStart outOfRange beyond "},
      {0, -3, 0, 0, "scoreStart systemStart outOfRange "},
      {0, 1, 0, 1, ""},
      {0, 9, 0, 2, "systemEnd outOfRange beyond "},
      {1, 0, 1, 0, "systemStart systemEnd "},
      {2, 0, 2, 0, "scoreEnd systemStart systemEnd "},
      {7, 0, 2, 0, "scoreEnd systemStart systemEnd outOfRange beyond "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.order) + "," + std::to_string(c.event));
    int order = c.order, event = c.event;
    ScoreEventFlags flags;
    SystemRecord* system = nullptr;
    ScoreEvent* found = getScoreEvent(order, event, &system, flags);
    EXPECT_EQ(order, c.expectedOrder);
    EXPECT_EQ(event, c.expectedEvent);
    EXPECT_EQ(flagsOf(flags), c.flags);
    ASSERT_NE(system, nullptr);
    // The order holds system indexes, so the expected system is reached through order.system and
    // not by the place itself.
    EXPECT_EQ(system, score().systems.at(score().order.system[order]));
    EXPECT_EQ(found, system->events.at(event));
    // The short form gets the raw, unclamped pair and must still reach the same event.
    EXPECT_EQ(getScoreEventShort(c.order, c.event), found);
  }
}

TEST_F(ScorePositions, AnEntryNamingNoSystemIsOutOfRangeForEveryWalk) {
  // The score has no system 40, so place 1 is within the order yet leads nowhere.
  score().order.system[1] = 40;
  int order = 1, event = 0;
  ScoreEventFlags flags;
  EXPECT_EQ(getScoreEvent(order, event, nullptr, flags), nullptr);
  EXPECT_EQ(flagsOf(flags), "outOfRange beyond ");
  // Forward, it is stepped over like an empty system.
  order = 0, event = 2;
  bool noMoreNotes, changed;
  EXPECT_FALSE(nextScoreEvent(event, order, noMoreNotes, changed));
  EXPECT_EQ(order, 2);
  // Backward the walk does not go on to A's last event, 0,2, but ends at the start with false.
  order = 1, event = 0;
  EXPECT_FALSE(previousScoreEvent(event, order, changed));
  EXPECT_EQ(order, 0);
  EXPECT_EQ(event, 0);
}

// Each call starts from the pair the previous one left, so the steps depend on their order.
// noMoreNotes concerns what follows the event reached: at 0,1 it is already true although that
// event has a note itself.
TEST_F(ScorePositions, WalkingForwardVisitsEveryEventAndStopsAtTheEndMarker) {
  struct Step {
    int order, event;
    bool noMoreNotes, changed, inside;
  };
  const Step walk[] = {
      {0, 1, true, false, true},  // the rest of A has no note
      {0, 2, true, false, true},
      {1, 0, true, true, true},
      {2, 0, false, true, false},  // the end marker, never entered
  };
  int order = 0, event = 0;
  for (const Step& step : walk) {
    bool noMoreNotes, changed;
    bool inside = nextScoreEvent(event, order, noMoreNotes, changed);
    SCOPED_TRACE(std::to_string(order) + "," + std::to_string(event));
    EXPECT_EQ(inside, step.inside);
    EXPECT_EQ(order, step.order);
    EXPECT_EQ(event, step.event);
    EXPECT_EQ(changed, step.changed);
    // At the end marker the flag is not compared, so the value in the last row has no effect.
    if (inside) {
      EXPECT_EQ(noMoreNotes, step.noMoreNotes);
    }
  }
  bool noMoreNotes, changed;
  // A place far past the end comes back as 3, the order's count, not as the end marker's place 2.
  order = 9;
  EXPECT_FALSE(nextScoreEvent(event, order, noMoreNotes, changed));
  EXPECT_EQ(order, 3);
  EXPECT_EQ(event, 0);
  // With a note on A's third event, the same step from 0,0 to 0,1 now has a note ahead and the
  // flag turns false.
  a->events.at(2)->chord.listenote.insert(nullptr, -1)->pitch = 70;
  order = 0, event = 0;
  nextScoreEvent(event, order, noMoreNotes, changed);
  EXPECT_FALSE(noMoreNotes);
}

TEST_F(ScorePositions, WalkingBackCrossesSystemsAndStopsAtTheStart) {
  int order = 1, event = 0;
  bool changed;
  EXPECT_TRUE(previousScoreEvent(event, order, changed));
  EXPECT_EQ(order, 0);
  EXPECT_EQ(event, 2);
  EXPECT_TRUE(changed);
  order = 0, event = 0;
  EXPECT_FALSE(previousScoreEvent(event, order, changed));
  EXPECT_EQ(order, 0);
  EXPECT_EQ(event, 0);
  order = 0, event = 12;  // out of range: back to the start
  EXPECT_FALSE(previousScoreEvent(event, order, changed));
  EXPECT_EQ(event, 0);
}

// The three checks loosen step by step. The first wants the track on the given voice, voice A
// accepts a track on voice 2 but not on -1, and voice B ignores both voice and volume. Length,
// selection, a note and a track from 0 to 15 are needed by all three. Volume 1 still counts as
// silent for the first two; 2 is enough.
TEST_F(ScorePositions, PlayabilityAsksForAVoiceNotesLengthVolumeAndSelection) {
  struct Case {
    const char* what;
    int track;
    int voiceOfTrack;
    int volume;
    int duration;
    std::uint8_t selected;
    bool notes;
    bool playableByVoice1, voiceA, voiceB;
  };
  const Case cases[] = {
      {"plays", 3, 1, 64, 960, 1, true, true, true, true},
      {"another voice", 3, 2, 64, 960, 1, true, false, true, true},
      {"no voice", 3, -1, 64, 960, 1, true, false, false, true},
      {"track volume 1", 3, 1, 1, 960, 1, true, false, false, true},
      {"track volume 2", 3, 1, 2, 960, 1, true, true, true, true},
      {"no length", 3, 1, 64, 0, 1, true, false, false, false},
      {"not selected", 3, 1, 64, 960, 0, true, false, false, false},
      {"no notes", 3, 1, 64, 960, 1, false, false, false, false},
      {"track out of range", 16, 1, 64, 960, 1, true, false, false, false},
      {"negative track", -1, 1, 64, 960, 1, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScoreEvent event;
    event.params.track.effective = c.track;
    event.duration = c.duration;
    event.selectionne = c.selected;
    if (c.notes) event.chord.listenote.insert(nullptr, -1)->pitch = 60;
    // Clears what the previous case assigned, so just the track under test can have a voice.
    score().voice.fill(-1);
    score().display.fill(-1);
    // Tracks -1 and 16 would index outside the tables here, so they are left to the checks
    // themselves.
    if (c.track >= 0 && c.track < 16) {
      score().voice[c.track] = c.voiceOfTrack;
      score().display[c.track] = 4;
      currentSolution->user->trackVolume[c.track] = c.volume;
    }
    EXPECT_EQ(isScoreEventPlayable(1, &event), c.playableByVoice1);
    EXPECT_EQ(isScoreEventVoiceA(&event), c.voiceA);
    EXPECT_EQ(isScoreEventVoiceB(&event), c.voiceB);
  }
  EXPECT_FALSE(isScoreEventPlayable(0, nullptr));
  EXPECT_FALSE(isScoreEventVoiceB(nullptr));
}

// Displays 0 to 2 belong to hand 0 and 3 to 5 to hand 1, with the position counted from the start
// of the hand: 5 gives hand 1, position 2. With voicegraphical set, 5 keeps position 2 but falls
// to hand 0.
TEST_F(ScorePositions, TheHandIsTheStaffThatShowsTheTrack) {
  struct Case {
    int display;
    std::uint8_t graphical;
    int hand, position;
  };
  const Case cases[] = {
      {-1, 0, -1, -7}, {0, 0, 0, 0}, {2, 0, 0, 2}, {3, 0, 1, 0}, {5, 0, 1, 2}, {5, 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display * 10 + c.graphical);
    ScoreEvent event;
    event.params.track.effective = 6;
    score().display[6] = c.display;
    currentSolution->user->voicegraphical = c.graphical;
    // A value no case yields by calculation, so the hidden track shows that position is left
    // untouched when the hand is -1.
    int position = -7;
    EXPECT_EQ(scoreEventHand(&event, position), c.hand);
    EXPECT_EQ(position, c.position);
  }
}

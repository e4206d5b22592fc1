// The score window follows the engine's position reports and the mouse:
// a voice's announced next event shows once the event it waits for ends,
// hovering names an event, the buttons and the wheel move or play.

#include <gtest/gtest.h>

#include "engine/engine_locks.h"
#include "engine/status_message.h"
#include "tests/engine/score/score_builder.h"
#include "tests/windows/performance_window_fixture.h"
#include "windows/score_window.h"

namespace {
constexpr int kQuarter = 960;

// One system "S" of three measures: a chord, then a note a beat.
class ScorePositions : public PerformanceWindowTest<tavuScore> {
 protected:
  ScorePositions() {
    hardware().optmisechan = 0;
    user().unitperline = 8;  // two measures a line
    user().lineperpage = 2;
    lockEngine();
    SystemRecord& system = addSystem();
    system.name = "S";
    addEvent(system, 0, kQuarter, {60, 64, 67});
    for (int beat = 1; beat < 12; ++beat) addEvent(system, beat * kQuarter, kQuarter, {60 + beat});
    unlockEngine(true, false);
    open();
    window->SetClientSize(700, 500);
    settle();
    window->redrawLocked();
  }
  TavuPartition& score() { return *currentSolution->score; }
  void report(int order, int event, bool playing, bool moved, bool waiting) {
    lockScoreMutex();
    window->showScorePosition(order, event, playing, moved, waiting);
    unlockScoreMutex();
  }
  // The middle of an event's rhythm bar, on screen.
  wxPoint barOf(int event) {
    const ScoreEvent& e = *score().systems.at(0)->events.at(event);
    const int line = score().order.layout->nrLigne[0][e.nrMesure];
    const int slot = line % window->linesPerPage;
    const int unit = score().order.layout->nrUnite[0][e.nrMesure];
    const int x = static_cast<int>((unit * 960 + e.nrTickDebutMesure) * window->pixelsPerTick) + window->leftMargin;
    return {x + 3, window->slotBaseline[slot] - window->voiceBandOffset[0] + 5};
  }
  // From elsewhere first: a pointer already there moves nothing.
  void hover(wxPoint at) {
    simulator.MouseMove(onScreen(at.x + 1, at.y + 1));
    settle(10);
    simulator.MouseMove(onScreen(at.x, at.y));
    settle(20);
  }
  std::pair<int, int> cursor() const { return {window->cursorOrder[0], window->cursorEvent[0]}; }
};

TEST_F(ScorePositions, AnAnnouncedPositionWaitsForTheEventBeforeItToEnd) {
  ASSERT_TRUE(window->layoutReady);
  report(0, 1, true, true, false);  // voice 0 plays event 1
  EXPECT_EQ(cursor(), std::make_pair(0, 1));
  report(0, 2, false, false, true);  // and is told its next one is 2
  setStatusMessage(std::string("playing 1"));
  EXPECT_EQ(cursor(), std::make_pair(0, 1));
  report(0, 3, false, false, false);  // another event ends
  EXPECT_EQ(cursor(), std::make_pair(0, 1));
  EXPECT_EQ(statusMessage(), "playing 1");
  report(0, -2 - 1, false, false, false);  // event 1 ends, in its marked form
  EXPECT_EQ(cursor(), std::make_pair(0, 2));
  EXPECT_EQ(statusMessage(), "S : [1/1] 1/3.0");
  EXPECT_EQ(window->waitOrder[0], -2);
}

TEST_F(ScorePositions, AMoveDropsTheAnnouncementAndShowsAtOnce) {
  report(0, 1, true, true, false);
  report(0, 2, false, false, true);
  report(0, 9, false, true, false);  // a score command moved the voice
  EXPECT_EQ(cursor(), std::make_pair(0, 9));
  EXPECT_EQ(window->waitOrder[0], -2);
  EXPECT_EQ(statusMessage(), "S : [3/3] 3/2.0");
  // Measure 3 is on line 1, which the page now follows.
  EXPECT_EQ(window->followedLine, 1);
  EXPECT_EQ(window->slotLine[1], 1);
  report(0, 1, false, false, false);
  EXPECT_EQ(cursor(), std::make_pair(0, 9)) << "nothing was pending any more";
}

TEST_F(ScorePositions, ReportsOutsideTheScoreAreIgnored) {
  for (auto [order, event] : {std::pair{5, 0}, {0, 40}, {-2 - 9, 0}}) {
    report(order, event, true, true, false);
    EXPECT_EQ(cursor(), std::make_pair(0, 0)) << order << " " << event;
  }
}

TEST_F(ScorePositions, HoverNamesAnEventOnceAndClearsOnce) {
  hover(barOf(2));
  EXPECT_EQ(window->hoveredEvent, std::make_pair(0, 2));
  EXPECT_EQ(statusMessage().rfind("temps3.0 dureed1.0 ", 0), 0u) << statusMessage();
  setStatusMessage(std::string("kept"));
  hover(barOf(2) + wxPoint(1, 0));
  EXPECT_EQ(statusMessage(), "kept") << "the same event again";
  hover(wxPoint(window->lineWidth - 10, 3));
  EXPECT_EQ(window->hoveredEvent, std::make_pair(-1, -1));
  EXPECT_EQ(statusMessage(), "");
}

TEST_F(ScorePositions, TheButtonsAndTheWheelMoveOrPlay) {
  // A left click moves the voices to the hovered event.
  hover(barOf(5));
  simulator.MouseClick();
  settle(20);
  EXPECT_EQ(std::make_pair(score().voiceOrder[0], score().voiceEvent[0]), std::make_pair(0, 5));
  // The wheel: away from the player is back a measure, and so is no turn.
  for (int rotation : {0, 120}) {
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = rotation;
    window->ProcessWindowEvent(wheel);
  }
  EXPECT_EQ(score().systems.at(0)->events.at(score().voiceEvent[0])->nrMesure, 0) << "two measures back from 1";
  // A click at the top of the position strip: the first measure.
  score().voiceEvent[0] = 9;
  hover(wxPoint(window->clientWidth - 3, 0));
  simulator.MouseClick();
  settle(20);
  EXPECT_EQ(std::make_pair(score().voiceOrder[0], score().voiceEvent[0]), std::make_pair(0, 0));
}

TEST_F(ScorePositions, ARightClickOnANoteHeadPlaysThatNoteAlone) {
  const ScoreEvent& chord = *score().systems.at(0)->events.at(0);
  const int pitchY = window->slotBaseline[0] - window->allBands -
                     static_cast<int>((67 - score().pitchLow1) * window->pixelsPerSemitone) + 1;
  hover(wxPoint(barOf(0).x, pitchY));
  ASSERT_EQ(window->hoveredNote, 2);
  takeSent();
  simulator.MouseClick(wxMOUSE_BTN_RIGHT);
  settle(20);
  std::vector<int> started;
  for (MidiMsg msg : sentTo(0))
    if ((msg & 0xF0) == 0x90 && (msg >> 16) > 0) started.push_back((msg >> 8) & 0x7F);
  EXPECT_EQ(started, std::vector<int>{chord.chord.listenote.at(2)->pitch});
  EXPECT_EQ(cursor(), std::make_pair(0, 0)) << "no cursor moves";
}
}  // namespace

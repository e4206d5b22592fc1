// The window-message pump in the real main window: the wake-up protocol,
// what each message changes on screen, the activity mark and the status
// fields, and a tuning's score load.

#include <gtest/gtest.h>
#include <wx/statusbr.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/status_bar.h"
#include "app/window_globals.h"
#include "app/window_titles.h"
#include "documents/score_document.h"
#include "engine/clock_thread.h"
#include "engine/engine_locks.h"
#include "engine/interpreter/note_names.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/interpreter/tuning_application.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/midi/midi_input.h"
#include "engine/neighbours.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "tests/app/main_window_fixture.h"
#include "tests/engine/score/score_builder.h"
#include "windows/monitor.h"
#include "windows/score_window.h"

namespace {
// Gives each test an open main window, a stopped clock thread and an empty message ring, so that
// what a test sees comes from its own messages. Tests push entries and drain them on their own
// thread, except where the wake-up itself is tested.
class WindowPump : public MainWindowTest {
 protected:
  void SetUp() override {
    open();
    settle();
    // No periodic tick of the clock thread between a test's own messages.
    if (tavuTimer* clock = clockThread) clock->stop();
    // Whatever start-up left in the ring is shown first.
    frame->drainEngineMessages();
    // The engine's threads may still be sending start-up's own traffic: it
    // is over, and dropped, before a test's messages.
    GuiMessage message;
    // Ends after ten silent passes of 20 ms, 200 ms in all. A message sets the count back to 0,
    // which the loop's increment makes 1, so nine more silent passes must follow it.
    for (int quiet = 0; quiet < 10; ++quiet) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      while (popGuiMessage(message)) quiet = 0;
    }
    // The wake-ups those messages queued find the ring empty.
    wxTheApp->ProcessPendingEvents();
    // The monitor has to be visible, since note messages for a hidden one are dropped and the
    // counts would stay at 0.
    monitorWindow->Show();
  }
  // Takes the code first so that a bare tick needs no message; pushGuiMessage wants the message
  // first.
  void push(int code, MidiMsg msg = 0, int a = -1, int b = -1) { pushGuiMessage(msg, code, a, b); }
  // Queued and drained before it returns, so a test can read the status fields straight after it.
  void tick() {
    push(GUI_TICK);
    frame->drainEngineMessages();
  }
  wxString field(int index) { return frame->GetStatusBar()->GetStatusText(index); }
  int inNotes() {
    int total = 0;
    for (int count : monitorWindow->inChannelCount) total += count;
    return total;
  }
};

TEST_F(WindowPump, ABurstWakesTheWindowOnceAndOneRunShowsItAll) {
  // Bind keeps its own copy of the handler; the shared pointer makes that copy count into the
  // integer the test reads.
  auto wakes = std::make_shared<int>(0);
  auto count = [wakes](wxCommandEvent& event) {
    ++*wakes;
    // Without Skip the event would end here and never reach the window's own handler, which runs
    // the pump.
    event.Skip();
  };
  frame->Bind(engineNotifyEvent, count);
  // Pitches 20 to 119, each sent once and all within the MIDI limit of 127.
  for (int i = 0; i < 100; ++i) push(GUI_MIDI_IN, makeMidiMsg(0x90, 20 + i % 100, 90));
  wxTheApp->ProcessPendingEvents();  // the wake-ups queued, and the pump they run
  frame->Unbind(engineNotifyEvent, count);
  EXPECT_EQ(*wakes, 1);
  EXPECT_EQ(inNotes(), 100) << "one run showed them all";
  GuiMessage left;
  EXPECT_FALSE(popGuiMessage(left));
}

TEST_F(WindowPump, EntriesWaitUntilTheWindowsAreThere) {
  // Takes the monitor away for one drain, as during start-up. It is put back before the first
  // check because inNotes() reads through the same pointer.
  tavuClavier* monitor = monitorWindow.exchange(nullptr);
  push(GUI_MIDI_IN, makeMidiMsg(0x90, 60, 90));
  frame->drainEngineMessages();
  monitorWindow = monitor;
  EXPECT_EQ(inNotes(), 0);
  frame->drainEngineMessages();
  EXPECT_EQ(inNotes(), 1) << "kept in the ring until the monitor was there";
}

TEST_F(WindowPump, TheEngineInputReachesTheMonitorThroughTheRing) {
  // The program's own input path, as the performance windows feed it,
  // once the start-up's half second of silence is over.
  settle(600);
  // Status 0x92 is a note-on for channel index 2, hence row 2 in the checks below.
  injectMidiMessage(makeMidiMsg(0x92, 64, 100));
  settle(100);  // the wake-up, then the pump, on the toolkit's loop
  EXPECT_EQ(monitorWindow->inNoteCount[2][64], 1);
  EXPECT_EQ(monitorWindow->inVelocity[2][64], 100);
}

TEST_F(WindowPump, MessagesForAHiddenMonitorAreDroppedButMarksStay) {
  monitorWindow->Hide();
  push(GUI_MIDI_IN, makeMidiMsg(0x90, 60, 90));
  // A key mark is state and not traffic: it is recorded even now, and the dirty flag remembers
  // that the monitor has something to redraw.
  push(GUI_KEY_MARK, makeMidiMsg(0x90, 61, 0x23));
  frame->drainEngineMessages();
  EXPECT_EQ(inNotes(), 0);
  EXPECT_EQ(monitorWindow->inMarkSign[0][61], 2);
  EXPECT_TRUE(frame->monitorDirty);
  // An all-notes-off redraws the monitor once after traffic.
  monitorWindow->Show();
  push(GUI_MIDI_OUT, makeMidiMsg(0xB0, 123, 0));
  frame->drainEngineMessages();
  EXPECT_FALSE(frame->monitorDirty);
}

TEST_F(WindowPump, TheActivityMarkShowsTriggersThenTraffic) {
  // The steps trace one mark at a time. A trigger shows "O" for three ticks, and the note arriving
  // after the first of them neither changes the mark nor prolongs it. The next note, coming when
  // the field is blank, shows "+" for three ticks. The last trigger shows "O" on the very next
  // tick.
  struct Step {
    int code;
    const char* mark;  // after the step; null: not a tick
  } steps[] = {
      {GUI_TRIGGER, nullptr}, {GUI_TICK, "O"},        {GUI_MIDI_IN, nullptr}, {GUI_TICK, "O"}, {GUI_TICK, "O"},
      {GUI_TICK, ""},         {GUI_MIDI_IN, nullptr}, {GUI_TICK, "+"},        {GUI_TICK, "+"}, {GUI_TICK, "+"},
      {GUI_TICK, ""},         {GUI_TRIGGER, nullptr}, {GUI_TICK, "O"},
  };
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(index++);
    // Only the input step needs a real note; the other codes are sent with an empty message.
    push(step.code, step.code == GUI_MIDI_IN ? makeMidiMsg(0x90, 60, 90) : 0);
    frame->drainEngineMessages();
    if (step.mark) {
      EXPECT_EQ(field(2), step.mark);
    }
  }
}

TEST_F(WindowPump, StatusFieldsShowTranspositionTempoAndMessages) {
  TavuUtilisateur& user = *currentSolution->user;
  user.transpose = 0;
  user.maitre = 64;
  tick();
  // The minor name is that of the relative minor, three semitones below the major: degrees 0 and
  // -3 here, -2 and -5 after the transposition to -2.
  const wxString names0 = wxString::FromUTF8(chordDegreeName(0, user.nomnote));
  const wxString names9 = wxString::FromUTF8(chordDegreeName(-3, user.nomnote));
  EXPECT_EQ(field(1), wxString::Format("Transposition 0 semitone (%s-M / %s-m) Vol=64", names0, names9));
  user.transpose = -2;
  tick();
  EXPECT_EQ(field(1), wxString::Format("Transposition -2 semitones (%s-M / %s-m) Vol=64",
                                       wxString::FromUTF8(chordDegreeName(-2, user.nomnote)),
                                       wxString::FromUTF8(chordDegreeName(-5, user.nomnote))));
  EXPECT_EQ(monitorWindow->GetStatusBar()->GetStatusText(1), field(1)) << "the shown monitor too";
  // 500 ms a beat is 60000 / 500 = 120 beats a minute. With clockin set and clockout clear, the
  // field says "In".
  tempoMsPerBeat = 500;
  currentSolution->hardware->clockin = 1;
  currentSolution->hardware->clockout = 0;
  tick();
  EXPECT_EQ(field(3), "Tempo In 120/min.");
  tempoMsPerBeat = 0;
  tick();
  EXPECT_EQ(field(3), "Tempo In 120/min.") << "no tempo leaves it";
  setStatusMessage(std::string("Hello"));
  tick();
  EXPECT_EQ(field(0), "Hello");
  // A channel volume crossing into silence recompiles the score.
  frame->SetStatusText("drawn", 0);
  tick();
  EXPECT_EQ(field(0), "drawn") << "an unchanged message is not drawn again";
  updateScoreTitle("song.tvp");
  scoreWindow->Show();
  tick();
  EXPECT_EQ(scoreWindow->GetTitle(), scoreWindowTitle());
}

TEST_F(WindowPump, AMutedChannelRecompilesTheScore) {
  // The score is changed under the engine lock, since the engine's threads may be reading it.
  lockEngine();
  currentSolution->hardware->optmisechan = 0;
  addEvent(addSystem(), 0, 960, {60});
  unlockEngine(true, 0, false);
  ASSERT_TRUE(currentSolution->score->voiceActive[0]);
  currentSolution->user->trackVolume[0] = 20;
  currentSolution->score->activeVoiceCount = 99;  // a compile would count again
  tick();
  EXPECT_EQ(currentSolution->score->activeVoiceCount, 99) << "still audible: no compile";
  // Going from 20 to 1 crosses the limit under which a channel counts as silent, and that crossing
  // starts the compile. The earlier change to 20 stayed above it, which the untouched 99 shows.
  currentSolution->user->trackVolume[0] = 1;
  tick();
  EXPECT_FALSE(currentSolution->score->voiceActive[0]) << "its notes can no longer be played";
}

TEST_F(WindowPump, AChannelVolumeSaysSoInTheStatusMessage) {
  currentSolution->user->trackVolume[3] = 77;
  // 0xB3 with controller 7 is the channel volume of channel index 3, the same index and value as
  // set in trackVolume above.
  push(GUI_CHANNEL_VOLUME, makeMidiMsg(0xB3, 7, 77));
  frame->drainEngineMessages();
  EXPECT_EQ(statusMessage(), "Volume " + formatTrackName(3) + " = 77");
}

TEST_F(WindowPump, ATuningsScoreAsksBeforeReplacingChanges) {
  const std::string path = home.file("tuning.tvp");
  {
    // Writes the tuning's score by pointing the current one at the new path for a moment. Path and
    // name are then put back, so that the name alone tells later which score is loaded.
    lockEngine();
    const std::string before = currentSolution->filescore;
    currentSolution->filescore = path;
    currentSolution->score->name = "From the tuning";
    ASSERT_TRUE(savePartitionXml(false));
    currentSolution->filescore = before;
    currentSolution->score->name = "Mine";
    unlockEngine(false, 0, false);
  }
  // Cancel keeps the changed score; No gives up the changes and lets the tuning's score replace
  // it.
  struct Case {
    int answer;
    std::string name;
  } cases[] = {{wxID_CANCEL, "Mine"}, {wxID_NO, "From the tuning"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Set again for each case, because an earlier answer may have replaced the score. The modified
    // flag is what makes the load ask.
    currentSolution->score->name = "Mine";
    currentSolution->score->modified = 1;
    Tuning tuning;
    tuning.playbackType = 4;
    tuning.playbackFile = path;
    {
      // The lock covers applyTuning only and is released with the block, before the pump runs: the
      // load and its question come out of the drain.
      std::lock_guard lock(engineMutex);
      applyTuning(&tuning, -1);
    }
    // The answer must be waiting before the drain, which asks the question while it runs.
    dialogs.give({c.answer});
    frame->drainEngineMessages();
    EXPECT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(currentSolution->score->name, c.name);
    // Empties the record of questions, so that the next case again expects exactly one.
    dialogs.clear();
  }
}
}  // namespace

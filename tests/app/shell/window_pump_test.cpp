// The window-message pump in the real main window: the wake-up protocol,
// what each message changes on screen, the activity mark and the status
// fields, and a tuning's score load.

#include <gtest/gtest.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/shell/status_bar.h"
#include "app/shell/window_globals.h"
#include "app/shell/window_titles.h"
#include "app/trees/document_trees.h"
#include "app/trees/item_labels.h"
#include "app/trees/tree_item_kinds.h"
#include "app/trees/tree_relabels.h"
#include "documents/score_document.h"
#include "engine/audio/plugin_trust.h"
#include "engine/audio/vst_slots.h"
#include "engine/clock_thread.h"
#include "engine/engine_locks.h"
#include "engine/hardware_startup.h"
#include "engine/interpreter/event_dispatcher.h"
#include "engine/interpreter/key_marks.h"
#include "engine/interpreter/note_names.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/interpreter/tuning_application.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/midi/key_mark_table.h"
#include "engine/midi/midi_input.h"
#include "engine/neighbours.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "platform/plugins/plugin.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/tree_find.h"
#include "tests/engine/score/score_builder.h"
#include "tests/plugins/tiny_fault.h"
#include "tests/support/x_display.h"
#include "windows/monitor.h"
#include "windows/score_window.h"

namespace {
class WindowPump : public MainWindowTest {
 protected:
  void SetUp() override {
    open();
    settle();
    // No periodic tick of the clock thread between a test's own messages.
    if (tavuTimer* clock = clockThread) clock->stop();
    // The start-up's silence ends with an all-notes-off, whose traffic
    // must not land among a test's own messages.
    for (int waited = 0; !midiInputEnabled.load() && waited < 250; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Whatever start-up left in the ring is shown first.
    frame->drainEngineMessages();
    dropTraffic();
    monitorWindow->Show();
  }
  // The engine's threads may still be sending the traffic of what came
  // before (the start-up, a recompile): it is over, and dropped, before a
  // test's messages.
  void dropTraffic() {
    GuiMessage message;
    for (int quiet = 0; quiet < 10; ++quiet) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      while (popGuiMessage(message)) quiet = 0;
    }
    // The wake-ups those messages queued find the ring empty.
    wxTheApp->ProcessPendingEvents();
  }
  void push(int code, MidiMsg msg = 0, int a = -1, int b = -1) { pushGuiMessage(msg, code, a, b); }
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
  auto wakes = std::make_shared<int>(0);
  auto count = [wakes](wxCommandEvent& event) {
    ++*wakes;
    event.Skip();
  };
  frame->Bind(engineNotifyEvent, count);
  for (int i = 0; i < 100; ++i) push(GUI_MIDI_IN, makeMidiMsg(0x90, 20 + i % 100, 90));
  wxTheApp->ProcessPendingEvents();  // the wake-ups queued, and the pump they run
  frame->Unbind(engineNotifyEvent, count);
  EXPECT_EQ(*wakes, 1);
  EXPECT_EQ(inNotes(), 100) << "one run showed them all";
  GuiMessage left;
  EXPECT_FALSE(popGuiMessage(left));
}

TEST_F(WindowPump, EntriesWaitUntilTheWindowsAreThere) {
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
  injectMidiMessage(makeMidiMsg(0x92, 64, 100));
  settle(100);  // the wake-up, then the pump, on the toolkit's loop
  EXPECT_EQ(monitorWindow->inNoteCount[2][64], 1);
  EXPECT_EQ(monitorWindow->inVelocity[2][64], 100);
}

TEST_F(WindowPump, MessagesForAHiddenMonitorAreDroppedButMarksStay) {
  monitorWindow->Hide();
  push(GUI_MIDI_IN, makeMidiMsg(0x90, 60, 90));
  keyMarkTable.set(KeyMarkTable::marked, 0, 61, 0x23);
  push(GUI_KEY_MARKS);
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

TEST_F(WindowPump, MarksAFullRingCouldNotTellAreShownAtTheNextDrain) {
  while (pushGuiMessage(0, GUI_TICK, -1, -1)) {
  }
  // Marks written while the ring is full, the last one for each key wins.
  postMonitorKeyMark(62, 3, 1, 2, true, true);
  postMonitorKeyMark(64, 3, 1, 2, true, true);
  postMonitorKeyMark(62, 3, 1, 2, false, true);
  frame->drainEngineMessages();
  EXPECT_EQ(monitorWindow->inMarkSign[3][64], 1);
  EXPECT_EQ(monitorWindow->inMarkColour[3][64], 2);
  EXPECT_EQ(monitorWindow->inMarkSign[3][62], -1);
  // And a mark written after the drain reaches the window by its message.
  postMonitorKeyMark(65, 3, 1, 2, true, true);
  GuiMessage message;
  ASSERT_TRUE(popGuiMessage(message));
  EXPECT_EQ(message.code, GUI_KEY_MARKS);
  frame->drainEngineMessages();
  EXPECT_EQ(monitorWindow->inMarkSign[3][65], 1);
}

TEST_F(WindowPump, TheActivityMarkShowsTriggersThenTraffic) {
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
  const wxString names0 = wxString::FromUTF8(chordDegreeName(0, user.nomnote));
  const wxString names9 = wxString::FromUTF8(chordDegreeName(-3, user.nomnote));
  EXPECT_EQ(field(1), wxString::Format("Transposition 0 semitone (%s-M / %s-m) Vol=64", names0, names9));
  user.transpose = -2;
  tick();
  EXPECT_EQ(field(1), wxString::Format("Transposition -2 semitones (%s-M / %s-m) Vol=64",
                                       wxString::FromUTF8(chordDegreeName(-2, user.nomnote)),
                                       wxString::FromUTF8(chordDegreeName(-5, user.nomnote))));
  EXPECT_EQ(monitorWindow->GetStatusBar()->GetStatusText(1), field(1)) << "the shown monitor too";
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
  lockEngine();
  currentSolution->hardware->optmisechan = 0;
  addEvent(addSystem(), 0, 960, {60});
  unlockEngine(true, false);
  ASSERT_TRUE(currentSolution->score->voiceActive[0]);
  currentSolution->user->trackVolume[0] = 20;
  currentSolution->score->activeVoiceCount = 99;  // a compile would count again
  tick();
  EXPECT_EQ(currentSolution->score->activeVoiceCount, 99) << "still audible: no compile";
  currentSolution->user->trackVolume[0] = 1;
  tick();
  EXPECT_FALSE(currentSolution->score->voiceActive[0]) << "its notes can no longer be played";
}

TEST_F(WindowPump, AChannelVolumeSaysSoInTheStatusMessage) {
  currentSolution->user->trackVolume[3] = 77;
  push(GUI_CHANNEL_VOLUME, makeMidiMsg(0xB3, 7, 77));
  frame->drainEngineMessages();
  EXPECT_EQ(statusMessage(), "Volume " + formatTrackName(3) + " = 77");
}

// The render thread only marks a plug-in that threw: the tick says so.
TEST_F(WindowPump, APlugInThatThrewIsReportedByTheNextTickOnce) {
  lockEngineMutex();
  const bool opened = openVstInstrument(1, SORV_TINY_INSTRUMENT, 0, true, 127, 0);
  unlockEngineMutex();
  ASSERT_TRUE(opened);
  tick();
  EXPECT_EQ(log->count(wxLOG_Error, ""), 0);
  TinyFault fault(SORV_TINY_INSTRUMENT);
  ASSERT_TRUE(fault.set(kTinyThrowInDispatcher));
  vstHandleOfSlot(1)->setProgram(1);
  tick();
  tick();
  EXPECT_EQ(log->count(wxLOG_Error,
                       "The plug-in Tiny instrument stopped after an error (the plug-in failed on a request; it "
                       "reported: tiny fault in the dispatcher)"),
            1);
  EXPECT_EQ(log->count(wxLOG_Error, ""), 1);
}

// A plug-in the user has not allowed stays closed at a start; the tick
// after asks about it once, and a yes allows and opens it.
TEST_F(WindowPump, APlugInAStartLeftClosedIsAskedAboutOnceAfterTheTick) {
  const std::string plugin = SORV_TINY_INSTRUMENT;
  struct Case {
    int answer;
    bool opened;
  };
  for (const Case& c : {Case{wxID_NO, false}, Case{wxID_YES, true}}) {
    SCOPED_TRACE(c.opened ? "yes" : "no");
    requireAllowedPlugins(std::vector<std::string>{});
    currentSolution->hardware->vsti[1] = plugin;
    currentSolution->hardware->vstdelayon[1] = 0;
    ASSERT_TRUE(restartHardware());
    ASSERT_EQ(vstHandleOfSlot(1), nullptr);
    dialogs.clear();
    dialogs.give({c.answer});
    settle();
    EXPECT_TRUE(dialogs.asked().empty()) << "asked only by a tick";
    tick();
    settle();
    tick();
    settle();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].title, "Plug-ins");
    EXPECT_NE(dialogs.asked()[0].message.find(plugin), std::string::npos) << dialogs.asked()[0].message;
    EXPECT_EQ(vstHandleOfSlot(1) != nullptr, c.opened);
    const std::vector<std::string> allowed = allowedPlugins();
    EXPECT_EQ(std::find(allowed.begin(), allowed.end(), plugin) != allowed.end(), c.opened);
  }
  requireAllowedPlugins(std::nullopt);
}

TEST_F(WindowPump, ATuningsScoreAsksBeforeReplacingChanges) {
  const std::string path = home.file("tuning.tvp");
  {
    lockEngine();
    const std::string before = currentSolution->filescore;
    currentSolution->filescore = path;
    currentSolution->score->name = "From the tuning";
    ASSERT_TRUE(savePartitionXml(false));
    currentSolution->filescore = before;
    currentSolution->score->name = "Mine";
    unlockEngine(false, false);
  }
  struct Case {
    int answer;
    std::string name;
  } cases[] = {{wxID_CANCEL, "Mine"}, {wxID_NO, "From the tuning"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    currentSolution->score->name = "Mine";
    currentSolution->score->modified = 1;
    Tuning tuning;
    tuning.playbackType = 4;
    tuning.playbackFile = path;
    {
      std::lock_guard lock(engineMutex);
      applyTuning(&tuning, -1);
    }
    dialogs.give({c.answer});
    frame->drainEngineMessages();
    EXPECT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(currentSolution->score->name, c.name);
    dialogs.clear();
  }
}

TEST_F(WindowPump, TheTranspositionTakesTheSingularFromMinusOneToOne) {
  TavuUtilisateur& user = *currentSolution->user;
  user.maitre = 64;
  const std::pair<int, const char*> cases[] = {
      {-2, "semitones"}, {-1, "semitone"}, {0, "semitone"}, {1, "semitone"}, {2, "semitones"}};
  for (const auto& [transposition, unit] : cases) {
    SCOPED_TRACE(transposition);
    user.transpose = transposition;
    tick();
    EXPECT_EQ(field(1), wxString::Format("Transposition %d %s (%s-M / %s-m) Vol=64", transposition, unit,
                                         wxString::FromUTF8(chordDegreeName(transposition, user.nomnote)),
                                         wxString::FromUTF8(chordDegreeName(transposition - 3, user.nomnote))));
  }
}

TEST_F(WindowPump, ATranspositionRelabelsTheNotesOfTheThreeTrees) {
  lockEngine();
  currentSolution->hardware->optmisechan = 0;
  currentSolution->user->transpose = 0;
  NoteRecord* userNote = currentSolution->user->listesequence.insert(nullptr, -1)
                             ->listechord.insert(nullptr, -1)
                             ->listenote.insert(nullptr, -1);
  userNote->pitch = 60;
  NoteRecord* cellNote = currentSolution->translator->listestyle.insert(nullptr, -1)
                             ->listecellule.insert(nullptr, -1)
                             ->chord.listenote.insert(nullptr, -1);
  cellNote->pitch = 60;
  ScoreEvent* event = &addEvent(addSystem(), 0, 960, {60});
  unlockEngine(true, false);
  userTreeCtrl->buildUserTree();
  translatorTreeCtrl->buildTranslatorTree();
  scoreTreeCtrl->selectPlayedEventInTree(0, 0, -1);  // its measure fills as it opens
  settle();
  dropTraffic();
  struct Case {
    tavuTree* tree;
    int kind;
    const void* record;
  } cases[] = {
      {userTreeCtrl, kindNote, userNote},
      {translatorTreeCtrl, kindNote, cellNote},
      {scoreTreeCtrl, kindScoreEvent, event},
  };
  std::vector<wxString> before;
  for (const Case& c : cases) {
    const wxTreeItemId item = findTreeItem(*c.tree, c.kind, c.record);
    ASSERT_TRUE(item.IsOk()) << c.kind;
    before.push_back(c.tree->GetItemText(item));
  }
  {
    std::lock_guard lock(engineMutex);
    setTransposition(2, true);
  }
  frame->drainEngineMessages();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const wxTreeItemId item = findTreeItem(*c.tree, c.kind, c.record);
    EXPECT_NE(c.tree->GetItemText(item), before[i]);
    EXPECT_EQ(c.tree->GetItemText(item), refreshItemLabel(*c.tree, item));
  }
}

TEST_F(WindowPump, TheShowScoreMessageRaisesTheScoreWindowAboveTheOthers) {
  Display* display = openTestDisplay();
  ASSERT_TRUE(display);
  scoreWindow->Show();
  ASSERT_NE(scoreWindow->GetTitle(), frame->GetTitle());
  // Whether the score window lies above the main window, once the display
  // says so (within a second).
  auto scoreAbove = [&](bool wanted) {
    for (int i = 0; i < 100; ++i) {
      settle(10);
      const std::vector<wxString> titles = stackedTitles(display);
      const auto score = std::find(titles.rbegin(), titles.rend(), scoreWindow->GetTitle());
      const auto main = std::find(titles.rbegin(), titles.rend(), frame->GetTitle());
      if (score != titles.rend() && main != titles.rend() && (score < main) == wanted) return true;
    }
    return false;
  };
  frame->Raise();
  ASSERT_TRUE(scoreAbove(false));
  push(GUI_SHOW_SCORE);
  frame->drainEngineMessages();
  EXPECT_TRUE(scoreAbove(true));
  XCloseDisplay(display);
}

// The score window of the main window with a score laid out: one system
// "S" of three measures, a chord, then a note a beat, two measures a line.
class ScoreReports : public WindowPump {
 protected:
  void SetUp() override {
    WindowPump::SetUp();
    lockEngine();
    currentSolution->hardware->optmisechan = 0;
    currentSolution->user->unitperline = 8;
    currentSolution->user->lineperpage = 2;
    SystemRecord& system = addSystem();
    system.name = "S";
    addEvent(system, 0, 960, {60, 64, 67});
    for (int beat = 1; beat < 12; ++beat) addEvent(system, beat * 960, 960, {60 + beat});
    unlockEngine(true, false);
    scoreWindow->Show();
    scoreWindow->SetClientSize(700, 500);
    settle();
    scoreWindow->redrawLocked();
    dropTraffic();
    ASSERT_TRUE(scoreWindow->layoutReady);
  }
  // What a voice of the engine reports about event `event` of the system.
  void report(int code, int event, MidiMsg msg = 0) {
    push(code, msg, 0, event);
    frame->drainEngineMessages();
  }
  // Voice 0 shown at event 1, and told that its next one is 2.
  void startAtOneAnnouncingTwo() {
    report(GUI_VOICE_MOVED, 1);
    report(GUI_VOICE_NEXT, 2);
    ASSERT_EQ(cursor(), 1);
    ASSERT_EQ(scoreWindow->waitEvent[0], 2);
    setStatusMessage(std::string("before"));
  }
  int cursor() const { return scoreWindow->cursorOrder[0] == 0 ? scoreWindow->cursorEvent[0] : -1; }
  int announced() const { return scoreWindow->waitOrder[0] == 0 ? scoreWindow->waitEvent[0] : -1; }
};

TEST_F(ScoreReports, EachVoiceReportMovesPlaysOrAnnouncesThePosition) {
  struct Case {
    int code;
    MidiMsg msg;
    int event;
    int cursor;     // the voice's event afterwards
    int announced;  // -1 none
    bool located;   // the status message names the position
  } cases[] = {
      {GUI_VOICE_PLAYING, 0, 5, 5, 2, true},
      {GUI_VOICE_PLAYING + 3, 0, 5, 5, 2, true},
      {GUI_VOICE_MOVED, 0, 9, 9, -1, true},
      {GUI_VOICE_MOVED + 3, 0, 9, 9, -1, true},
      {GUI_VOICE_NEXT, 0, 3, 1, 3, false},
      {GUI_VOICE_NEXT + 3, 0, 3, 1, 3, false},
      // The end of the event it waited for shows the announced one.
      {GUI_MIDI_OUT, makeMidiMsg(0x80, 61, 0), 1, 2, -1, true},
      // Its start does not.
      {GUI_MIDI_OUT, makeMidiMsg(0x90, 61, 90), 1, 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " event " << c.event);
    startAtOneAnnouncingTwo();
    report(c.code, c.event, c.msg);
    EXPECT_EQ(cursor(), c.cursor);
    EXPECT_EQ(announced(), c.announced);
    EXPECT_EQ(statusMessage() != "before", c.located) << statusMessage();
  }
}

TEST_F(ScoreReports, AHiddenScoreWindowTakesNoPositionReport) {
  startAtOneAnnouncingTwo();
  scoreWindow->Hide();
  const std::pair<int, MidiMsg> messages[] = {
      {GUI_VOICE_PLAYING, 0}, {GUI_VOICE_MOVED, 0}, {GUI_VOICE_NEXT, 0}, {GUI_MIDI_OUT, makeMidiMsg(0x80, 61, 0)}};
  for (const auto& [code, msg] : messages) {
    SCOPED_TRACE(code);
    report(code, code == GUI_VOICE_NEXT ? 3 : 1, msg);
    EXPECT_EQ(cursor(), 1);
    EXPECT_EQ(announced(), 2);
    EXPECT_EQ(statusMessage(), "before");
  }
}
}  // namespace

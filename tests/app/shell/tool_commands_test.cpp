// The "Voir" and "Outils" commands of the main window on the running
// engine: windows shown on the display, the log collection, a played item,
// the test tone and the transposition.

#include <gtest/gtest.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <mutex>

#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/audio/audio_recorder.h"
#include "engine/clock_thread.h"
#include "engine/engine_locks.h"
#include "engine/midi/channel_extensions.h"
#include "engine/midi/midi_options.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/records/curves_programmes.h"
#include "engine/records/document_kind.h"
#include "engine/records/note_chord.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/tree_find.h"
#include "windows/monitor.h"

namespace {
// Each test starts with the main window running, one MIDI-out port open and nothing recorded yet.
// Tests act through command() and then read what reached the loopback devices, as text that can be
// compared directly.
class ToolCommands : public MainWindowTest {
 protected:
  void SetUp() override {
    open();
    settle(600);  // the start-up's silence
    {
      // The port is opened under the engine's mutex, and the block releases it before settle(), so
      // that the engine's threads can go on while the pump runs.
      std::lock_guard lock(engineMutex);
      ASSERT_TRUE(openMidiOutPort(0, 0, 0));  // the "Expander"
      doubleNoteOff = false;                  // one note-off a note
    }
    settle();
    // Cleared last, after settling, so that messages sent by the start-up or by opening the port
    // are not counted as a test's own.
    loopback->clearSent();
  }
  void command(int id, bool checked = false) {
    wxCommandEvent event(wxEVT_MENU, id);
    // wxWidgets reads a menu event's checked state from this integer. Sending the event does not
    // tick the item itself; a test that needs the tick sets it separately.
    event.SetInt(checked ? 1 : 0);
    frame->ProcessWindowEvent(event);
    settle();
  }
  // The note-ons and note-offs the output devices got, as "on 60".
  std::vector<std::string> notes() {
    std::vector<std::string> seen;
    for (const auto& message : loopback->sent()) {
      // Note messages have three bytes, so programme changes, which have two, are left out here.
      if (message.bytes.size() != 3) continue;
      const int status = message.bytes[0] & 0xF0;
      // A note-on with velocity 0 counts as a note-off, as MIDI defines it: the bytes 0x90, 60, 0
      // give "off 60".
      const bool on = status == 0x90 && message.bytes[2] > 0;
      if (status == 0x90 || status == 0x80) seen.push_back((on ? "on " : "off ") + std::to_string(message.bytes[1]));
    }
    return seen;
  }
  // The same with the programme changes, as "programme 5 on 2", and the
  // clock time of each.
  std::vector<std::pair<std::string, platform::TimeMs>> notesAndProgrammes() {
    std::vector<std::pair<std::string, platform::TimeMs>> seen;
    for (const auto& message : loopback->sent()) {
      const int status = message.bytes.empty() ? 0 : message.bytes[0] & 0xF0;
      // The low four bits are the channel counted from 0, so the bytes 0xC2, 5 give "programme 5
      // on 2".
      if (status == 0xC0 && message.bytes.size() == 2)
        seen.emplace_back(
            "programme " + std::to_string(message.bytes[1]) + " on " + std::to_string(message.bytes[0] & 0x0F),
            message.timeMs);
      if (message.bytes.size() != 3 || (status != 0x90 && status != 0x80)) continue;
      const bool on = status == 0x90 && message.bytes[2] > 0;
      seen.emplace_back((on ? "on " : "off ") + std::to_string(message.bytes[1]), message.timeMs);
    }
    return seen;
  }
};

TEST_F(ToolCommands, AWindowBeyondTheDisplayIsShownOnIt) {
  monitorWindow->Move(50000, 40);
  command(ID_VIEW_KEYBOARD);
  EXPECT_TRUE(monitorWindow->IsShown());
  EXPECT_EQ(monitorWindow->GetPosition().x, 20);
}

TEST_F(ToolCommands, TransposingMarksTheUserDocument) {
  // Cleared first, so that the mark found below can only come from the commands.
  currentSolution->user->modified = 0;
  currentSolution->user->transpose = 0;
  command(ID_TRANSPOSE_UP);
  command(ID_TRANSPOSE_UP);
  EXPECT_EQ(currentSolution->user->transpose, 2);
  EXPECT_TRUE(currentSolution->user->modified);
  EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(wxID_SAVE));
  EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(ID_SAVE_ALL_TABS));
  command(ID_TRANSPOSE_DOWN);
  EXPECT_EQ(currentSolution->user->transpose, 1);
}

TEST_F(ToolCommands, CollectingLogsReportsTheChannelExtensions) {
  resetChannelExtensions();
  command(ID_COLLECT_LOGS, true);
  EXPECT_TRUE(wxLog::GetVerbose());
  EXPECT_EQ(log->count(wxLOG_Message, "No MIDI-out channel extension"), 1);
  command(ID_COLLECT_LOGS, false);
  EXPECT_FALSE(wxLog::GetVerbose());
  setChannelExtension(0, 1);  // logical 1 over physical 1 and 2: the plain pair
  setChannelExtension(2, 2);  // logical 3 over physical 4 to 6
  command(ID_COLLECT_LOGS, true);
  // Channel 1 takes physical 1 and 2, which pushes channel 2 to 3, and channel 3 with its two
  // extra channels takes 4, 5 and 6. The plain pair is not reported, but channel 2 is, though it
  // has no extension of its own.
  EXPECT_EQ(log->count(wxLOG_Message, "MIDI-out channel 1 extended"), 0);
  EXPECT_EQ(log->count(wxLOG_Message, "MIDI-out channel 2 extended: [3]"), 1);
  EXPECT_EQ(log->count(wxLOG_Message, "MIDI-out channel 3 extended: [4..6]"), 1);
  // The log counts over the whole test, so this 1 is the message from the first collection.
  EXPECT_EQ(log->count(wxLOG_Message, "No MIDI-out channel extension"), 1) << "not this time";
  // Verbose logging is a process-wide wxLog switch, so it is turned off again before the test
  // ends.
  command(ID_COLLECT_LOGS, false);
  resetChannelExtensions();
}

TEST_F(ToolCommands, PlayItemSoundsAChordForHalfASecond) {
  ChordRecord chord;
  for (int pitch : {60, 64}) chord.listenote.insert(nullptr, -1)->pitch = pitch;
  frame->selectedKind = kindChord;
  frame->selectedRecord = &chord;
  command(ID_PLAY_ITEM);
  // The frame holds a bare pointer to the local chord, so it is cleared before the chord goes out
  // of scope.
  frame->selectedRecord = nullptr;
  frame->selectedKind = -1;
  const std::vector<std::string> seen = notes();
  ASSERT_GE(seen.size(), 4u) << "the notes on, then off";
  // The order is checked for the note-ons only; the note-offs are counted below, so they may come
  // in either order.
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 2), (std::vector<std::string>{"on 60", "on 64"}));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "off 60"), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "off 64"), 1);
}

TEST_F(ToolCommands, PlayItemPlaysTheNoteProgrammeOrSettingSelectedInTheTree) {
  // A user document with a sequence whose chord holds two notes, and a
  // start-up setting with one programme.
  resetChannelExtensions();  // each channel on its own
  lockEngine();
  TavuUtilisateur& user = *currentSolution->user;
  ChordRecord* chord = user.listesequence.insert(nullptr, -1)->listechord.insert(nullptr, -1);
  NoteRecord* note = chord->listenote.insert(nullptr, -1);
  note->pitch = 62;
  NoteRecord* tied = chord->listenote.insert(nullptr, -1);  // held until stopped
  tied->pitch = 63;
  tied->end = -1;
  ProgrammeRecord* programme = insertProgrammeRecord(user.tuning.listechantuning, nullptr, -1);
  programme->chan = 2;
  programme->prog = 5;
  unlockEngine(false, false);
  // The records were put straight into the document, so the tree has to be rebuilt before
  // findTreeItem() can find them.
  userTreeCtrl->buildUserTree();
  frame->notebook->SetSelection(userDocument);
  settle();
  struct Case {
    int kind;
    const void* record;
    std::vector<std::string> sent;
  } cases[] = {
      {kindNote, note, {"on 62", "off 62"}},
      {kindNote, tied, {"on 63", "off 63"}},
      {kindProgramme, programme, {"programme 5 on 2"}},
      {kindSetting, &user.tuning, {"programme 5 on 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const wxTreeItemId item = findTreeItem(*userTreeCtrl, c.kind, c.record);
    ASSERT_TRUE(item.IsOk());
    userTreeCtrl->SelectItem(item);
    settle(20);
    // The selection must reach the frame through the tree. Checking it here keeps a failed
    // selection from looking like a playing error.
    ASSERT_EQ(frame->selectedRecord, c.record);
    // Cleared after the selection, so that only what the command sends is compared.
    loopback->clearSent();
    command(ID_PLAY_ITEM);
    settle(100);
    const auto seen = notesAndProgrammes();
    std::vector<std::string> names;
    for (const auto& [name, time] : seen) names.push_back(name);
    EXPECT_EQ(names, c.sent);
    // The size check keeps the indexing valid when the comparison above has already failed.
    if (c.kind == kindNote && seen.size() == 2) {
      EXPECT_GE(seen[1].second - seen[0].second, 500u) << "held for half a second";
    }
  }
}

TEST_F(ToolCommands, TheRecordItemFollowsWhetherRecordingStarted) {
  struct Case {
    std::string file;
    bool checked;
  } cases[] = {{"", false}, {home.file("take.wav"), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    setRecordFileName(c.file);
    frame->GetMenuBar()->Check(ID_RECORD_AUDIO, true);  // as the click leaves it
    command(ID_RECORD_AUDIO, true);
    EXPECT_EQ(frame->GetMenuBar()->IsChecked(ID_RECORD_AUDIO), c.checked);
    // Unticks the item and stops the recording, so that the next case does not start with one
    // running.
    frame->GetMenuBar()->Check(ID_RECORD_AUDIO, false);
    command(ID_RECORD_AUDIO, false);
  }
}

TEST_F(ToolCommands, RestartingTheHardwareRunsItsStartUp) {
  // The start-up sets the clock period from the document.
  currentSolution->hardware->clockresolution = 7;
  // Makes sure 7 is not already the period, and that writing the document's field alone does not
  // change it; only the restart may.
  ASSERT_NE(clockThread->clockPeriod(), 7);
  command(ID_RESTART_HARDWARE);
  EXPECT_EQ(clockThread->clockPeriod(), 7);
}

TEST_F(ToolCommands, TheRestartSaysWhenADeviceDidNotStart) {
  const struct {
    const char* what;
    int midiInDevice;
    int said;
  } cases[] = {
      {"every device started", -1, 0},
      {"a MIDI-in device this machine cannot have", 70, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    currentSolution->hardware->midiInDevice[0] = c.midiInDevice;
    // The log keeps the messages of earlier cases, so each case compares the count before and
    // after its own restart.
    const int before = log->count(wxLOG_Error, "Hardware initialization incomplete");
    command(ID_RESTART_HARDWARE);
    EXPECT_EQ(log->count(wxLOG_Error, "Hardware initialization incomplete") - before, c.said);
  }
}

TEST_F(ToolCommands, TheTestToneIsAnA4ForHalfASecond) {
  command(ID_TEST_SOUND);
  // Read while the tone still sounds: this holds only as long as the settle inside command() is
  // shorter than the half second. The 700 ms below then covers the note-off.
  EXPECT_EQ(notes(), std::vector<std::string>{"on 69"});
  settle(700);
  EXPECT_EQ(notes(), (std::vector<std::string>{"on 69", "off 69"}));
}

TEST_F(ToolCommands, WithNoOutputOpenTheTestToneAndPlayItemSaySo) {
  const std::string notice = "No output is open: neither a MIDI Out port nor the audio output (see the hardware)";
  setStatusMessage("");
  // The same command with the port still open shows first that the notice does not appear every
  // time.
  command(ID_TEST_SOUND);
  EXPECT_EQ(statusMessage(), "") << "the expander is open";
  {
    std::lock_guard lock(engineMutex);
    closeAllPorts();
  }
  // A real chord is selected so that Play Item has something to play, and the notice can only be
  // about the outputs.
  ChordRecord chord;
  chord.listenote.insert(nullptr, -1)->pitch = 60;
  frame->selectedKind = kindChord;
  frame->selectedRecord = &chord;
  for (int id : {int(ID_TEST_SOUND), int(ID_PLAY_ITEM)}) {
    SCOPED_TRACE(id);
    // Cleared for each command, or the notice left by the first would satisfy the check for the
    // second.
    setStatusMessage("");
    command(id);
    EXPECT_EQ(statusMessage(), notice);
  }
  frame->selectedRecord = nullptr;
  frame->selectedKind = -1;
}
}  // namespace

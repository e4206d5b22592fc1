// The score window's commands: its keys before the shortcut list, the
// voice moves, the current chord played, and the master volume.

#include "windows/score_window.h"

#include <gtest/gtest.h>

#include "engine/score/score_play.h"
#include "engine/score/score_position.h"
#include "engine/score/score_recompile.h"
#include "tests/engine/score/score_builder.h"
#include "tests/ui/recording_shell.h"
#include "tests/windows/performance_window_fixture.h"
#include "windows/score_window_ids.h"

namespace {
// Drives the score window through its menu commands and keys, and checks what they do to the
// shared solution, the shell, the GUI message queue and output port 0. The score is built and
// recompiled before any window exists, so each test calls open() first and then sends commands,
// which reach the window's handlers directly. Keys go through the simulator instead and need
// settling before their effect can be read.
constexpr int kQuarter = 960;
constexpr int kBar = 4 * kQuarter;

class ScoreWindow : public PerformanceWindowTest<tavuScore> {
 protected:
  // Three systems of two bars; voice 0 on track 0, voice 2 on track 2.
  ScoreWindow() {
    hardware().optmisechan = 0;  // the channels stay as written
    score().voice[2] = 2;
    currentSolution->user->trackVolume[2] = 100;
    for (int s = 0; s < 3; ++s) {
      SystemRecord& system = addSystem();
      addEvent(system, 0, kQuarter, {60, 64});
      addEvent(system, kBar, kQuarter, {62});
      // Added last, yet at tick 1920 it falls between voice 0's events at 0 and 3840. Moves of
      // voice 0 are therefore checked by measure, which does not depend on how events are
      // numbered.
      addEvent(system, 2 * kQuarter, kQuarter, {48}, 2);
    }
    recompileScore(0);
  }

  TavuPartition& score() { return *currentSolution->score; }
  std::pair<int, int> voice(int v) { return {score().voiceOrder[v], score().voiceEvent[v]}; }
  // The play-order entry and the measure where voice 0 stands.
  std::pair<int, int> voiceZeroMeasure() {
    const ScoreEvent* event = getScoreEventShort(score().voiceOrder[0], score().voiceEvent[0]);
    // A position without an event gives -1, which equals no measure a test expects.
    return {score().voiceOrder[0], event ? event->nrMesure : -1};
  }
  void command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    // The handler runs inside this call, so its results can be read at once, without settling.
    window->ProcessWindowEvent(event);
  }
  std::vector<int> masterVolumeReports() {
    std::vector<int> codes;
    // Draining empties the queue, so the result covers only what came since the previous drain.
    for (const GuiMessage& message : drainGuiMessages())
      if (message.code == GUI_MASTER_VOLUME) codes.push_back(message.code);
    return codes;
  }
};

TEST_F(ScoreWindow, TheVolumeCommandsKeepToTheirOwnBound) {
  // Each direction moves by 10 and applies only its own limit. Up stops at 127 but lets -21 become
  // -11; down stops at 1 but lets 200 become 190.
  struct Case {
    int from;
    int id;
    int to;
  } cases[] = {
      {5, ID_SCORE_VOLUME_DOWN, 1},   {125, ID_SCORE_VOLUME_UP, 127}, {200, ID_SCORE_VOLUME_DOWN, 190},
      {200, ID_SCORE_VOLUME_UP, 127}, {0, ID_SCORE_VOLUME_UP, 10},    {0, ID_SCORE_VOLUME_DOWN, 1},
      {64, ID_SCORE_VOLUME_UP, 74},   {-21, ID_SCORE_VOLUME_UP, -11},  // after "ppp" at full text volume
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.id);
    currentSolution->user->maitre = c.from;
    // Throws away earlier messages, so that exactly one report can be tied to the command.
    drainGuiMessages();
    command(c.id);
    EXPECT_EQ(currentSolution->user->maitre, c.to);
    EXPECT_EQ(masterVolumeReports().size(), 1u) << "the mixer page follows";
  }
}

TEST_F(ScoreWindow, ItsKeysComeBeforeTheShortcutList) {
  // These three keys also get a shortcut that would play note 70, so silence later on proves that
  // the window took the key first. The Q entry shows that the list does work here.
  for (int key : {WXK_PAGEDOWN, WXK_HOME, WXK_TAB})
    *hardware().shortcuts.insert(nullptr, -1) = {key, 0, 70, 100, -999, -999};
  *hardware().shortcuts.insert(nullptr, -1) = {'Q', 0, 60, 100, -999, -999};
  open();
  ASSERT_EQ(voice(0), std::make_pair(0, 0));
  scorePlayState.goToStartToggle = true;  // the engine's Home goes to the start, then back
  struct Case {
    const char* name;
    int key;
    int modifiers;
    std::function<void()> check;
  } cases[] = {
      {"page down: next system", WXK_PAGEDOWN, wxMOD_NONE,
       [&] { EXPECT_EQ(voiceZeroMeasure(), std::make_pair(1, 0)); }},
      {"down: next measure", WXK_DOWN, wxMOD_NONE, [&] { EXPECT_EQ(voiceZeroMeasure(), std::make_pair(1, 1)); }},
      {"up: previous measure", WXK_UP, wxMOD_NONE, [&] { EXPECT_EQ(voiceZeroMeasure(), std::make_pair(1, 0)); }},
      {"right: next event", WXK_RIGHT, wxMOD_NONE, [&] { EXPECT_EQ(voiceZeroMeasure(), std::make_pair(1, 1)); }},
      {"left: previous event", WXK_LEFT, wxMOD_NONE, [&] { EXPECT_EQ(voiceZeroMeasure(), std::make_pair(1, 0)); }},
      {"end", WXK_END, wxMOD_NONE, [&] { EXPECT_EQ(voice(0).first, 3); }},
      {"home", WXK_HOME, wxMOD_NONE, [&] { EXPECT_EQ(voiceZeroMeasure(), std::make_pair(0, 0)); }},
      {"page up at the start stays", WXK_PAGEUP, wxMOD_NONE,
       [&] { EXPECT_EQ(voiceZeroMeasure(), std::make_pair(0, 0)); }},
      {"tab", WXK_TAB, wxMOD_NONE, [&] { EXPECT_EQ(voiceZeroMeasure(), std::make_pair(0, 0)); }},
  };
  // The cases form one walk, each starting where the one before it ended, so their order matters.
  // After page down, for instance, down goes from measure 0 to 1 of system 1 and up comes back.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    simulator.KeyDown(c.key, c.modifiers);
    simulator.KeyUp(c.key, c.modifiers);
    settle(20);
    c.check();
    EXPECT_EQ(takeSent(), std::vector<MidiMsg>{}) << "no shortcut played";
  }
  currentSolution->user->maitre = 64;
  simulator.Char('<');
  settle(20);
  EXPECT_EQ(currentSolution->user->maitre, 54);
  simulator.Char('<', wxMOD_CONTROL);
  settle(20);
  EXPECT_EQ(currentSolution->user->maitre, 64);
  // Other keys still play, and Alt-A stops them rather than open "&Aide".
  simulator.KeyDown('q');
  simulator.KeyUp('q');
  settle(20);
  EXPECT_EQ(takeSent(), (std::vector<MidiMsg>{makeMidiMsg(0x92, 60, 100), makeMidiMsg(0x82, 60, 0)}));
  simulator.KeyDown('a', wxMOD_ALT);
  simulator.KeyUp('a', wxMOD_ALT);
  settle(20);
  const std::vector<MidiMsg> stopped = takeSent();
  // Controller 123 is MIDI's All Notes Off. Sixteen messages fit the sixteen channels; only the
  // first is compared in full.
  ASSERT_EQ(stopped.size(), 16u);
  EXPECT_EQ(stopped[0], makeMidiMsg(0xB0, 123, 0));
}

TEST_F(ScoreWindow, GoingToASystemMovesTheActiveVoicesOnly) {
  open();
  ASSERT_TRUE(score().voiceActive[0] && score().voiceActive[2] && !score().voiceActive[1]);
  // Puts the inactive voice on an entry other than the target 2, so that a wrongly moved voice
  // would show.
  score().voiceOrder[1] = 1;
  command(ID_SCORE_FIRST_SYSTEM + 2);
  EXPECT_EQ(voice(0), std::make_pair(2, 0));
  EXPECT_GE(voice(2).first, 2) << "the other active voice went there too, then on to its own event";
  EXPECT_EQ(score().voiceOrder[1], 1) << "an inactive voice stays";
  // The play-order count is the first entry that does not exist, and the other value is the last
  // id of the range. Both must leave the voices alone.
  for (int beyond : {score().order.count, ID_SCORE_LAST_SYSTEM - ID_SCORE_FIRST_SYSTEM}) {
    command(ID_SCORE_FIRST_SYSTEM + beyond);
    EXPECT_EQ(voice(0), std::make_pair(2, 0)) << beyond;
  }
}

TEST_F(ScoreWindow, ItsShellCommandsAskTheShellAndNothingElse) {
  open();
  // Places voice 0 on entry 1, event 0, which is where the "1 0" in the edit command's expected
  // call comes from.
  command(ID_SCORE_FIRST_SYSTEM + 1);
  const std::string mixer = "showSettingsItem " + std::to_string(static_cast<int>(SettingsShortcut::mixer));
  const std::string colours = "showSettingsItem " + std::to_string(static_cast<int>(SettingsShortcut::colours));
  const struct {
    int id;
    std::string asked;
  } cases[] = {
      {ID_SCORE_MIXER, mixer},
      {ID_SCORE_COLOURS, colours},
      {ID_SCORE_ASSISTANT, "runAssistant 0"},
      {ID_SCORE_EXAMPLES, "runAssistant 1"},
      {ID_SCORE_MAIN_WINDOW, "raiseMainWindow"},
      {wxID_OPEN, "openScore"},
      {ID_SCORE_EDIT_CHORD, "selectPlayedEvent 1 0 -1"},
      {wxID_EXIT, "closeMainWindow"},
  };
  for (const auto& c : cases) {
    // The shell is not handed to the window, so it has to exist while the command runs. A new one
    // for each case keeps the calls apart.
    RecordingShell shell;
    command(c.id);
    EXPECT_EQ(shell.calls, std::vector<std::string>{c.asked}) << c.id;
  }
}

TEST_F(ScoreWindow, PlayChordSoundsVoiceZerosChordForASecond) {
  open();
  loopback->clearSent();
  const auto before = std::chrono::steady_clock::now();
  command(ID_SCORE_PLAY_CHORD);
  // The command returns only after the chord's second has passed, so the notes are already stopped
  // when the messages are read.
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
  std::vector<int> started;
  // The status is in the low byte, then pitch, then velocity: 0x643C90 is a note-on of pitch 60 at
  // velocity 100. Velocity 0 is left out because it means note-off.
  for (MidiMsg msg : sentTo(0))
    if ((msg & 0xF0) == 0x90 && (msg >> 16) > 0) started.push_back((msg >> 8) & 0x7F);
  EXPECT_EQ(started, (std::vector<int>{60, 64}));
  EXPECT_EQ(sounding(), std::vector<std::string>{}) << "stopped after the second";
  EXPECT_FALSE(getScoreEventShort(0, 0)->chord.playing);
}
}  // namespace

namespace {
TEST_F(ScoreWindow, TheCommandSummarySaysWhatPlaysEachVoice) {
  open();
  EXPECT_TRUE(window->viewMenu->FindChildItem(ID_SCORE_COMMAND_SUMMARY));
  EXPECT_TRUE(window->helpMenu->FindChildItem(ID_SCORE_COMMAND_SUMMARY)) << "the same command on both menus";
  user().switchMode = 0;
  wxString text = window->commandSummaryText();
  EXPECT_TRUE(text.StartsWith("\nPour jouer la voie 0, on peut utiliser : ")) << text;
  EXPECT_TRUE(text.Contains("\nPour jouer la voie 2, on peut utiliser : "));
  // Voice 1 has no events, so it is not active and gets no paragraph.
  EXPECT_FALSE(text.Contains("voie 1"));
  EXPECT_TRUE(
      text.Contains("\n\nLes touches < et Ctrl-< permettent de regler le volume MIDI principal par palier de "
                    "10\n\n\nDebut - touche \"Debut\" - "));
  EXPECT_TRUE(text.Contains("\nMesure precedente - fleche vers le haut - "));
  EXPECT_TRUE(text.EndsWith("Click-droit : ecoute de l'evenement\n"));
  user().switchMode = 1;
  text = window->commandSummaryText();
  EXPECT_TRUE(text.StartsWith("\nPour jouer la voie 0, il faut utiliser alternativement : ")) << text;
  EXPECT_TRUE(text.Contains("\nen alternance avec : "));
  struct Case {
    int activeVoices;
    int entries;
    const char* start;
  } cases[] = {
      {0, 4, "Il n'y a pas de notes a jouer."},
      {0, 1, "Il n'y a pas de systeme a jouer."},
      {1, 4, "Pour jouer, utiliser alternativement : "},
  };
  const int entries = score().order.count;
  const int active = score().activeVoiceCount;
  // Switch mode 1 is still set, hence the "alternativement" in the last row. In the second row
  // both counts are too low, and the missing system is reported rather than the missing notes.
  for (const Case& c : cases) {
    score().activeVoiceCount = c.activeVoices;
    score().order.count = c.entries;
    EXPECT_TRUE(window->commandSummaryText().StartsWith(c.start)) << c.start;
  }
  // The counts were overwritten by hand while the window is open, so they are put back before it
  // is closed.
  score().order.count = entries;
  score().activeVoiceCount = active;
}
}  // namespace

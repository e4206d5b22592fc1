// The score window's commands: moving the voices, playing the current
// chord, the master volume, and the way to the main window's settings.

#include <wx/utils.h>

#include <mutex>

#include "engine/engine_locks.h"
#include "engine/midi/channel_messages.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/records/document_kind.h"
#include "engine/score/score_commands.h"
#include "engine/score/score_position.h"
#include "engine/solution.h"
#include "ui/chord_audition.h"
#include "ui/shell_services.h"
#include "windows/score_window.h"
#include "windows/score_window_ids.h"

namespace {
// Pairs a command id with the argument-free function that carries it out; runScoreCommand looks up
// the id and makes the call.
struct ScoreCommand {
  int id;
  void (*run)();
};
// Menu choices, keys and scrollbar steps all end in this table. An id routed to onScoreCommand
// without a row here does nothing, so a new moving command needs both the event table entry and a
// row.
constexpr ScoreCommand kScoreCommands[] = {
    {ID_SCORE_START, scoreGoToStart},
    {ID_SCORE_END, scoreGoToEnd},
    {ID_SCORE_PREVIOUS_EVENT, scorePreviousEvent},
    {ID_SCORE_NEXT_EVENT, scoreNextEvent},
    {ID_SCORE_PREVIOUS_MEASURE, scorePreviousMeasure},
    {ID_SCORE_NEXT_MEASURE, scoreNextMeasure},
    {ID_SCORE_PREVIOUS_SYSTEM, scorePreviousSystem},
    {ID_SCORE_NEXT_SYSTEM, scoreNextSystem},
    {ID_SCORE_RESYNC, resyncScoreVoices},
};

// The voices move on the engine thread too.
void runScoreCommand(int id) {
  for (const ScoreCommand& command : kScoreCommands)
    if (command.id == id) {
      // Taken inside the match, so an unknown id never waits for the engine, and the lock is
      // released as soon as the command returns.
      std::lock_guard lock(engineMutex);
      command.run();
    }
}

// The keys the window takes before the shortcut list; GTK refuses most of
// them as menu accelerators.
struct ScoreKey {
  int code;
  // Compared for equality, not as a bit test: Shift+Left does not match the Left row and goes on
  // to the shortcut list.
  int modifiers;
  int id;
};
// Alt+A is also one of the base frame's built-in shortcuts; being listed here, it is taken first
// and runs onAllNotesOff instead.
constexpr ScoreKey kScoreKeys[] = {
    {WXK_HOME, wxMOD_NONE, ID_SCORE_START},
    {WXK_END, wxMOD_NONE, ID_SCORE_END},
    {WXK_LEFT, wxMOD_NONE, ID_SCORE_PREVIOUS_EVENT},
    {WXK_RIGHT, wxMOD_NONE, ID_SCORE_NEXT_EVENT},
    {WXK_UP, wxMOD_NONE, ID_SCORE_PREVIOUS_MEASURE},
    {WXK_DOWN, wxMOD_NONE, ID_SCORE_NEXT_MEASURE},
    {WXK_PAGEUP, wxMOD_NONE, ID_SCORE_PREVIOUS_SYSTEM},
    {WXK_PAGEDOWN, wxMOD_NONE, ID_SCORE_NEXT_SYSTEM},
    {WXK_TAB, wxMOD_NONE, ID_SCORE_RESYNC},
    {'A', wxMOD_ALT, ID_SCORE_ALL_NOTES_OFF},
};

// "<" is a character: Shift may be needed to type it.
int scoreKeyCommand(const wxKeyEvent& event) {
  // Either report of the character will do, the Unicode key or the key code.
  if (event.GetUnicodeKey() == '<' || event.GetKeyCode() == '<') {
    if (event.GetModifiers() == wxMOD_NONE || event.GetModifiers() == wxMOD_SHIFT) return ID_SCORE_VOLUME_DOWN;
    // A bit test, so Control+Shift+"<" raises the volume too. With Alt alone neither line returns,
    // and the search below finds no row for "<".
    if (event.GetModifiers() & wxMOD_CONTROL) return ID_SCORE_VOLUME_UP;
  }
  for (const ScoreKey& key : kScoreKeys)
    if (event.GetKeyCode() == key.code && event.GetModifiers() == key.modifiers) return key.id;
  // Tells onScoreKeyDown to hand the key to the base class.
  return wxID_NONE;
}

struct SettingsShortcutCommand {
  int id;
  SettingsShortcut item;
};
// Each id here also has its own event table line leading to onSettingsShortcut; the two lists must
// stay in step.
constexpr SettingsShortcutCommand kSettingsShortcuts[] = {
    {ID_SCORE_INTERPRETATION, SettingsShortcut::interpretation},
    {ID_SCORE_VISUALISATION, SettingsShortcut::visualisation},
    {ID_SCORE_MIXER, SettingsShortcut::mixer},
    {ID_SCORE_NOTATION, SettingsShortcut::notation},
    {ID_SCORE_COLOURS, SettingsShortcut::colours},
    {ID_SCORE_PLAY_MODES, SettingsShortcut::playModes},
};
}  // namespace

// Gives menus a key to show for a command. Rows with a modifier are passed over, so ID_SCORE_START
// gives WXK_HOME while ID_SCORE_ALL_NOTES_OFF, which needs Alt, gives 0. The volume commands also
// give 0, since "<" is handled outside the table.
int scoreWindowKey(int id) {
  for (const ScoreKey& key : kScoreKeys)
    if (key.id == id && key.modifiers == wxMOD_NONE) return key.code;
  return 0;
}

// Help and About are left to the main window, the parent, where the menu
// command goes next with the same ids.
// clang-format off
wxBEGIN_EVENT_TABLE(tavuScore, tavuRaccourci)
  EVT_KEY_DOWN(tavuScore::onScoreKeyDown)
  EVT_MENU(wxID_EXIT, tavuScore::onQuit)
  EVT_MENU(wxID_OPEN, tavuScore::onOpenScore)
  EVT_MENU(ID_SCORE_MAIN_WINDOW, tavuScore::onShowMainWindow)
  EVT_MENU(ID_SCORE_EXAMPLES, tavuScore::onExamples)
  EVT_MENU(ID_SCORE_ASSISTANT, tavuScore::onAssistant)
  EVT_MENU(ID_SCORE_NOTATION, tavuScore::onSettingsShortcut)
  EVT_MENU(ID_SCORE_COLOURS, tavuScore::onSettingsShortcut)
  EVT_MENU(ID_SCORE_PLAY_MODES, tavuScore::onSettingsShortcut)
  EVT_MENU(ID_SCORE_INTERPRETATION, tavuScore::onSettingsShortcut)
  EVT_MENU(ID_SCORE_VISUALISATION, tavuScore::onSettingsShortcut)
  EVT_MENU(ID_SCORE_MIXER, tavuScore::onSettingsShortcut)
  EVT_MENU(ID_SCORE_PLAY_CHORD, tavuScore::onPlayChord)
  EVT_MENU(ID_SCORE_EDIT_CHORD, tavuScore::onEditChord)
  EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, tavuScore::onRecentFile)
  EVT_MENU_RANGE(ID_SCORE_FIRST_SYSTEM, ID_SCORE_LAST_SYSTEM, tavuScore::onGoToSystem)
  EVT_MENU_RANGE(ID_SCORE_START, ID_SCORE_NEXT_SYSTEM, tavuScore::onScoreCommand)
  EVT_MENU(ID_SCORE_RESYNC, tavuScore::onScoreCommand)
  EVT_SCROLLWIN_TOP(tavuScore::onScrollCommand)
  EVT_SCROLLWIN_BOTTOM(tavuScore::onScrollCommand)
  EVT_SCROLLWIN_LINEUP(tavuScore::onScrollCommand)
  EVT_SCROLLWIN_LINEDOWN(tavuScore::onScrollCommand)
  EVT_SCROLLWIN_PAGEUP(tavuScore::onScrollCommand)
  EVT_SCROLLWIN_PAGEDOWN(tavuScore::onScrollCommand)
  EVT_MENU(ID_SCORE_VOLUME_DOWN, tavuScore::onVolumeDown)
  EVT_MENU(ID_SCORE_VOLUME_UP, tavuScore::onVolumeUp)
  EVT_MENU(ID_SCORE_ALL_NOTES_OFF, tavuScore::onAllNotesOff)
  EVT_MENU(ID_SCORE_COMMAND_SUMMARY, tavuScore::onCommandSummary)
  EVT_MOTION(tavuScore::onMotion)
  EVT_LEFT_DOWN(tavuScore::onLeftDown)
  EVT_RIGHT_DOWN(tavuScore::onRightDown)
  EVT_LEFT_DCLICK(tavuScore::onLeftDoubleClick)
  EVT_MOUSEWHEEL(tavuScore::onMouseWheel)
  EVT_SCROLLWIN_THUMBTRACK(tavuScore::onScrollThumbTrack)
  EVT_SCROLLWIN_THUMBRELEASE(tavuScore::onScrollThumbRelease)
wxEND_EVENT_TABLE()
    // clang-format on

    void tavuScore::onScoreKeyDown(wxKeyEvent& event) {
  const int id = scoreKeyCommand(event);
  // A key taken by this window never reaches the base class, whose findShortcut drops
  // auto-repeated key-downs. Holding Left therefore repeats the command for each key-down
  // received.
  if (id == wxID_NONE) return onKeyDown(event);
  // Sent as a menu command so that a key and the menu item with the same id run the same handler.
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(this);
  ProcessWindowEvent(command);
}

void tavuScore::onQuit(wxCommandEvent&) { shell().closeMainWindow(); }

void tavuScore::onOpenScore(wxCommandEvent& event) { shell().openScore(event); }

void tavuScore::onRecentFile(wxCommandEvent& event) { shell().openRecentFile(event); }

void tavuScore::onAssistant(wxCommandEvent&) { shell().runAssistant(0); }

void tavuScore::onExamples(wxCommandEvent&) { shell().runAssistant(1); }

void tavuScore::onShowMainWindow(wxCommandEvent&) { shell().raiseMainWindow(); }

void tavuScore::onSettingsShortcut(wxCommandEvent& event) {
  for (const SettingsShortcutCommand& shortcut : kSettingsShortcuts)
    if (shortcut.id == event.GetId()) shell().showSettingsItem(shortcut.item);
}

void tavuScore::onScoreCommand(wxCommandEvent& event) { runScoreCommand(event.GetId()); }

// The scrollbar moves the voices rather than a view: a line step is a measure and a page step a
// system. The event types differ from one another, so at most one command runs per event. Thumb
// dragging has its own handlers.
void tavuScore::onScrollCommand(wxScrollWinEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_SCROLLWIN_TOP) runScoreCommand(ID_SCORE_START);
  if (type == wxEVT_SCROLLWIN_BOTTOM) runScoreCommand(ID_SCORE_END);
  if (type == wxEVT_SCROLLWIN_LINEUP) runScoreCommand(ID_SCORE_PREVIOUS_MEASURE);
  if (type == wxEVT_SCROLLWIN_LINEDOWN) runScoreCommand(ID_SCORE_NEXT_MEASURE);
  if (type == wxEVT_SCROLLWIN_PAGEUP) runScoreCommand(ID_SCORE_PREVIOUS_SYSTEM);
  if (type == wxEVT_SCROLLWIN_PAGEDOWN) runScoreCommand(ID_SCORE_NEXT_SYSTEM);
}

void tavuScore::onGoToSystem(wxCommandEvent& event) {
  // Held from reading the score to the resync, so the engine thread cannot move a voice while the
  // four positions are being rewritten.
  std::lock_guard lock(engineMutex);
  TavuSolution* solution = currentSolution;
  TavuPartition* score = solution ? solution->score.get() : nullptr;
  // The menu ids run parallel to the play order: ID_SCORE_FIRST_SYSTEM + 2 is entry 2, the third
  // one. The check below rejects an id beyond the current score's order.
  const int entry = event.GetId() - ID_SCORE_FIRST_SYSTEM;
  if (!score || entry < 0 || entry >= score->order.count) return;
  for (int voice = 0; voice < 4; ++voice) {
    // Voices whose state is anything but 1 keep their place.
    if (score->voiceActive[voice] != 1) continue;
    score->voiceOrder[voice] = entry;
    score->voiceEvent[voice] = 0;
  }
  // Called once the positions are all set, and with engineMutex already held, as when
  // runScoreCommand calls it.
  resyncScoreVoices();
}

// Moves the master volume by a signed step and stops at 1 on the way down, 127 on the way up. With
// steps of 10, 5 becomes -5 and is stored as 1, and 120 becomes 130 and is stored as 127. The sum
// is bounded in a local variable first, so the shared setting never holds the raw result.
void tavuScore::changeMasterVolume(int step) {
  TavuSolution* solution = currentSolution;
  if (!solution) return;
  LiveInt& volume = solution->user->maitre;
  // Each direction keeps to its own bound only.
  int value = volume + step;
  if (step < 0 && value < 1) value = 1;
  if (step > 0 && value > 127) value = 127;
  volume = value;
  // The message does not carry the new volume, so the value has to be stored before it is sent.
  pushGuiMessage(0, GUI_MASTER_VOLUME, -1, -1);
}

void tavuScore::onVolumeDown(wxCommandEvent&) { changeMasterVolume(-10); }
void tavuScore::onVolumeUp(wxCommandEvent&) { changeMasterVolume(10); }

void tavuScore::onAllNotesOff(wxCommandEvent&) {
  std::lock_guard lock(engineMutex);
  allNotesOff();
}

void tavuScore::onPlayChord(wxCommandEvent&) {
  ScoreEvent* event;
  {
    // The inner block limits the lock to finding the event; auditionChord is called after it is
    // released.
    std::lock_guard lock(engineMutex);
    TavuSolution* solution = currentSolution;
    TavuPartition* score = solution ? solution->score.get() : nullptr;
    // Voice 0 stands for the current position, here and in onEditChord. Without a solution or a
    // score there is no event and nothing sounds.
    event = score ? getScoreEventShort(score->voiceOrder[0], score->voiceEvent[0]) : nullptr;
  }
  if (event) auditionChord(event->chord, 1000);
}

void tavuScore::onEditChord(wxCommandEvent&) {
  TavuSolution* solution = currentSolution;
  if (!solution || !solution->score) return;
  // Passes voice 0's play-order entry and event to the main window, in that order, as in a
  // ScorePlace.
  shell().selectPlayedEvent(solution->score->voiceOrder[0], solution->score->voiceEvent[0], -1);
}

#pragma once
// The main window: its layout, menus, trees and the pump of the engine's
// messages. A new one is empty until the start-up (app/startup) fills it
// and binds its close.

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/confbase.h>
#include <wx/filehistory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/trees/settings_tree.h"
#include "engine/clock_thread.h"
#include "engine/event_thread.h"
#include "engine/records/filled.h"
#include "platform/clock/clock.h"

class HelpBook;
class ItemClipboard;

// Command identifiers of the main window besides the toolkit's own.
enum MainCommand : int {
  ID_OPEN_SOLUTION = 1100,
  ID_IMPORT_MIDI = 1101,
  ID_EXPORT_XML = 1102,
  ID_NEW_SOLUTION = 1103,
  ID_SAVE_SOLUTION = 1104,
  ID_SAVE_SOLUTION_AS = 1105,
  ID_OPEN_SCORE = 1106,
  ID_OPEN_USER = 1107,
  ID_OPEN_HARDWARE = 1108,
  ID_OPEN_TRANSLATOR = 1109,
  ID_SAVE_ALL_TABS = 1110,
  // Not the toolkit's own "new" id, whose stock Ctrl+N would be shown on
  // the item while the key adds a child in the tree.
  ID_NEW_DOCUMENT = 1111,
  ID_VIEW_SCORE = 1112,
  ID_VIEW_KEYBOARD = 1113,
  ID_VIEW_MOUSE = 1114,
  ID_VIEW_VST = 1115,
  ID_NOTEBOOK = 1116,
  ID_HARDWARE_TREE = 1117,
  ID_USER_TREE = 1118,
  ID_TRANSLATOR_TREE = 1119,
  ID_SCORE_TREE = 1120,
  ID_ADD_CHILD = 1121,
  ID_ADD_SIBLING = 1122,
  ID_PASTE_ITEM = 1123,
  ID_TOOLBAR = 1124,
  ID_NOTE_DEGREE_UP = 1126,
  ID_NOTE_DEGREE_DOWN = 1127,
  ID_NOTE_SEMITONE_UP = 1128,
  ID_NOTE_SEMITONE_DOWN = 1129,
  ID_TRANSPOSE_UP = 1130,
  ID_TRANSPOSE_DOWN = 1131,
  ID_TREE_MINIMAL = 1140,
  ID_ALL_TREES_MINIMAL = 1141,
  ID_TREE_MAXIMAL = 1142,
  ID_COLLECT_LOGS = 1143,
  ID_TEST_SOUND = 1144,
  ID_ALL_NOTES_OFF = 1145,
  ID_RECORD_AUDIO = 1146,
  ID_PLAY_ITEM = 1147,
  ID_RESTART_HARDWARE = 1148,
  ID_ASSISTANT = 1150,
  ID_EXAMPLES = 1151,
  ID_WEB_HOME = 1154,
  ID_WEB_FORUM = 1155,
  ID_WEB_FAQ = 1156,
  ID_CHECK_UPDATE = 1157,
  ID_DETECT_UPDATES = 1158,
  // The score a tuning asked for; on no menu.
  ID_LOAD_ASKED_SCORE = 1159,
};

// Posted to the main window when the window ring has work.
wxDECLARE_EVENT(engineNotifyEvent, wxCommandEvent);
// Any thread: the engine's wake-up of the pump.
void wakeMainFrame();

class tavuDurmelin : public wxFrame {
 public:
  explicit tavuDurmelin(const wxString& title);
  ~tavuDurmelin() override;

  // The menus, the status bar and the tool bar.
  void buildCommands();
  // The splitters, the settings page and the help area.
  void layOut();
  // The four document trees, in the notebook's tabs.
  void createTrees();
  // What the status bar shows now (the pump's tick refreshes it).
  int shownTranspositionSum = 0;
  int shownMasterVolume = 0;
  int shownTempo = 0;
  int shownNoteNaming = -1;
  // The note naming and programme numbering the tree labels were last made
  // with; -1 before any.
  int labelledNoteNaming = -1;
  int labelledProgrammeNumbering = -1;
  // Every place that names notes follows a change of the user's naming.
  void followNoteNames();
  std::array<int, 16> shownChannelVolumes = filled<16>(64);
  // The pump: traffic handed to the monitor since its last full redraw,
  // and the ticks left for each activity mark.
  bool monitorDirty = true;
  int triggerMarkCount = 0;
  int trafficMarkCount = 0;
  bool activityMarkBlank = false;
  platform::TimeMs lastDeviceCheck = platform::nowMs();
  void onEngineEvent(wxCommandEvent& event);
  void drainEngineMessages();
  // The activity mark's bookkeeping of one message; a tick refreshes the
  // status bar.
  void countActivity(int code);
  // Asks about the plug-ins a start left closed, called by a tick of the
  // pump; the start-up sets it, and until then the files wait.
  std::function<void(const std::vector<std::string>&)> pluginQuestion;
  void onViewWindow(wxCommandEvent& event);
  void onToggleLogs(wxCommandEvent& event);
  void onPlayItem(wxCommandEvent& event);
  void onTestSound(wxCommandEvent& event);
  void onRecordAudio(wxCommandEvent& event);
  void onRestartHardware(wxCommandEvent& event);
  void onTransposeUp(wxCommandEvent& event);
  void onTransposeDown(wxCommandEvent& event);
  void onAllNotesOff(wxCommandEvent& event);
  void transposePlay(int step);

  // The help book's viewer; the close lets it go with its window. Made
  // with its deleter by the start-up, so that the window need not know the
  // book.
  std::unique_ptr<HelpBook, void (*)(HelpBook*)> helpController{nullptr, nullptr};

  // The item shown last, for the edit commands.
  wxTreeItemId selectedItem, selectedParent, selectedGrandparent, selectedGreatGrandparent;
  tavuTree* selectedTree = nullptr;
  int selectedKind = -1;
  int selectedExtra = -1;
  void* selectedRecord = nullptr;
  std::intptr_t selectedIndex = 0;
  int selectedPosition = -1;

  std::unique_ptr<wxFileHistory> fileHistory;
  // What the Edit menu copied or cut; made with its deleter by the
  // start-up, so that the window need not know it.
  std::unique_ptr<ItemClipboard, void (*)(ItemClipboard*)> itemClipboard{nullptr, nullptr};

  // What the first save of an imported score, which has no file yet,
  // offers: the MIDI file's name in the user's documents folder.
  wxString importedScoreName;

  wxNotebook* notebook = nullptr;  // page index = documentKind
  std::unique_ptr<wxConfigBase> configStore;
  wxButton* okButton = nullptr;
  wxButton* cancelButton = nullptr;
  wxToolBar* toolBar = nullptr;
  wxMenu* viewMenu = nullptr;
  wxMenu* fileMenu = nullptr;
  wxMenu* openMenu = nullptr;
  wxMenu* toolsMenu = nullptr;
  wxMenu* editMenu = nullptr;
  wxMenu* helpMenu = nullptr;
  wxMenu* noteMenu = nullptr;
  wxString solutionFileName;
  std::vector<wxBitmap> toolBitmaps;
  std::unique_ptr<tavuThread> eventProcessorThread;
  std::unique_ptr<tavuTimer> clockTimer;  // published as clockThread while it runs
  int currentTab = 0;
  wxSplitterWindow* mainSplitter = nullptr;
  wxSplitterWindow* rightSplitter = nullptr;
  wxString programFolder;
  // True while the start-up loads the documents, when the last run ended
  // with the score window closed.
  bool scoreWindowClosedAtStart = false;

 private:
  void buildMenus();
  void buildToolBar();

  wxDECLARE_EVENT_TABLE();
};

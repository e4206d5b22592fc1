// The program's start-up, which fills a new main window: folders,
// configuration, language, the engine's threads, the empty solution, the
// layout and the last documents.
#include "app/startup/startup_sequence.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/splash.h>
#include <wx/thread.h>
#include <wx/translation.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <cstdlib>

#include "app/assistant/assistant.h"
#include "app/edit/edit_commands.h"
#include "app/edit/edit_menu_state.h"
#include "app/edit/item_clipboard.h"
#include "app/edit/tree_selection.h"
#include "app/files/document_loading.h"
#include "app/files/document_saving.h"
#include "app/files/file_commands.h"
#include "app/help/help_book.h"
#include "app/help/help_commands.h"
#include "app/help/update_check.h"
#include "app/shell/main_frame.h"
#include "app/shell/performance_windows.h"
#include "app/shell/tab_titles.h"
#include "app/shell/window_globals.h"
#include "app/shell/window_titles.h"
#include "app/startup/main_window_shell.h"
#include "app/startup/plugin_question.h"
#include "app/startup/run_marker.h"
#include "app/startup/shutdown.h"
#include "app/startup/startup_checks.h"
#include "app/trees/document_trees.h"
#include "app/trees/programme_chooser.h"
#include "documents/atomic_save.h"
#include "documents/preset_lists_xml.h"
#include "documents/user_data_folder.h"
#include "engine/audio/plugin_trust.h"
#include "engine/engine_locks.h"
#include "engine/hardware_startup.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/midi/midi_input.h"
#include "engine/neighbours.h"
#include "engine/solution.h"
#include "panel/settings_panel.h"
#include "platform/clock/clock.h"
#include "ui/config_store.h"
#include "ui/first_show.h"
#include "ui/languages.h"
#include "ui/pictures.h"
#include "ui/screen_clamps.h"
#include "ui/stored_sash.h"
#include "ui/translate.h"
#include "ui/window_place.h"
#include "windows/control_surface.h"
#include "windows/monitor.h"
#include "windows/score_window.h"

namespace {
constexpr const char* kDefaultUserDocument = "default.tvu";

// The score tree follows every layout. A layout off the GUI thread leaves
// the tree to the GUI thread, which reads the score under its locks.
void syncScoreTreeOnGuiThread() {
  if (wxThread::IsMain()) {
    if (tavuTreeScore* tree = scoreTreeCtrl) tree->syncScoreTree();
    return;
  }
  wxTheApp->CallAfter([] {
    lockEngineMutex();
    lockScoreMutex();
    if (tavuTreeScore* tree = scoreTreeCtrl) tree->syncScoreTree();
    unlockScoreMutex();
    unlockEngineMutex();
  });
}

// The toolkit's own answer is the classic "~/.Sorvalinte" whatever the
// layout.
wxString userDataDirectory() {
  wxString base;
  if (!wxGetEnv("XDG_DATA_HOME", &base) || base.empty()) base = wxFileName::GetHomeDir() + "/.local/share";
  return wxFileName(base, wxTheApp->GetAppName()).GetFullPath();
}

// The configuration's audio defaults, for a hardware document that leaves
// them to it. GUI thread, inside the engine lock.
void readConfiguredAudioDriver(int& driver, int& delay) {
  if (tavuDurmelin* frame = mainFrame; frame && frame->configStore)
    readAudioDriverSettings(*frame->configStore, driver, delay);
}

// True when this start installed the user document, which stores no
// choice of the user's yet: its note names follow the language the program
// speaks.
bool makeFolders(tavuDurmelin& frame) {
  frame.programFolder = programFolder();
  const wxString folder = userDataDirectory();
  // Unlike the system this comes from, a new Linux account may lack the
  // parent folders too.
  if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL))
    wxLogError("Error creating user directory %s", folder);
  setUserDataFolder(folder.utf8_string());
  const bool userDocumentInstalled = !wxFileExists(wxFileName(folder, kDefaultUserDocument).GetFullPath());
  fillUserDataFolder(folder.utf8_string(), frame.programFolder.utf8_string());
  removeLeftTemporariesIn(folder.utf8_string());
  return userDocumentInstalled;
}

// Until it closes itself.
wxWeakRef<wxSplashScreen> showSplash() {
  wxImage picture;
  {
    wxLogNull quiet;  // no picture, no splash
    if (!picture.LoadFile(wxFileName(userDataFolder(), "splash.jpg").GetFullPath(), wxBITMAP_TYPE_JPEG)) return nullptr;
  }
  wxWeakRef<wxSplashScreen> splash =
      new wxSplashScreen(wxBitmap(picture), wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, 1500, nullptr, wxID_ANY,
                         wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER | wxSTAY_ON_TOP);
  wxYield();
  return splash;
}

void startClockThread(tavuDurmelin& frame) {
  frame.clockTimer = std::make_unique<tavuTimer>();
  clockThread = frame.clockTimer.get();
  if (!frame.clockTimer->run()) {
    wxLogError("Can't create thread for MIDI clock");
    clockThread = nullptr;
    frame.clockTimer.reset();
  }
}

void detectUpdates(tavuDurmelin& frame, const wxWeakRef<wxSplashScreen>& splash) {
  const bool detect = frame.configStore->ReadBool("info/detectversion", true);
  frame.GetMenuBar()->Check(ID_DETECT_UPDATES, detect);
  if (!detect || !isUpdateCheckDue(*frame.configStore, todayDayNumber()) || askForUpdate() != UpdateAnswer::newer)
    return;
  if (splash) splash->Close(true);
  if (wxMessageBox(tr("Une mise a jour est disponible sur Internet"), tr("Nouvelle version"),
                   wxOK | wxCANCEL | wxICON_INFORMATION, &frame) == wxOK)
    checkForUpdateInteractive(&frame);
}

void placeWindow(tavuDurmelin& frame) {
  wxConfigBase& config = *frame.configStore;
  int x = config.ReadLong("view/xmain", 10);
  int y = config.ReadLong("view/ymain", 10);
  int width = config.ReadLong("view/wmain", 900);
  int height = config.ReadLong("view/hmain", 650);
  if (config.Exists("view/hmain"))
    clampPointToScreen(x, y, 10);
  else
    clampRectToScreen(x, y, width, height, 10);
  // A first start shows the score window beside this one, not over it.
  if (!config.Exists("view/wmain")) width = widthLeavingASide(wxRect(x, y, width, height), 10, wxGetDisplaySize());
  frame.SetPosition(wxPoint(x, y));
  frame.SetSize(wxSize(width, height));
  followPlace(frame);
  // Over the place it takes again when it is no longer maximised.
  if (config.ReadBool("view/maxmain", false)) frame.Maximize();
  holdStoredSash(*frame.mainSplitter, config.ReadLong("view/vsashmain", 400), frame.GetSize());
  holdStoredSash(*frame.rightSplitter, config.ReadLong("view/hsashmain", frame.GetSize().y * 9 / 10), frame.GetSize());
  // Its last size before it shows.
  sizeForFirstShow(frame);
}

void placeControlSurface(wxConfigBase& config) {
  createMouseWindow();
  const bool shown = config.ReadBool("view/mouse", false);
  wxRect rect;
  if (readWindowRect(config, "mouse", rect)) controlSurfaceWindow->SetSize(rect);
  showMouseSurface(shown);
}

void placeScoreWindow(tavuDurmelin& frame) {
  createScoreWindow();
  wxRect rect;
  // A place that hides most of the main window is not taken again.
  if (!readWindowRect(*frame.configStore, "score", rect) || coversMostOf(frame.GetRect(), rect))
    rect = placeBeside(frame.GetRect(), wxSize(700, 500), 10);
  clampPointToScreen(rect.x, rect.y, 10);
  scoreWindow->SetSize(rect);
  // A window the user closed stays closed when the start loads a score.
  frame.scoreWindowClosedAtStart = !frame.configStore->ReadBool("view/score", true);
}

void placeMonitor(tavuDurmelin& frame) {
  createMonitorWindow();
  wxConfigBase& config = *frame.configStore;
  const bool shown = config.ReadBool("view/keyboard", false);
  long y;
  const bool stored = config.Read("view/ykeyboard", &y, -1);
  wxRect place(wxPoint(config.ReadLong("view/xkeyboard", -1), y), monitorWindow->GetSize());
  // Over the main window it hides that window, or stays behind it when both
  // show at the start: neither its first place nor a stored one that hides
  // most of that window is taken.
  if (!stored || coversMostOf(frame.GetRect(), place))
    place.SetPosition(placeApart(frame.GetRect(), place.GetSize(), 10));
  monitorWindow->Move(place.GetPosition());
  showMonitorWindow(shown);
}

void nameNotesAfterLanguage(tavuDurmelin& frame) {
  if (currentSolution->fileuser != wxFileName(userDataFolder(), kDefaultUserDocument).GetFullPath().utf8_string())
    return;
  lockEngineMutex();
  currentSolution->user->nomnote = noteNamingOfLanguage(getAppLanguage());
  unlockEngineMutex();
  // Stored now, the choice no longer follows a later change of language.
  saveUserDocument(frame);
}

void loadLastDocuments(tavuDurmelin& frame, bool userDocumentInstalled) {
  wxConfigBase& config = *frame.configStore;
  currentSolution->modified = 0;
  frame.solutionFileName = config.Read("fic/solution", wxEmptyString);
  struct Document {
    const char* key;
    std::string TavuSolution::*name;
    const char* defaultFile;  // null: an empty name stays empty
  };
  const Document documents[] = {{"fic/hardware", &TavuSolution::filehardware, "default.tvm"},
                                {"fic/user", &TavuSolution::fileuser, kDefaultUserDocument},
                                {"fic/mapper", &TavuSolution::filemapper, "default.tvt"},
                                {"fic/score", &TavuSolution::filescore, nullptr}};
  std::string names[4];
  for (int i = 0; i < 4; ++i) {
    const Document& document = documents[i];
    std::string& name = names[i];
    name = (*currentSolution).*document.name;
    wxString stored;
    if (config.Read(document.key, &stored) && stored.utf8_string() != name) {
      name = stored.utf8_string();
      currentSolution->modified = 1;
    }
    if (name.empty() && document.defaultFile)
      name = wxFileName(userDataFolder(), document.defaultFile).GetFullPath().utf8_string();
  }
  for (int i = 0; i < 4; ++i) (*currentSolution).*documents[i].name = names[i];
  const bool hardwareOk = loadHardwareDocument(frame);
  if (loadUserDocument(frame) && userDocumentInstalled) nameNotesAfterLanguage(frame);
  loadTranslatorDocument(frame, true);
  loadScoreDocument(frame, true, hardwareOk);
  // A score worth showing comes forward once the pump runs.
  if (hardwareOk && !frame.scoreWindowClosedAtStart && currentSolution->score->systems.count() > 1)
    pushGuiMessage(0, GUI_SHOW_SCORE, -1, -1);
  frame.scoreWindowClosedAtStart = false;
}

void startEventProcessor(tavuDurmelin& frame) {
  frame.eventProcessorThread = std::make_unique<tavuThread>();
  if (!frame.eventProcessorThread->run()) {
    wxLogError("Can't create thread for MIDI event processor");
    frame.eventProcessorThread.reset();
  }
}
}  // namespace

void startUp(tavuDurmelin& frame) {
  bindClose(frame);
  currentSolution = nullptr;
  const bool userDocumentInstalled = makeFolders(frame);
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(drawFrameIcon()));
  frame.SetIcon(icon);
  wxString configurationSetAside;
  frame.configStore = createConfigStore(configurationSetAside);
  wxConfigBase& config = *frame.configStore;
  runStartupChecks(config, userDataFolder());
  // A plug-in may have brought the last run down: this start leaves it
  // closed, so that the user can always get back in; all of them when the
  // mark does not say which.
  const LastRun lastRun = markRunStart(userDataFolder());
  if (!lastRun.endedCleanly && !lastRun.callsKnown) skipVstPluginsAtNextStart();
  const wxWeakRef<wxSplashScreen> splash = showSplash();
  chooseLanguage(config, 0);
  if (!configurationSetAside.empty()) reportSetAsideConfiguration(configurationSetAside);
  frame.helpController = {new HelpBook(&frame), [](HelpBook* book) { delete book; }};
  frame.helpController->open(languageFolder(frame.programFolder, getAppLanguage()));
  frame.itemClipboard = {new ItemClipboard, [](ItemClipboard* clipboard) { delete clipboard; }};
  mainFrame = &frame;
  installShell(&mainWindowShell());
  std::srand(platform::nowMs());
  frame.buildCommands();
  bindFileCommands(frame);
  bindEditCommands(frame);
  bindHelpCommands(frame);
  bindAssistantCommands(frame);
  frame.pluginQuestion = [&frame](const std::vector<std::string>& files) { askToAllowPlugins(frame, files); };

  watchTreeRemovals();
  Neighbours services = neighbours();
  services.shell.readAudioDriverSettings = readConfiguredAudioDriver;
  services.shell.syncScoreTree = syncScoreTreeOnGuiThread;
  services.shell.wakeFrame = wakeMainFrame;
  services.shell.rebuildProgrammeTree = [] {
    if (tavuDialogProg* chooser = programmeDialog) chooser->rebuildProgrammeTree();
  };
  addControlSurfaceServices(services.windows);
  addVstWindowServices(services.windows);
  installNeighbours(services);
  initMidiEngine();
  startClockThread(frame);
  cloneSolution(loadBuiltInPresetLists());
  frame.layOut();
  tempoMsPerBeat = 750;
  frame.createTrees();
  keepTabsWhole(*frame.mainSplitter, *frame.notebook);
  // The passing small sizes a window manager gives squeezed the tool bar,
  // the notebook and the status bar below what they need to draw.
  const int sash = frame.mainSplitter->GetSashSize();
  frame.SetMinClientSize(wxSize(2 * frame.mainSplitter->GetMinimumPaneSize() + sash,
                                2 * frame.rightSplitter->GetMinimumPaneSize() + sash));
  detectUpdates(frame, splash);
  // What the start-up wrote survives a crash from here on.
  config.Flush();
  placeWindow(frame);
  createVstWindows();
  showVstWindows(config.ReadBool("view/vst", true));
  placeControlSurface(config);
  placeScoreWindow(frame);
  requireAllowedPlugins(readAllowedPlugins(config));
  keepPluginsClosed(frame, lastRun.pluginsInCall);
  loadLastDocuments(frame, userDocumentInstalled);
  placeMonitor(frame);

  frame.GetMenuBar()->Check(ID_COLLECT_LOGS, false);
  // The engine's threads read the flag: written only when it changes.
  if (wxLog::GetVerbose()) wxLog::SetVerbose(false);
  const long page = config.ReadLong("view/pad", 1);
  if (page >= 0 && static_cast<size_t>(page) < frame.notebook->GetPageCount()) frame.notebook->ChangeSelection(page);
  // Whichever tab was in front while the documents loaded, the page is the
  // chosen tab's item.
  showFrontTab(frame);
  frame.fileHistory = std::make_unique<wxFileHistory>(9, wxID_FILE1);
  frame.fileHistory->UseMenu(frame.fileMenu);
  frame.fileHistory->UseMenu(scoreWindow->fileMenu);
  frame.fileHistory->Load(config);
  loadBeginnerListXml(wxFileName(userDataFolder(), tr("debutant.xml")).GetFullPath().utf8_string());
  startEventProcessor(frame);
  updateEditMenu(frame);
  const bool intro = config.ReadBool("view/intro", true);
  if (intro || config.ReadBool("view/beginner", true)) {
    runAssistant(frame, intro ? 0 : 1);
    // The main window shows itself after this: the score it left comes
    // forward once the pump runs.
    pushGuiMessage(0, GUI_SHOW_SCORE, -1, -1);
  }
}

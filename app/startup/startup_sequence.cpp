// The program's start-up, as the main window's construction runs it:
// folders, configuration, language, the engine's threads, the empty
// solution, the layout and the last documents.
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/splash.h>
#include <wx/thread.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <cstdlib>

#include "app/edit/edit_commands.h"
#include "app/edit/item_clipboard.h"
#include "app/edit/tree_selection.h"
#include "app/files/file_commands.h"
#include "app/help/help_book.h"
#include "app/help/help_commands.h"
#include "app/help/update_check.h"
#include "app/shell/main_frame.h"
#include "app/shell/main_window_shell.h"
#include "app/shell/performance_windows.h"
#include "app/shell/tab_titles.h"
#include "app/shell/window_globals.h"
#include "app/shell/window_titles.h"
#include "app/startup/run_marker.h"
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
}  // namespace

void tavuDurmelin::startUp() {
  currentSolution = nullptr;
  makeFolders();
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(drawFrameIcon()));
  SetIcon(icon);
  wxString configurationSetAside;
  configStore = createConfigStore(configurationSetAside);
  runStartupChecks(*configStore, userDataFolder());
  // A plug-in may have brought the last run down: this start leaves it
  // closed, so that the user can always get back in; all of them when the
  // mark does not say which.
  const LastRun lastRun = markRunStart(userDataFolder());
  if (!lastRun.endedCleanly && !lastRun.callsKnown) skipVstPluginsAtNextStart();
  showSplash();
  chooseLanguage(*configStore, 0);
  if (!configurationSetAside.empty()) reportSetAsideConfiguration(configurationSetAside);
  helpController = {new HelpBook(this), [](HelpBook* book) { delete book; }};
  helpController->open(languageFolder(programFolder, getAppLanguage()));
  itemClipboard = {new ItemClipboard, [](ItemClipboard* clipboard) { delete clipboard; }};
  mainFrame = this;
  installShell(&mainWindowShell());
  std::srand(platform::nowMs());
  buildCommands();
  bindFileCommands(*this);
  bindEditCommands(*this);
  bindHelpCommands(*this);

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
  startClockThread();
  cloneSolution(loadBuiltInPresetLists());
  layOut();
  tempoMsPerBeat = 750;
  createTrees();
  keepTabsWhole(*mainSplitter, *notebook);
  // The passing small sizes a window manager gives squeezed the tool bar,
  // the notebook and the status bar below what they need to draw.
  const int sash = mainSplitter->GetSashSize();
  SetMinClientSize(
      wxSize(2 * mainSplitter->GetMinimumPaneSize() + sash, 2 * rightSplitter->GetMinimumPaneSize() + sash));
  detectUpdates();
  // What the start-up wrote survives a crash from here on.
  configStore->Flush();
  placeWindow();
  createVstWindows();
  showVstWindows(configStore->ReadBool("view/vst", true));
  placeControlSurface();
  placeScoreWindow();
  requireAllowedPlugins(readAllowedPlugins(*configStore));
  keepPluginsClosed(lastRun.pluginsInCall);
  loadLastDocuments();
  placeMonitor();

  GetMenuBar()->Check(ID_COLLECT_LOGS, false);
  // The engine's threads read the flag: written only when it changes.
  if (wxLog::GetVerbose()) wxLog::SetVerbose(false);
  const long page = configStore->ReadLong("view/pad", 1);
  if (page >= 0 && static_cast<size_t>(page) < notebook->GetPageCount()) notebook->ChangeSelection(page);
  // Whichever tab was in front while the documents loaded, the page is the
  // chosen tab's item.
  showFrontTab();
  fileHistory = std::make_unique<wxFileHistory>(9, wxID_FILE1);
  fileHistory->UseMenu(fileMenu);
  fileHistory->UseMenu(scoreWindow->fileMenu);
  fileHistory->Load(*configStore);
  loadBeginnerListXml(wxFileName(userDataFolder(), tr("debutant.xml")).GetFullPath().utf8_string());
  startEventProcessor();
  updateEditMenu();
  const bool intro = configStore->ReadBool("view/intro", true);
  if (intro || configStore->ReadBool("view/beginner", true)) {
    runAssistant(intro ? 0 : 1);
    // The main window shows itself after this: the score it left comes
    // forward once the pump runs.
    pushGuiMessage(0, GUI_SHOW_SCORE, -1, -1);
  }
}

void tavuDurmelin::makeFolders() {
  programFolder = ::programFolder();
  const wxString folder = userDataDirectory();
  // Unlike the system this comes from, a new Linux account may lack the
  // parent folders too.
  if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL))
    wxLogError("Error creating user directory %s", folder);
  setUserDataFolder(folder.utf8_string());
  userDocumentInstalled = !wxFileExists(wxFileName(folder, kDefaultUserDocument).GetFullPath());
  fillUserDataFolder(folder.utf8_string(), programFolder.utf8_string());
  removeLeftTemporariesIn(folder.utf8_string());
}

void tavuDurmelin::showSplash() {
  wxImage picture;
  {
    wxLogNull quiet;  // no picture, no splash
    if (!picture.LoadFile(wxFileName(userDataFolder(), "splash.jpg").GetFullPath(), wxBITMAP_TYPE_JPEG)) return;
  }
  splash = new wxSplashScreen(wxBitmap(picture), wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, 1500, nullptr, wxID_ANY,
                              wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER | wxSTAY_ON_TOP);
  wxYield();
}

void tavuDurmelin::startClockThread() {
  clockTimer = std::make_unique<tavuTimer>();
  clockThread = clockTimer.get();
  if (!clockTimer->run()) {
    wxLogError("Can't create thread for MIDI clock");
    clockThread = nullptr;
    clockTimer.reset();
  }
}

void tavuDurmelin::detectUpdates() {
  const bool detect = configStore->ReadBool("info/detectversion", true);
  GetMenuBar()->Check(ID_DETECT_UPDATES, detect);
  if (!detect || !isUpdateCheckDue(*configStore, todayDayNumber()) || askForUpdate() != UpdateAnswer::newer) return;
  if (splash) splash->Close(true);
  if (wxMessageBox(tr("Une mise a jour est disponible sur Internet"), tr("Nouvelle version"),
                   wxOK | wxCANCEL | wxICON_INFORMATION, this) == wxOK)
    checkForUpdateInteractive(this);
}

void tavuDurmelin::placeWindow() {
  int x = configStore->ReadLong("view/xmain", 10);
  int y = configStore->ReadLong("view/ymain", 10);
  int width = configStore->ReadLong("view/wmain", 900);
  int height = configStore->ReadLong("view/hmain", 650);
  if (configStore->Exists("view/hmain"))
    clampPointToScreen(x, y, 10);
  else
    clampRectToScreen(x, y, width, height, 10);
  // A first start shows the score window beside this one, not over it.
  if (!configStore->Exists("view/wmain"))
    width = widthLeavingASide(wxRect(x, y, width, height), 10, wxGetDisplaySize());
  SetPosition(wxPoint(x, y));
  SetSize(wxSize(width, height));
  holdStoredSash(*mainSplitter, configStore->ReadLong("view/vsashmain", 400), GetSize());
  holdStoredSash(*rightSplitter, configStore->ReadLong("view/hsashmain", GetSize().y * 9 / 10), GetSize());
  // Its last size before it shows.
  sizeForFirstShow(*this);
}

void tavuDurmelin::placeControlSurface() {
  createMouseWindow();
  const bool shown = configStore->ReadBool("view/mouse", false);
  wxRect rect;
  if (readWindowRect(*configStore, "mouse", rect)) controlSurfaceWindow->SetSize(rect);
  showMouseSurface(shown);
}

void tavuDurmelin::placeScoreWindow() {
  createScoreWindow();
  wxRect rect;
  // A place that hides most of the main window is not taken again.
  if (!readWindowRect(*configStore, "score", rect) || coversMostOf(GetRect(), rect))
    rect = placeBeside(GetRect(), wxSize(700, 500), 10);
  clampPointToScreen(rect.x, rect.y, 10);
  scoreWindow->SetSize(rect);
  // A window the user closed stays closed when the start loads a score.
  scoreWindowClosedAtStart = !configStore->ReadBool("view/score", true);
}

void tavuDurmelin::placeMonitor() {
  createMonitorWindow();
  const bool shown = configStore->ReadBool("view/keyboard", false);
  const long x = configStore->ReadLong("view/xkeyboard", -1);
  long y;
  if (configStore->Read("view/ykeyboard", &y, -1)) monitorWindow->Move(x, y);
  showMonitorWindow(shown);
}

void tavuDurmelin::loadLastDocuments() {
  currentSolution->modified = 0;
  solutionFileName = configStore->Read("fic/solution", wxEmptyString);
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
    if (configStore->Read(document.key, &stored) && stored.utf8_string() != name) {
      name = stored.utf8_string();
      currentSolution->modified = 1;
    }
    if (name.empty() && document.defaultFile)
      name = wxFileName(userDataFolder(), document.defaultFile).GetFullPath().utf8_string();
  }
  for (int i = 0; i < 4; ++i) (*currentSolution).*documents[i].name = names[i];
  const bool hardwareOk = loadHardwareDocument();
  if (loadUserDocument()) nameNotesAfterLanguage();
  loadTranslatorDocument(true);
  loadScoreDocument(true, hardwareOk);
  // A score worth showing comes forward once the pump runs.
  if (hardwareOk && !scoreWindowClosedAtStart && currentSolution->score->systems.count() > 1)
    pushGuiMessage(0, GUI_SHOW_SCORE, -1, -1);
  scoreWindowClosedAtStart = false;
}

void tavuDurmelin::nameNotesAfterLanguage() {
  if (!userDocumentInstalled) return;
  userDocumentInstalled = false;
  if (currentSolution->fileuser != wxFileName(userDataFolder(), kDefaultUserDocument).GetFullPath().utf8_string())
    return;
  lockEngineMutex();
  currentSolution->user->nomnote = noteNamingOfLanguage(getAppLanguage());
  unlockEngineMutex();
  // Stored now, the choice no longer follows a later change of language.
  saveUserDocument();
}

void tavuDurmelin::startEventProcessor() {
  eventProcessorThread = std::make_unique<tavuThread>();
  if (!eventProcessorThread->run()) {
    wxLogError("Can't create thread for MIDI event processor");
    eventProcessorThread.reset();
  }
}

#include "app/shell/main_frame.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/splash.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>

#include "app/help/help_book.h"
#include "app/help/update_check.h"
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

tavuDurmelin::tavuDurmelin(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxPoint(50, 50), wxSize(950, 750), wxDEFAULT_FRAME_STYLE, "frame") {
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
  helpController = std::make_unique<HelpBook>(this);
  helpController->open(languageFolder(programFolder, getAppLanguage()));
  mainFrame = this;
  installShell(&mainWindowShell());
  std::srand(platform::nowMs());
  buildCommands();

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

tavuDurmelin::~tavuDurmelin() {
  // A window that goes without its close (a test's teardown) leaves no
  // pointer behind.
  if (mainFrame == this) {
    mainFrame = nullptr;
    installShell(nullptr);
  }
  settingsPanel = nullptr;
  helpTextCtrl = nullptr;
  scoreTreeCtrl = nullptr;
  translatorTreeCtrl = nullptr;
  userTreeCtrl = nullptr;
  hardwareTreeCtrl = nullptr;
  programmeDialog = nullptr;
  // Its child windows go with it.
  forgetPerformanceWindows();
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

void tavuDurmelin::layOut() {
  mainSplitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D, "splitter");
  notebook = new wxNotebook(mainSplitter, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0, "notebook");
  rightSplitter = new wxSplitterWindow(mainSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D, "splitter");
  auto* panel = new tavuPanel(rightSplitter, wxID_ANY);
  settingsPanel = panel;
  auto* helpArea =
      new wxPanel(rightSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  rightSplitter->SplitHorizontally(panel, helpArea);
  mainSplitter->SplitVertically(notebook, rightSplitter);
  rightSplitter->SetMinimumPaneSize(50);
  mainSplitter->SetMinimumPaneSize(50);

  auto* help = new wxTextCtrl(helpArea, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "text");
  help->SetBackgroundColour(*wxLIGHT_GREY);
  helpTextCtrl = help;
  okButton =
      new wxButton(helpArea, wxID_OK, tr("OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  cancelButton = new wxButton(helpArea, wxID_CANCEL, tr("Annuler"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
  okButton->SetDefault();
  okButton->Disable();
  cancelButton->Disable();
  okButton->Bind(wxEVT_BUTTON, [panel](wxCommandEvent&) { panel->savePageLocked(); });
  cancelButton->Bind(wxEVT_BUTTON, [panel](wxCommandEvent&) { panel->reloadPage(); });
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->Add(okButton, 0, wxEXPAND | wxALL, 5);
  buttons->Add(cancelButton, 0, wxEXPAND | wxALL, 5);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(buttons, 0, wxEXPAND | wxALL, 0);
  row->Add(help, 4, wxEXPAND | wxALL, 0);
  helpArea->SetSizer(row);
  // The help area never clips its buttons, and the room a larger window
  // gives goes to the settings page.
  rightSplitter->SetMinimumPaneSize(std::max(50, row->GetMinSize().y));
  rightSplitter->SetSashGravity(1.0);
}

void tavuDurmelin::createTrees() {
  scoreTreeCtrl = new tavuTreeScore(notebook, ID_SCORE_TREE);
  translatorTreeCtrl = new tavuTreeMapper(notebook, ID_TRANSLATOR_TREE);
  userTreeCtrl = new tavuTreeUser(notebook, ID_USER_TREE);
  hardwareTreeCtrl = new tavuTreeHardware(notebook, ID_HARDWARE_TREE);
  programmeDialog = new tavuDialogProg(this, wxID_ANY);
  notebook->AddPage(translatorTreeCtrl, wxEmptyString, true);
  notebook->AddPage(scoreTreeCtrl, wxEmptyString);
  notebook->AddPage(userTreeCtrl, wxEmptyString);
  notebook->AddPage(hardwareTreeCtrl, wxEmptyString);
  updateTabTitles(*notebook);
  currentTab = 0;
}

void tavuDurmelin::detectUpdates() {
  const bool detect = configStore->ReadBool("info/detectversion", true);
  GetMenuBar()->Check(ID_DETECT_UPDATES, detect);
  if (!detect || !isUpdateCheckDue(*configStore, todayDayNumber()) || !isUpdateAvailable()) return;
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

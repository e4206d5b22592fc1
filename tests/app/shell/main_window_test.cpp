// The start-up as a new user meets it, and what the configuration of the
// last run changes in it.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/translation.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/document_saving.h"
#include "app/shell/status_bar.h"
#include "app/shell/tab_titles.h"
#include "app/shell/window_globals.h"
#include "app/shell/window_titles.h"
#include "app/trees/document_trees.h"
#include "app/trees/tree_item_kinds.h"
#include "documents/hardware_document.h"
#include "engine/audio/vst_slots.h"
#include "engine/interpreter/note_names.h"
#include "engine/solution.h"
#include "platform/plugins/plugin_call_record.h"
#include "platform/sound/offline_audio.h"
#include "tests/app/console_capture.h"
#include "tests/app/main_window_fixture.h"
#include "tests/plugins/tiny_fault.h"
#include "ui/config_store.h"
#include "ui/languages.h"

namespace {
namespace fs = std::filesystem;

long today() { return static_cast<long>(std::floor(wxDateTime::Now().GetJDN() - 2400000.5)); }

TEST_F(MainWindowTest, AFirstStartLaysTheWindowOutFromTheDefaults) {
  open();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->GetRect(), wxRect(10, 10, 900, 650));
  EXPECT_EQ(frame->mainSplitter->GetSashPosition(), 400);
  // 9/10 of the window's height is below the splitter's own: the help
  // area keeps only its least height, which its buttons need.
  wxWindow& help = *frame->rightSplitter->GetWindow2();
  EXPECT_EQ(help.GetSize().y, frame->rightSplitter->GetMinimumPaneSize());
  for (wxButton* button : {frame->okButton, frame->cancelButton}) {
    EXPECT_TRUE(wxRect(help.GetClientSize()).Contains(button->GetRect())) << button->GetLabel();
    EXPECT_GE(button->GetSize().y, button->GetBestSize().y) << "whole: " << button->GetLabel();
  }
  EXPECT_EQ(frame->notebook->GetSelection(), 1) << "the score tree";
  EXPECT_EQ(frame->currentTab, 1);
  EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_COLLECT_LOGS));
  EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_DETECT_UPDATES));
  EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_RECORD_AUDIO));
  EXPECT_EQ(frame->GetTitle(), "Sorvalinte / Main window");

  // What the start-up wrote is on disk already.
  auto stored = storedConfig();
  EXPECT_EQ(stored->ReadLong("gui/language", 0), 56);
  EXPECT_EQ(stored->ReadLong("info/monthlastdetect", 0), today());

  for (const char* file : {"default.tvm", "default.tvu", "default.tvt", "Prog_General_Midi.xml"})
    EXPECT_TRUE(fs::exists(fs::path(dataFolder()) / file)) << file;
  ASSERT_TRUE(currentSolution);
  EXPECT_EQ(currentSolution->filehardware, dataFolder() + "/default.tvm");
  EXPECT_EQ(currentSolution->fileuser, dataFolder() + "/default.tvu");
  EXPECT_EQ(currentSolution->filemapper, dataFolder() + "/default.tvt");
  EXPECT_EQ(currentSolution->filescore, "") << "an empty score";
  EXPECT_EQ(currentSolution->modified, 0);
  for (const LogCapture::Record& record : log->records()) EXPECT_NE(record.level, wxLOG_Error) << record.text;
}

TEST_F(MainWindowTest, TheTabsAndMenusSpeakTheLanguageChosen) {
  struct Case {
    const char* system;
    const char* scoreTab;
    const char* fileMenu;
    const char* quit;
  };
  const Case cases[] = {
      {"fr_FR.UTF-8", "Partition", "&Fichier", "&Quitter\tAlt-X"},
      {"en_US.UTF-8", "Score", "&File", "E&xit\tAlt-X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    fs::remove_all(home.path() / ".config");
    setenv("LANG", c.system, 1);
    open();
    EXPECT_EQ(frame->notebook->GetPageText(1), c.scoreTab);
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabel(0), c.fileMenu);
    EXPECT_EQ(frame->GetMenuBar()->FindItem(wxID_EXIT)->GetItemLabel(), c.quit);
    EXPECT_TRUE(close(true));
  }
}

// The transposition field holds the longest text the status bar shows: at
// the first start's size it is whole, in either language.
TEST_F(MainWindowTest, TheTranspositionFieldShowsItsWholeTextAtTheFirstSize) {
  for (const char* system : {"fr_FR.UTF-8", "en_GB.UTF-8"}) {
    SCOPED_TRACE(system);
    fs::remove_all(home.path() / ".config");
    setenv("LANG", system, 1);
    open();
    TavuUtilisateur& user = *currentSolution->user;
    user.transpose = -4;  // "Sol#", the widest note name
    user.keyOffset = 0;
    user.maitre = 127;
    showTransposition(*frame);
    wxStatusBar& bar = *frame->GetStatusBar();
    const wxString text = bar.GetStatusText(1);
    ASSERT_TRUE(text.Contains("Vol=127")) << text;
    wxRect field;
    ASSERT_TRUE(bar.GetFieldRect(1, field));
    EXPECT_GE(field.width, bar.GetTextExtent(text).x + 2 * bar.GetBorderX()) << text;
    EXPECT_TRUE(close(true));
  }
}
TEST_F(MainWindowTest, AStoredLanguageIsTakenFrenchForItsVariantsAndEnglishOtherwise) {
  struct Case {
    long stored;
    long rewritten;
    const char* fileMenu;
  } cases[] = {
      {78, 78, "&Fichier"}, {83, 78, "&Fichier"}, {77, 56, "&File"}, {81, 78, "&Fichier"},
      {84, 56, "&File"},    {56, 56, "&File"},    {0, 56, "&File"},
  };
  setenv("LANG", "de_DE.UTF-8", 1);  // a system language that would be asked about
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    fs::remove_all(home.path() / ".config");
    storeConfig([&](wxConfigBase& config) { config.Write("gui/language", c.stored); });
    dialogs.clear();
    open();
    EXPECT_TRUE(dialogs.asked().empty()) << "a stored language asks nothing";
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabel(0), c.fileMenu);
    EXPECT_TRUE(close(true));
    EXPECT_EQ(storedConfig()->ReadLong("gui/language", -1), c.rewritten);
  }
}

TEST_F(MainWindowTest, TheLastRunsLayoutAndDocumentsComeBack) {
  const std::string score = home.file("song.tvp");
  const std::string user = dataFolder() + "/default.tvu";
  storeConfig([&](wxConfigBase& config) {
    config.Write("view/xmain", 120);
    config.Write("view/ymain", 80);
    config.Write("view/wmain", 700);
    config.Write("view/hmain", 500);
    config.Write("view/vsashmain", 350);
    config.Write("view/hsashmain", 300);
    config.Write("view/pad", 3);
    config.Write("fic/score", wxString(score));
    config.Write("fic/user", wxString(user));
    config.Write("info/detectversion", false);
  });
  open();
  EXPECT_EQ(frame->GetRect(), wxRect(120, 80, 700, 500));
  EXPECT_EQ(frame->mainSplitter->GetSashPosition(), 350);
  EXPECT_EQ(frame->rightSplitter->GetSashPosition(), 300);
  EXPECT_EQ(frame->notebook->GetSelection(), 3);
  EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_DETECT_UPDATES));
  EXPECT_FALSE(storedConfig()->Exists("info/monthlastdetect")) << "no detection, no date";
  EXPECT_EQ(currentSolution->modified, 1) << "the configuration named documents";
  EXPECT_EQ(currentSolution->fileuser, user);
  // A score that is not there keeps its name, for the next save.
  EXPECT_EQ(currentSolution->filescore, score);
  EXPECT_EQ(log->count(wxLOG_Error, "Error opening Score file " + score), 1);
}

TEST_F(MainWindowTest, AfterARestartThePageIsTheItemOfTheTabInFront) {
  // The score loads last and selects its root, whatever tab was left.
  for (long tab : {0L, 2L, 3L}) {
    SCOPED_TRACE(tab);
    storeConfig([&](wxConfigBase& config) { config.Write("view/pad", tab); });
    open();
    auto* front = dynamic_cast<tavuTree*>(frame->notebook->GetPage(tab));
    ASSERT_EQ(frame->notebook->GetSelection(), tab);
    EXPECT_EQ(frame->currentTab, tab);
    EXPECT_EQ(frame->selectedTree, front);
    EXPECT_EQ(frame->selectedItem, front->GetSelection());
    EXPECT_TRUE(close(true));
  }
}

TEST_F(MainWindowTest, APositionOffTheDisplayComesBack) {
  const wxSize display = wxGetDisplaySize();
  struct Case {
    const char* what;
    bool heightStored;
    wxRect expected;
  };
  // Without a stored height the whole rectangle is checked, else only the
  // position.
  const Case cases[] = {
      {"no height stored", false, wxRect(10, 20, display.x - 10, 650)},
      {"a height stored", true, wxRect(10, 20, 900, 600)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home.path() / ".config");
    storeConfig([&](wxConfigBase& config) {
      config.Write("view/xmain", display.x + 100);
      config.Write("view/ymain", 20);
      config.Write("view/wmain", c.heightStored ? 900 : display.x + 300);
      if (c.heightStored) config.Write("view/hmain", 600);
    });
    open();
    EXPECT_EQ(frame->GetRect(), c.expected);
    EXPECT_TRUE(close(true));
  }
}

TEST_F(MainWindowTest, TheTabTitlesMarkAModifiedDocument) {
  open();
  currentSolution->user->modified = 1;
  currentSolution->score->modified = 1;
  currentSolution->score->name = "Bourree";
  updateTabTitles(*frame->notebook);
  EXPECT_EQ(frame->notebook->GetPageText(0), "Translator");
  EXPECT_EQ(frame->notebook->GetPageText(1), "Score*");
  EXPECT_EQ(frame->notebook->GetPageText(2), "User*");
  EXPECT_EQ(frame->notebook->GetPageText(3), "Hardware");
  EXPECT_EQ(scoreWindowTitle(), "Sorvalinte / Score : Bourree *");
}
}  // namespace

namespace {
TEST_F(MainWindowTest, AUserFolderThatCannotBeMadeIsReportedAndTheStartGoesOn) {
  std::ofstream(home.file("in the way")) << "a file";
  setenv("XDG_DATA_HOME", home.file("in the way").c_str(), 1);
  open();
  EXPECT_EQ(log->count(wxLOG_Error, "Error creating user directory " + home.file("in the way/Sorvalinte")), 1);
  EXPECT_TRUE(frame->IsShown());
  ASSERT_TRUE(currentSolution);
  EXPECT_TRUE(currentSolution->built);
}
}  // namespace

namespace {
// A save killed before its rename leaves its temporary file beside the
// document; the next start clears them from the user folder and keeps the
// rest.
TEST_F(MainWindowTest, AStartClearsWhatAnInterruptedSaveLeftInTheUserFolder) {
  std::filesystem::create_directories(dataFolder());
  const std::string left = dataFolder() + "/.default.xml.tmp4821";
  const std::string kept = dataFolder() + "/notes.tmp4821";
  std::ofstream(left) << "<half";
  std::ofstream(kept) << "mine";
  open();
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(kept));
}
}  // namespace

namespace {
// The last run's window of 1000 by 700 and its sashes (-1: none stored).
std::function<void(wxConfigBase&)> lastRunsPanes(int treePane, int pagePane = -1) {
  return [=](wxConfigBase& config) {
    config.Write("view/wmain", 1000);
    config.Write("view/hmain", 700);
    config.Write("view/vsashmain", treePane);
    if (pagePane >= 0) config.Write("view/hsashmain", pagePane);
  };
}

// The panes take their stored sizes, the help area's buttons stay whole
// and a window that grows gives the room to the settings page, also after
// it shrank.
TEST_F(MainWindowTest, ThePanesKeepTheirSizesAndTheButtonsStayWhole) {
  storeConfig(lastRunsPanes(350, 400));
  open();
  settle(300);
  wxSplitterWindow& right = *frame->rightSplitter;
  wxWindow& page = *right.GetWindow1();
  wxWindow& help = *right.GetWindow2();
  // A window manager shows the frame at passing sizes before the stored one.
  for (wxSize passing : {wxSize(4, 26), wxSize(225, 92), wxSize(1000, 700)}) {
    frame->SetSize(passing);
    settle(200);
  }
  EXPECT_EQ(frame->notebook->GetSize().x, 350);
  EXPECT_EQ(page.GetSize().y, 400);
  const int helpHeight = help.GetSize().y;
  for (int height : {900, 500, 900, 400}) {
    SCOPED_TRACE(height);
    const int before = right.GetSize().y;
    const int pageBefore = page.GetSize().y;
    frame->SetSize(1000, height);
    settle(200);
    for (wxButton* button : {frame->okButton, frame->cancelButton}) {
      EXPECT_TRUE(wxRect(help.GetClientSize()).Contains(button->GetRect())) << button->GetLabel();
      EXPECT_GE(button->GetSize().y, button->GetBestSize().y) << "whole: " << button->GetLabel();
    }
    if (page.GetSize().y > right.GetMinimumPaneSize()) {
      EXPECT_EQ(help.GetSize().y, helpHeight) << "the help area keeps its height";
      EXPECT_EQ(page.GetSize().y - pageBefore, right.GetSize().y - before) << "the page takes the change";
    }
  }
}

// A window shrunk and enlarged again left the tree pane about 165 pixels
// wide, its tabs cut, and stored that width.
TEST_F(MainWindowTest, TheTreePaneComesBackAfterAShrinkAndKeepsItsTabsWhole) {
  storeConfig(lastRunsPanes(360));
  open();
  settle(300);
  wxNotebook& notebook = *frame->notebook;
  int labels = 0;
  for (size_t page = 0; page < notebook.GetPageCount(); ++page)
    labels += notebook.GetTextExtent(notebook.GetPageText(page)).x;
  EXPECT_GE(frame->mainSplitter->GetMinimumPaneSize(), labels) << "the tabs' labels set the least width";
  for (wxSize size : {wxSize(300, 300), wxSize(200, 200), wxSize(1100, 650)}) {
    frame->SetSize(size);
    settle(200);
    SCOPED_TRACE(size.x);
    EXPECT_GE(notebook.GetSize().x, frame->mainSplitter->GetMinimumPaneSize()) << "the tabs stay whole";
  }
  EXPECT_EQ(notebook.GetSize().x, 360) << "the pane has room again";
  frame->SetSize(wxSize(300, 300));
  settle(200);
  EXPECT_LT(frame->mainSplitter->GetSashPosition(), 360) << "a clamp at closing time";
  EXPECT_TRUE(close(true));
  EXPECT_EQ(storedConfig()->ReadLong("view/vsashmain", -1), 360) << "no drag, no new width";
}

// Every start printed GTK's criticals of negative allocations and pixman's
// "Invalid rectangle passed": a window manager shows the frame at passing
// small sizes before the one it was given.
TEST_F(MainWindowTest, PassingSmallSizesPrintNothingOnTheConsole) {
  ConsoleCapture console;
  open();
  for (wxSize passing : {wxSize(4, 26), wxSize(1, 1), wxSize(225, 92), wxSize(900, 650)}) {
    frame->SetSize(passing);
    settle(200);
  }
  EXPECT_TRUE(close(true));
  EXPECT_EQ(console.text(), "");
}

std::string contentOf(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

class MainWindowPlugins : public MainWindowTest {
 protected:
  // The last hardware document, at `stage`: an instrument on port 8 and an
  // effect on the output, both allowed.
  void storeAllowedStage(const std::string& stage, const std::string& instrument, const std::string& effect) {
    cloneSolution();
    currentSolution->hardware->vsti[1] = instrument;
    currentSolution->hardware->vstdelayon[1] = 0;
    currentSolution->hardware->vsteout = effect;
    currentSolution->filehardware = stage;
    ASSERT_TRUE(saveMaterielXml(true));
    freeSolution(currentSolution.exchange(nullptr));
    storeConfig([&](wxConfigBase& config) {
      config.Write("fic/hardware", wxString(stage));
      writeAllowedPlugins(config, {instrument, effect});
    });
  }
};

// The last run's hardware document names an instrument on port 8 and an
// effect on the output; that run left its mark behind, or ended cleanly.
TEST_F(MainWindowPlugins, AfterARunThatDidNotEndTheStartLeavesThePlugInsClosedUntilTheHardwareRestarts) {
  const std::string instrument = SORV_TINY_INSTRUMENT, effect = SORV_TINY_EFFECT;
  const std::string stage = home.file("stage.tvm");
  ASSERT_NO_FATAL_FAILURE(storeAllowedStage(stage, instrument, effect));
  const std::string written = contentOf(stage);
  ASSERT_NE(written.find(instrument), std::string::npos);
  const std::string mark = dataFolder() + "/running.tmp";
  const std::string told = "these plug-ins were not opened: " + effect + ", " + instrument +
                           ". Tools > Hardware initialization opens them again, and so does the next start.";

  for (const bool markLeft : {true, false}) {
    SCOPED_TRACE(markLeft ? "a mark left" : "a clean last run");
    if (markLeft) {
      fs::create_directories(dataFolder());
      std::ofstream{mark};
    }
    log.reset();
    log = std::make_unique<LogCapture>();
    open();
    EXPECT_EQ(vstHandleOfSlot(1) == nullptr, markLeft);
    EXPECT_EQ(vstHandleOfSlot(kOutputVstEffectSlot) == nullptr, markLeft);
    EXPECT_EQ(log->count(wxLOG_Warning, told), markLeft ? 1 : 0);
    EXPECT_TRUE(fs::exists(mark)) << "this run's";
    EXPECT_EQ(currentSolution->hardware->modified, 0);
    ASSERT_TRUE(saveMaterielXml(true));
    EXPECT_EQ(contentOf(stage), written) << "the slots are written back as they were";

    wxCommandEvent restart(wxEVT_MENU, ID_RESTART_HARDWARE);
    frame->ProcessWindowEvent(restart);
    EXPECT_NE(vstHandleOfSlot(1), nullptr);
    EXPECT_NE(vstHandleOfSlot(kOutputVstEffectSlot), nullptr);
    EXPECT_EQ(log->count(wxLOG_Warning, "not opened"), markLeft ? 1 : 0) << "told once";

    dialogs.give({wxID_YES});
    ASSERT_TRUE(close());
    EXPECT_FALSE(fs::exists(mark)) << "the clean exit takes it away";
  }
}

// The last run ended inside the instrument's block, the effect between two
// calls: the next starts keep the instrument closed and ask about it until
// the user agrees to open it; the effect opens each time.
TEST_F(MainWindowPlugins, APlugInTheLastRunEndedInStaysClosedUntilTheUserOpensItAgain) {
  const std::string instrument = SORV_TINY_INSTRUMENT, effect = SORV_TINY_EFFECT;
  const std::string stage = home.file("stage.tvm");
  ASSERT_NO_FATAL_FAILURE(storeAllowedStage(stage, instrument, effect));
  fs::create_directories(dataFolder());
  {
    auto record = platform::plugins::PluginCallRecord::create(dataFolder() + "/running.tmp");
    ASSERT_TRUE(record);
    record->claim(effect);
    record->enter(record->claim(instrument));
  }

  struct Run {
    int answer;
    bool opened;
    int warnings;
  };
  for (const Run run : {Run{wxID_NO, false, 1}, Run{wxID_YES, true, 0}}) {
    SCOPED_TRACE(run.answer);
    dialogs.clear();
    dialogs.give({run.answer});
    log.reset();
    log = std::make_unique<LogCapture>();
    open();
    for (int waited = 0; waited < 3000 && dialogs.asked().empty(); waited += 50) settle(50);
    settle(100);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_NE(dialogs.asked()[0].message.find(instrument), std::string::npos);
    EXPECT_EQ(log->count(wxLOG_Warning, "stopped while the plug-in " + instrument + " was working"), run.warnings);
    EXPECT_EQ(log->count(wxLOG_Warning, "not opened"), 0) << "only the one it ended in";
    EXPECT_NE(vstHandleOfSlot(kOutputVstEffectSlot), nullptr);
    EXPECT_EQ(vstHandleOfSlot(1) != nullptr, run.opened);
    dialogs.give({wxID_YES});
    ASSERT_TRUE(close());
    EXPECT_EQ(readAllowedPlugins(*storedConfig()).size(), run.opened ? 2u : 1u);
  }
}

// The instrument's block hangs while the program runs: the pump names it
// once, the exit leaves the run's mark, and the next start keeps it closed
// and asks about it, as after a crash in it; the effect opens each time.
TEST_F(MainWindowPlugins, AnInstrumentThatHangsIsNamedOnceAndTheNextStartKeepsItClosed) {
  const std::string instrument = SORV_TINY_INSTRUMENT, effect = SORV_TINY_EFFECT;
  const std::string stage = home.file("stage.tvm");
  ASSERT_NO_FATAL_FAILURE(storeAllowedStage(stage, instrument, effect));
  const std::string named = "The plug-in " + instrument + " stopped answering";
  open();
  ASSERT_NE(vstHandleOfSlot(1), nullptr);
  TinyHang hang(SORV_TINY_INSTRUMENT);
  ASSERT_TRUE(hang.from(1));
  // Offline, the render waits for the block as long as a hang takes.
  static_cast<platform::sound::OfflineAudio*>(platform::sound::audioBackend())->pull(64);
  for (int waited = 0; waited < 3000 && log->count(wxLOG_Error, named) == 0; waited += 50) settle(50);
  settle(1000);  // two ticks more
  EXPECT_EQ(log->count(wxLOG_Error, named), 1);
  dialogs.give({wxID_YES});
  ASSERT_TRUE(close());
  EXPECT_TRUE(fs::exists(dataFolder() + "/running.tmp")) << "the exit leaves the mark";

  log.reset();
  log = std::make_unique<LogCapture>();
  dialogs.clear();
  dialogs.give({wxID_NO});
  open();
  for (int waited = 0; waited < 3000 && dialogs.asked().empty(); waited += 50) settle(50);
  settle(100);
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_NE(dialogs.asked()[0].message.find(instrument), std::string::npos);
  EXPECT_EQ(log->count(wxLOG_Warning, "stopped while the plug-in " + instrument + " was working"), 1);
  EXPECT_EQ(vstHandleOfSlot(1), nullptr);
  EXPECT_NE(vstHandleOfSlot(kOutputVstEffectSlot), nullptr);
  dialogs.give({wxID_YES});
  ASSERT_TRUE(close());
  EXPECT_EQ(readAllowedPlugins(*storedConfig()), std::vector<std::string>{fs::weakly_canonical(effect).string()});
}

// A hardware document names a plug-in this computer has not allowed: the
// start leaves it closed and asks; a no keeps it closed, a yes opens it and
// is remembered, so that the next start opens it without asking.
TEST_F(MainWindowTest, APlugInADocumentNamesRunsOnlyOnceTheUserAllowsIt) {
  const std::string instrument = SORV_TINY_INSTRUMENT;
  const std::string stage = home.file("stage.tvm");
  cloneSolution();
  currentSolution->hardware->vsti[1] = instrument;
  currentSolution->hardware->vstdelayon[1] = 0;
  currentSolution->filehardware = stage;
  ASSERT_TRUE(saveMaterielXml(true));
  freeSolution(currentSolution.exchange(nullptr));
  storeConfig([&](wxConfigBase& config) { config.Write("fic/hardware", wxString(stage)); });

  struct Run {
    int answer;  // 0: no question expected
    bool opened;
  };
  for (const Run run : {Run{wxID_NO, false}, Run{wxID_YES, true}, Run{0, true}}) {
    SCOPED_TRACE(run.answer);
    dialogs.clear();
    if (run.answer) dialogs.give({run.answer});
    open();
    for (int waited = 0; waited < 3000 && run.answer && dialogs.asked().empty(); waited += 50) settle(50);
    settle(100);
    if (run.answer) {
      ASSERT_EQ(dialogs.asked().size(), 1u);
      EXPECT_NE(dialogs.asked()[0].message.find(instrument), std::string::npos);
    } else {
      EXPECT_TRUE(dialogs.asked().empty());
    }
    EXPECT_EQ(vstHandleOfSlot(1) != nullptr, run.opened);
    dialogs.give({wxID_YES});
    ASSERT_TRUE(close());
    EXPECT_EQ(readAllowedPlugins(*storedConfig()).size(), run.opened ? 1u : 0u);
  }
}
}  // namespace

namespace {
// The labels of the items that name notes (chords, notes, score events),
// over the four trees.
std::vector<std::string> noteLabels() {
  std::vector<std::string> labels;
  std::function<void(tavuTree&, const wxTreeItemId&)> walk = [&](tavuTree& tree, const wxTreeItemId& item) {
    const int kind = tree.getItemKind(item);
    if (kind == kindNote || kind == kindChord || kind == kindScoreEvent)
      labels.push_back(tree.GetItemText(item).utf8_string());
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
      walk(tree, child);
  };
  for (tavuTree* tree : {static_cast<tavuTree*>(hardwareTreeCtrl.get()), static_cast<tavuTree*>(userTreeCtrl.get()),
                         static_cast<tavuTree*>(translatorTreeCtrl.get()), static_cast<tavuTree*>(scoreTreeCtrl.get())})
    if (tree) walk(*tree, tree->GetRootItem());
  return labels;
}

// A page applied or a step undone that changes how notes are named
// relabels the trees at once, and back.
TEST_F(MainWindowTest, TheTreesNameNotesAsTheUserDocumentNowSays) {
  open();
  const std::vector<std::string> asStarted = noteLabels();
  ASSERT_FALSE(asStarted.empty()) << "no item names a note";
  TavuUtilisateur& user = *currentSolution->user;
  const int started = user.nomnote;
  user.nomnote = started == kLetterStyle ? kSolfegeStyle : kLetterStyle;
  refreshDocumentState(*frame);
  const std::vector<std::string> renamed = noteLabels();
  ASSERT_EQ(renamed.size(), asStarted.size());
  EXPECT_NE(renamed, asStarted);
  user.nomnote = started;
  refreshDocumentState(*frame);
  EXPECT_EQ(noteLabels(), asStarted);
}
}  // namespace

TEST_F(MainWindowTest, TheFirstStartNamesNotesAsItsLanguageDoesAndAStoredChoiceStays) {
  struct Case {
    const char* what;
    long language, otherLanguage;
    int noteNames;
  };
  const Case cases[] = {
      {"English: letters", kStoredEnglish, kStoredFrench, kLetterStyle},
      {"French: Latin names", kStoredFrench, kStoredEnglish, kSolfegeStyle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home.path() / ".config");
    fs::remove_all(home.path() / ".local");
    storeConfig([&](wxConfigBase& config) { config.Write("gui/language", c.language); });
    open();
    EXPECT_EQ(currentSolution->user->nomnote, c.noteNames);
    EXPECT_EQ(currentSolution->user->modified, 0) << "stored at once, nothing to ask at the close";
    EXPECT_TRUE(close(true));
    // The next start speaks the other language: what is stored stays.
    storeConfig([&](wxConfigBase& config) { config.Write("gui/language", c.otherLanguage); });
    open();
    EXPECT_EQ(currentSolution->user->nomnote, c.noteNames);
    EXPECT_TRUE(close(true));
  }
}

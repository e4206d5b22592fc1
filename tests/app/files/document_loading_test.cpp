// Opening and creating documents from the main window, the tab change that
// relabels the File menu, and undo and redo per document.

#include <gtest/gtest.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/files/document_saving.h"
#include "app/files/undo_history.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/tree_item_kinds.h"
#include "documents/hardware_document.h"
#include "documents/score_document.h"
#include "engine/engine_locks.h"
#include "engine/hardware_startup.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "tests/app/files/document_command_fixture.h"
#include "ui/panel_pages.h"

namespace {
// Sends menu commands to the main window and checks what they leave in the solution, the menus,
// the tabs, the trees and the log. A test first scripts the answers that the dialogs and the file
// chooser will give, then sends the command, then reads the result. Records are looked up through
// currentSolution again after a command, since opening or undoing may put another record in place.
// Tests that need a score on disk get it from writeScore, which borrows the current score and so
// needs a solution to be there.
class DocumentLoading : public DocumentCommandTest {
 protected:
  // A score file named `name` in the test's home.
  std::string writeScore(const std::string& name) {
    // The file is song.tvp whatever the name, so a second call in one test would write over the
    // first.
    const std::string path = home.file("song.tvp");
    const std::string before = currentSolution->filescore;
    currentSolution->filescore = path;
    currentSolution->score->name = name;
    // An EXPECT, because gtest's ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(savePartitionXml(false));
    // The solution gets its own path back, so a later open of the file is a real change. The
    // score's name is emptied, not restored.
    currentSolution->filescore = before;
    currentSolution->score->name.clear();
    return path;
  }
};

TEST_F(DocumentLoading, OpeningAScoreReadsItIntoItsTabAndTheRecentList) {
  open();
  const std::string path = writeScore("Bourree");
  // Starting from another tab lets the check on currentTab prove that opening brings the score
  // forward.
  frame->notebook->SetSelection(hardwareDocument);
  chooser->answers = {wxString(path)};
  command(ID_OPEN_SCORE);
  EXPECT_TRUE(dialogs.asked().empty()) << "nothing to save, nothing asked";
  ASSERT_EQ(chooser->asked.size(), 1u);
  EXPECT_EQ(chooser->asked[0].name, "*.tvp");
  EXPECT_FALSE(chooser->asked[0].save);
  EXPECT_EQ(currentSolution->filescore, path);
  EXPECT_EQ(currentSolution->score->name, "Bourree");
  EXPECT_EQ(frame->currentTab, scoreDocument);
  EXPECT_EQ(frame->fileHistory->GetHistoryFile(0), path);
  // The tree shows the file's name without its extension, while "Bourree" is the name stored
  // inside the file.
  EXPECT_EQ(scoreTreeCtrl->GetItemText(scoreTreeCtrl->GetRootItem()), "song");
  EXPECT_EQ(frame->selectedItem, scoreTreeCtrl->GetRootItem()) << "the root is shown";
}

TEST_F(DocumentLoading, TheQuestionGuardsAModifiedDocument) {
  open();
  const std::string path = writeScore("Bourree");
  struct Case {
    const char* what;
    std::vector<DialogAnswers::Answer> answers;
    std::deque<std::optional<wxString>> files;  // the save chooser first, then the open one
    bool opened;
  };
  // In the second case the save chooser takes the empty answer and the path stays unused. Had the
  // command gone on to open, a second question would have been counted.
  const Case cases[] = {
      {"Cancel stops", {{wxID_CANCEL}}, {}, false},
      {"Yes with the save cancelled stops", {{wxID_YES}}, {std::nullopt, wxString(path)}, false},
      {"No opens", {{wxID_NO}}, {wxString(path)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With no file name, answering Yes has to ask where to save. All state is set again for each
    // case, as the one before may have changed it.
    currentSolution->filescore.clear();
    currentSolution->score->name = "changed";
    currentSolution->score->modified = 1;
    dialogs.clear();
    for (const auto& answer : c.answers) dialogs.give(answer);
    chooser->answers = c.files;
    chooser->asked.clear();
    command(ID_OPEN_SCORE);
    EXPECT_EQ(dialogs.asked().size(), 1u);
    // Two scripted files mean one question, the save that was cancelled; otherwise there is one
    // question per file: none for Cancel, one for No.
    EXPECT_EQ(chooser->asked.size(), c.files.size() == 2 ? 1u : c.files.size())
        << "no open chooser after a failed save";
    EXPECT_EQ(currentSolution->score->name, c.opened ? "Bourree" : "changed");
    EXPECT_EQ(currentSolution->score->modified, c.opened ? 0 : 1);
  }
}

TEST_F(DocumentLoading, ANewScoreIsTheDefaultOneWithNoFile) {
  open();
  // writeScore empties the score's name, so it is set again below. Both the path and the name are
  // then there for the command to clear.
  currentSolution->filescore = writeScore("Bourree");
  currentSolution->score->name = "Bourree";
  // The new-document command works on the current tab's kind, so the score is made current first.
  frame->currentTab = scoreDocument;
  command(ID_NEW_DOCUMENT);
  EXPECT_TRUE(dialogs.asked().empty());
  EXPECT_TRUE(chooser->asked.empty());
  EXPECT_EQ(currentSolution->filescore, "");
  EXPECT_EQ(currentSolution->score->name, "");
  EXPECT_EQ(currentSolution->score->systems.count(), 1);
}

TEST_F(DocumentLoading, OpeningATranslatorResetsTheMixerAndTheTransposition) {
  open();
  TavuUtilisateur& user = *currentSolution->user;
  // Both switches are on and the three values are moved away from 64, 64 and 0, so the checks can
  // tell a reset from values left alone.
  user.resetmixer = 1;
  user.resettranspose = 1;
  user.trackVolume[3] = 100;
  user.maitre = 20;
  user.transpose = 3;
  // The translator reopened is the one already loaded: the reset belongs to the opening, and it
  // reaches into the user document.
  chooser->answers = {wxString(currentSolution->filemapper)};
  command(ID_OPEN_TRANSLATOR);
  EXPECT_EQ(int(currentSolution->user->trackVolume[3]), 64);
  EXPECT_EQ(int(currentSolution->user->maitre), 64);
  EXPECT_EQ(int(currentSolution->user->transpose), 0);
  EXPECT_EQ(frame->currentTab, translatorDocument);
}

TEST_F(DocumentLoading, AFileThatCannotBeReadKeepsTheDocumentAndItsChanges) {
  open();
  currentSolution->filescore = home.file("mine.tvp");
  currentSolution->score->name = "mine";
  currentSolution->score->modified = 1;
  const std::size_t recent = frame->fileHistory->GetCount();
  // The answer No lets the open go ahead without saving. The changes must still survive, because
  // the read then fails.
  dialogs.give({wxID_NO});
  chooser->answers = {wxString(home.file("missing.tvp"))};
  command(ID_OPEN_SCORE);
  EXPECT_EQ(log->count(wxLOG_Error, "Error opening Score file " + home.file("missing.tvp")), 1) << "once";
  EXPECT_EQ(currentSolution->score->name, "mine");
  EXPECT_EQ(currentSolution->score->modified, 1) << "its changes are still only here";
  EXPECT_EQ(currentSolution->filescore, home.file("mine.tvp")) << "the next save writes its own file";
  EXPECT_EQ(frame->fileHistory->GetCount(), recent);
  // The star on the tab shows that the document still counts as modified.
  EXPECT_TRUE(frame->notebook->GetPageText(scoreDocument).EndsWith("*"));
}

// A file of another kind (the open dialogs also offer any XML file), for
// every document: the current one keeps its file, and a save writes there.
TEST_F(DocumentLoading, AFailedOpenLeavesEachDocumentItsFile) {
  open();
  // Well-formed XML with a foreign root, so the refusal has to come from the content, not from a
  // missing or unreadable file.
  std::ofstream(home.file("presets.xml")) << "<?xml version=\"1.0\"?><presets/>";
  struct Case {
    int kind, command;
    // A pointer to member lets one loop read and set the path of each of the four kinds.
    std::string TavuSolution::*file;
  } cases[] = {{translatorDocument, ID_OPEN_TRANSLATOR, &TavuSolution::filemapper},
               {scoreDocument, ID_OPEN_SCORE, &TavuSolution::filescore},
               {userDocument, ID_OPEN_USER, &TavuSolution::fileuser},
               {hardwareDocument, ID_OPEN_HARDWARE, &TavuSolution::filehardware}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string own = home.file("own" + std::to_string(c.kind));
    currentSolution->*c.file = own;
    // Saved to its own path first. No dialog answer is scripted for the open that follows.
    ASSERT_TRUE(saveDocument(*frame, c.kind, false));
    const std::size_t recent = frame->fileHistory->GetCount();
    chooser->answers = {wxString(home.file("presets.xml"))};
    command(c.command);
    EXPECT_EQ(currentSolution->*c.file, own);
    EXPECT_EQ(frame->fileHistory->GetCount(), recent);
    // This save is the real test: had the failed open left its path in the solution, presets.xml
    // would now be overwritten. It is read back below to see.
    EXPECT_TRUE(saveDocument(*frame, c.kind, false));
    std::ifstream presets(home.file("presets.xml"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(presets), {}), "<?xml version=\"1.0\"?><presets/>")
        << "never written over";
  }
}

TEST_F(DocumentLoading, AScoreIsReadThreeTimesBeforeItsFailureIsReported) {
  open();
  const std::string user = home.file("me.tvu");
  currentSolution->fileuser = user;
  // Gives the loop a readable document of the wrong kind.
  saveDocument(*frame, userDocument, false);
  std::ofstream(home.file("text.tvp")) << "not a document";
  // Missing, not XML, and a document of another kind.
  for (const std::string& path : {home.file("missing.tvp"), home.file("text.tvp"), user}) {
    SCOPED_TRACE(path);
    chooser->answers = {wxString(path)};
    command(ID_OPEN_SCORE);
    // Each of the three tries logs its own line, and the final report comes once. The path is part
    // of the text, so the counts of the three files stay apart.
    EXPECT_EQ(log->count(wxLOG_Error, "Cannot read " + path), 3);
    EXPECT_EQ(log->count(wxLOG_Error, "Error opening Score file " + path), 1);
  }
}

TEST_F(DocumentLoading, ADocumentChangeLeavesNothingToRedo) {
  open();
  frame->notebook->SetSelection(translatorDocument);
  wxMenuBar& menus = *frame->GetMenuBar();
  wxToolBar& tools = *frame->GetToolBar();
  // The first pass marks the solution as changed, the second the front tab's document.
  for (bool solutionModified : {true, false}) {
    SCOPED_TRACE(solutionModified);
    for (const char* step : {"one", "two"}) {
      currentSolution->translator->name = step;
      updateUndoHistory(*frame, true, true, translatorDocument);
    }
    // Two edits undone twice lead back to the oldest state, so redo is on and undo is off. The
    // marking must then reverse both.
    command(wxID_UNDO);
    command(wxID_UNDO);
    ASSERT_TRUE(menus.IsEnabled(wxID_REDO));
    ASSERT_FALSE(menus.IsEnabled(wxID_UNDO));
    // The document's mark is set opposite to the solution's, so each save button can be tied to
    // its own mark.
    currentSolution->translator->modified = solutionModified ? 0 : 1;
    markDocumentChanged(*frame, solutionModified);
    EXPECT_TRUE(menus.IsEnabled(wxID_UNDO));
    EXPECT_FALSE(menus.IsEnabled(wxID_REDO));
    // The second pass expects 0 where the first one left 1.
    EXPECT_EQ(currentSolution->modified, solutionModified ? 1 : 0);
    EXPECT_EQ(tools.GetToolEnabled(ID_SAVE_ALL_TABS), solutionModified);
    EXPECT_EQ(tools.GetToolEnabled(wxID_SAVE), !solutionModified) << "the front tab's document alone";
  }
}

TEST_F(DocumentLoading, ATabChangeRelabelsTheFileMenuAndShowsTheTabsItem) {
  open();
  // SetSelection sends the page-change events, which is how the window learns of the new tab.
  frame->notebook->SetSelection(userDocument);
  wxMenuBar& menus = *frame->GetMenuBar();
  EXPECT_EQ(menus.GetLabel(ID_NEW_DOCUMENT), "New User");
  EXPECT_EQ(menus.GetLabel(wxID_SAVEAS), "Save User as ...");
  EXPECT_EQ(frame->currentTab, userDocument);
  EXPECT_EQ(frame->selectedTree, static_cast<tavuTree*>(userTreeCtrl.get()));
  frame->notebook->SetSelection(scoreDocument);
  EXPECT_EQ(menus.GetLabel(wxID_SAVE), "Save Score");
}

TEST_F(DocumentLoading, UndoAndRedoStepThroughTheRecordedEdits) {
  open();
  frame->notebook->SetSelection(translatorDocument);
  TavuSolution& solution = *currentSolution;
  // Looks the translator up anew on each call, as an undo may have replaced the record.
  auto name = [&] { return currentSolution->translator->name; };
  EXPECT_FALSE(solution.translatorUndo.canUndo) << "nothing to undo after a load";
  for (const char* step : {"one", "two", "three", "four"}) {
    currentSolution->translator->name = step;
    updateUndoHistory(*frame, true, true, translatorDocument);
  }
  struct Step {
    int command;
    const char* name;
    bool canUndo, canRedo;
  };
  // Four edits allow three undos, from "four" back to "one"; the loaded state is no longer in
  // reach. The fourth undo changes nothing, and the redo then gives "two".
  const Step steps[] = {
      {wxID_UNDO, "three", true, true}, {wxID_UNDO, "two", true, true}, {wxID_UNDO, "one", false, true},
      {wxID_UNDO, "one", false, true},  {wxID_REDO, "two", true, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    command(step.command);
    EXPECT_EQ(name(), step.name);
    EXPECT_EQ(currentSolution->translatorUndo.canUndo, step.canUndo);
    EXPECT_EQ(currentSolution->translatorUndo.canRedo, step.canRedo);
  }
  // An edit after an undo leaves nothing to redo; the tree shows the
  // restored record.
  currentSolution->translator->name = "five";
  // Recorded while standing at "two", so "three" and "four" can no longer be redone.
  updateUndoHistory(*frame, true, true, translatorDocument);
  EXPECT_FALSE(currentSolution->translatorUndo.canRedo);
  command(wxID_UNDO);
  EXPECT_EQ(frame->selectedItem, translatorTreeCtrl->GetRootItem());
  EXPECT_EQ(frame->selectedRecord, nullptr) << "the root carries no record of the old document";
}
}  // namespace

namespace {
TEST_F(DocumentLoading, TheStartLoadsTheDocumentsTheConfigurationNames) {
  // A hardware document that sends port 1 to the loopback "Expander".
  cloneSolution();
  currentSolution->hardware->midiOutDevice[0] = 0;
  currentSolution->filehardware = home.file("stage.tvm");
  ASSERT_TRUE(saveMaterielXml(false));
  // The pointer is emptied before the solution is freed, so open() starts with none and has to
  // read the configuration.
  freeSolution(currentSolution.exchange(nullptr));
  storeConfig([&](wxConfigBase& config) { config.Write("fic/hardware", wxString(home.file("stage.tvm"))); });

  setenv("LANG", "fr_FR.UTF-8", 1);
  open();
  EXPECT_EQ(currentSolution->filehardware, home.file("stage.tvm"));
  EXPECT_TRUE(isMidiOutPortOpen(0)) << "the hardware started with it";
  const wxTreeItemId root = hardwareTreeCtrl->GetRootItem();
  EXPECT_EQ(hardwareTreeCtrl->GetItemText(root), "stage");
  // The tabs carry no star although the solution itself is modified: its mark is separate from
  // those of its four documents.
  for (int kind = 0; kind < 4; ++kind) EXPECT_FALSE(frame->notebook->GetPageText(kind).EndsWith("*")) << kind;
  EXPECT_EQ(currentSolution->modified, 1) << "the configuration named a file the new solution did not";
}

TEST_F(DocumentLoading, EmptyNamesInTheConfigurationLeaveTheSolutionUnmodified) {
  // The keys exist but hold empty text, which must count as naming no file: the default stays and,
  // unlike above, the solution is not marked.
  storeConfig([](wxConfigBase& config) {
    for (const char* key : {"fic/hardware", "fic/user", "fic/mapper", "fic/score"}) config.Write(key, wxString());
  });
  open();
  EXPECT_EQ(currentSolution->modified, 0);
  EXPECT_EQ(currentSolution->filehardware, dataFolder() + "/default.tvm");
}

TEST_F(DocumentLoading, AHardwareUndoRestartsTheHardwareAndEmptiesThePanel) {
  open();
  frame->notebook->SetSelection(hardwareDocument);
  // The loaded state has -1 here. Device 0 is set, recorded as an edit and started, so the undo
  // has an open port to close.
  currentSolution->hardware->midiOutDevice[0] = 0;
  updateUndoHistory(*frame, true, true, hardwareDocument);
  lockEngine();
  restartHardware();
  unlockEngine(false, false);
  ASSERT_TRUE(isMidiOutPortOpen(0));
  int cleared = 0;
  PanelPages pages;
  // The static pointer lets the callback reach the counter without capturing anything. It is set
  // on each run because the counter is a local.
  static int* clears = nullptr;
  clears = &cleared;
  pages.clearPage = [] { ++*clears; };
  installPanelPages(pages);
  command(wxID_UNDO);
  // Taken out before the test ends, since the callback writes to a local of this function.
  installPanelPages(PanelPages{});
  EXPECT_EQ(currentSolution->hardware->midiOutDevice[0], -1) << "the loaded state";
  EXPECT_FALSE(isMidiOutPortOpen(0)) << "the hardware restarted with it";
  EXPECT_EQ(frame->selectedItem, hardwareTreeCtrl->GetRootItem());
  EXPECT_GE(cleared, 1);
}
}  // namespace

namespace {
TEST_F(DocumentLoading, AHardwareDocumentNamingAMissingPortKeepsItsMark) {
  open();
  currentSolution->hardware->midiOutDevice[0] = 0;
  const std::string saved = currentSolution->filehardware;
  currentSolution->filehardware = home.file("elsewhere.tvm");
  ASSERT_TRUE(saveMaterielXml(true));
  // The solution goes back to its first file, so the path check after the open shows a real
  // change.
  currentSolution->filehardware = saved;
  // The device it names is not on this machine.
  std::ifstream in(home.file("elsewhere.tvm"));
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t at = text.find("Expander");
  // The device is saved by name. Without this stop, a missing name would make replace throw.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 8, "Vanished");
  std::ofstream(home.file("elsewhere.tvm")) << text;

  // The mark brings up the save question, and No discards the changes.
  currentSolution->hardware->modified = 1;
  dialogs.give({wxID_NO});
  chooser->answers = {wxString(home.file("elsewhere.tvm"))};
  command(ID_OPEN_HARDWARE);
  EXPECT_EQ(currentSolution->filehardware, home.file("elsewhere.tvm"));
  // Opening normally clears the mark, as the score case above shows with 0. Here the document is
  // read but stays marked.
  EXPECT_EQ(currentSolution->hardware->modified, 1) << "not every device started";
  EXPECT_EQ(hardwareTreeCtrl->GetItemText(hardwareTreeCtrl->GetRootItem()), "elsewhere") << "read all the same";
  EXPECT_EQ(frame->currentTab, hardwareDocument);
}
}  // namespace

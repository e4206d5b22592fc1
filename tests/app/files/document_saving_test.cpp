// Saving documents and solutions from the main window: which file each
// goes to, what asks for a file, and which marks the flags leave.

#include "app/files/document_saving.h"

#include <gtest/gtest.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include <filesystem>
#include <fstream>

#include "app/shell/window_globals.h"
#include "engine/solution.h"
#include "tests/app/files/document_command_fixture.h"

namespace {
namespace fs = std::filesystem;

// A missing or empty file gives an empty string, because getline then leaves the line as it was
// built, so a prefix looked for in it is simply not found and nothing throws.
std::string firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

class DocumentSaving : public DocumentCommandTest {
 protected:
  // Page numbers match the document kinds used for currentTab: 0 is the translator, 1 the score, 2
  // the user document and 3 the hardware.
  std::string tab(int kind) const { return frame->notebook->GetPageText(kind).utf8_string(); }
};

TEST_F(DocumentSaving, ANewScoreAsksForItsFileWhichBecomesItsOwn) {
  open();
  // The test depends on the score starting without a file name; with one, the save would write
  // straight to it and ask nothing, as the second save below does.
  ASSERT_EQ(currentSolution->filescore, "");
  frame->currentTab = 1;
  currentSolution->score->modified = 1;
  // The answer must be in place before the command, because the file is asked for while the
  // command runs.
  chooser->answers = {wxString(home.file("song.tvp"))};
  command(wxID_SAVE);
  ASSERT_EQ(chooser->asked.size(), 1u);
  EXPECT_EQ(chooser->asked[0].title, "Select a file for the Score");
  EXPECT_TRUE(chooser->asked[0].save);
  EXPECT_EQ(currentSolution->filescore, home.file("song.tvp"));
  EXPECT_TRUE(fs::exists(home.file("song.tvp")));
  EXPECT_EQ(currentSolution->score->modified, 0);
  EXPECT_EQ(currentSolution->modified, 1) << "the solution names a new file";
  EXPECT_EQ(frame->fileHistory->GetHistoryFile(0), home.file("song.tvp"));
  // wxDateTime holds its time in milliseconds as a wxLongLong, hence the two GetValue calls: the
  // first yields that object, the second the plain integer that can be compared with the stored
  // time.
  EXPECT_EQ(currentSolution->scoreFileTime,
            wxFileName(home.file("song.tvp")).GetModificationTime().GetValue().GetValue());
  EXPECT_EQ(tab(1), "Score");

  command(wxID_SAVE);
  EXPECT_EQ(chooser->asked.size(), 1u) << "a named document asks nothing";
}

TEST_F(DocumentSaving, SaveAllAsksInTabOrderAndACancelSkipsOnlyItsDocument) {
  open();
  // Only the translator loses its name here, and the score starts without one. The user and
  // hardware documents keep theirs, so four modified documents lead to just two questions.
  currentSolution->filemapper.clear();
  for (std::uint8_t* modified : {&currentSolution->translator->modified, &currentSolution->score->modified,
                                 &currentSolution->user->modified, &currentSolution->hardware->modified})
    *modified = 1;
  // Answers are used in the order of the questions: the empty one cancels the translator's, the
  // path goes to the score's. Swapping them would reverse the marks checked below.
  chooser->answers = {std::nullopt, wxString(home.file("song.tvp"))};
  command(ID_SAVE_ALL_TABS);
  ASSERT_EQ(chooser->asked.size(), 2u);
  EXPECT_EQ(chooser->asked[0].title, "Select a file for the Translator");
  EXPECT_EQ(chooser->asked[1].title, "Select a file for the Score");
  EXPECT_EQ(currentSolution->translator->modified, 1) << "cancelled, not written";
  EXPECT_EQ(currentSolution->score->modified, 0);
  EXPECT_EQ(currentSolution->user->modified, 0);
  EXPECT_EQ(currentSolution->hardware->modified, 0);
  EXPECT_EQ(tab(0), "Translator*");
  EXPECT_EQ(tab(3), "Hardware");
  EXPECT_FALSE(frame->toolBar->GetToolEnabled(ID_SAVE_ALL_TABS));
}

TEST_F(DocumentSaving, AnExportWritesPlainXmlThatBecomesTheFile) {
  open();
  frame->currentTab = 2;
  chooser->answers = {wxString(home.file("me.xml"))};
  command(ID_EXPORT_XML);
  EXPECT_EQ(currentSolution->fileuser, home.file("me.xml"));
  // Searching backwards from position 0 can match only at the very start, so rfind works as a
  // "starts with" test: 0 when the line begins with the XML declaration, npos otherwise.
  EXPECT_EQ(firstLine(home.file("me.xml")).rfind("<?xml", 0), 0u);
  command(wxID_SAVE);
  EXPECT_NE(firstLine(home.file("me.xml")).rfind("<?xml", 0), 0u) << "the tab's save writes the archive";

  chooser->answers = {std::nullopt};
  command(ID_EXPORT_XML);
  EXPECT_EQ(currentSolution->fileuser, home.file("me.xml")) << "a cancelled export does nothing";
}

TEST_F(DocumentSaving, AFailedWriteKeepsTheMarkAndSaysSo) {
  open();
  // A plain file now stands where the path below needs a folder, so opening "a file/song.tvp"
  // fails whatever the permissions of the account running the test.
  std::ofstream(home.file("a file")) << "in the way";
  const std::string unwritable = home.file("a file/song.tvp");
  // Naming the file directly keeps the chooser out of the way, so the save goes on to the write
  // and fails there rather than at a question.
  currentSolution->filescore = unwritable;
  currentSolution->score->modified = 1;
  frame->currentTab = 1;
  command(wxID_SAVE);
  EXPECT_EQ(currentSolution->score->modified, 1);
  EXPECT_EQ(tab(1), "Score*");
  EXPECT_EQ(log->count(wxLOG_Error, "Score save error " + unwritable), 1);

  // Nor is the solution's mark cleared by a solution file that could not be
  // written.
  frame->solutionFileName = home.file("a file/set.tvs");
  currentSolution->modified = 1;
  command(ID_SAVE_SOLUTION);
  EXPECT_EQ(log->count(wxLOG_Error, "Solution save error " + home.file("a file/set.tvs")), 1);
  EXPECT_EQ(currentSolution->modified, 1);
}

TEST_F(DocumentSaving, TheSolutionWritesItsDocumentsOnlyOnceItHasAFile) {
  open();
  currentSolution->user->modified = 1;
  // The single question is for the solution's own file. Cancelling it stops the command before the
  // user document, which has a name and could have been written without asking.
  chooser->answers = {std::nullopt};
  command(ID_SAVE_SOLUTION);
  EXPECT_EQ(chooser->asked.size(), 1u);
  EXPECT_EQ(currentSolution->user->modified, 1) << "no document written";

  // The first answer names the solution, the second the score, which still has no file. The user
  // document already has one and uses up no answer.
  chooser->answers = {wxString(home.file("set.tvs")), wxString(home.file("song.tvp"))};
  command(ID_SAVE_SOLUTION_AS);
  EXPECT_TRUE(fs::exists(home.file("set.tvs")));
  EXPECT_EQ(currentSolution->user->modified, 0);
  // Giving the score a file marks the solution as modified, as the first test shows, so a zero
  // here requires that mark to be cleared after the documents have taken their names.
  EXPECT_EQ(currentSolution->modified, 0);
  // The newest entry comes first. The score was added after the solution, which puts song.tvp at 0
  // and set.tvs at 1.
  EXPECT_EQ(frame->fileHistory->GetHistoryFile(0), home.file("song.tvp"));
  EXPECT_EQ(frame->fileHistory->GetHistoryFile(1), home.file("set.tvs")) << "only save-as lists the solution";

  chooser->answers = {std::nullopt};
  command(ID_SAVE_SOLUTION_AS);
  EXPECT_EQ(frame->solutionFileName, home.file("set.tvs")) << "a cancelled choice keeps the name";
}

TEST_F(DocumentSaving, TheSaveToolsAndTheDocumentCommandsFollowTheState) {
  open();
  frame->currentTab = 3;
  currentSolution->hardware->modified = 1;
  markDocumentChanged(*frame, true);
  refreshDocumentState(*frame);
  EXPECT_EQ(tab(3), "Hardware*");
  EXPECT_TRUE(frame->toolBar->GetToolEnabled(ID_SAVE_ALL_TABS));
  EXPECT_TRUE(frame->toolBar->GetToolEnabled(wxID_SAVE));
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_UNDO));
  EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(wxID_REDO));
  command(ID_SAVE_ALL_TABS);
  EXPECT_EQ(tab(3), "Hardware");
  EXPECT_FALSE(frame->toolBar->GetToolEnabled(ID_SAVE_ALL_TABS));
  EXPECT_FALSE(frame->toolBar->GetToolEnabled(wxID_SAVE));

  disableDocumentCommands(*frame);
  wxMenuBar& menus = *frame->GetMenuBar();
  // The casts give the braced list one element type: the wxWidgets ids and the program's own come
  // from different enumerations, and the loop could not deduce a common type from them.
  for (int id : {int(ID_OPEN_SCORE), int(ID_OPEN_USER), int(ID_OPEN_TRANSLATOR), int(ID_OPEN_HARDWARE),
                 int(ID_NEW_DOCUMENT), int(wxID_SAVE), int(ID_SAVE_ALL_TABS), int(wxID_SAVEAS), int(ID_OPEN_SOLUTION),
                 int(ID_NEW_SOLUTION), int(ID_SAVE_SOLUTION), int(ID_SAVE_SOLUTION_AS), int(wxID_EXIT)})
    EXPECT_FALSE(menus.IsEnabled(id)) << id;
  // Disabling covers a chosen group of commands and not the whole menu bar, so import and export
  // stay available.
  EXPECT_TRUE(menus.IsEnabled(ID_IMPORT_MIDI));
  EXPECT_TRUE(menus.IsEnabled(ID_EXPORT_XML));
  EXPECT_FALSE(frame->toolBar->GetToolEnabled(ID_OPEN_SCORE));
  enableDocumentCommands(*frame);
  EXPECT_TRUE(menus.IsEnabled(wxID_EXIT));
  EXPECT_TRUE(frame->toolBar->GetToolEnabled(ID_OPEN_SCORE));
  // Enabling the commands again does not switch everything on: Save All still follows the modified
  // marks, and those were cleared by the save above.
  EXPECT_FALSE(frame->toolBar->GetToolEnabled(ID_SAVE_ALL_TABS)) << "nothing modified";
}

TEST_F(DocumentSaving, YesAtTheCloseSavesEachModifiedDocumentOrKeepsTheProgram) {
  open();
  currentSolution->user->modified = 1;
  currentSolution->score->modified = 1;
  // The score has no file: its chooser is cancelled, so the close must not
  // lose it.
  chooser->answers = {std::nullopt};
  // One Yes covers both documents. The user document is written to the file it has, while the
  // score needs the chooser; its cancel makes close() return false without undoing the write
  // already made.
  dialogs.give({wxID_YES});
  EXPECT_FALSE(close());
  EXPECT_EQ(currentSolution->user->modified, 0) << "the user document was written";
  EXPECT_EQ(currentSolution->score->modified, 1);

  // The second close asks again because the score is still marked, so both the dialog and the
  // chooser need a fresh answer.
  chooser->answers = {wxString(home.file("song.tvp"))};
  dialogs.give({wxID_YES});
  EXPECT_TRUE(close());
  EXPECT_TRUE(fs::exists(home.file("song.tvp")));
  // These values are read back from the stored configuration, which shows that the close wrote
  // them out. wxFileHistory numbers its keys from 1, so "file1" is the most recent entry.
  EXPECT_EQ(storedConfig()->Read("fic/score", ""), home.file("song.tvp"));
  EXPECT_EQ(storedConfig()->Read("file1", ""), home.file("song.tvp")) << "the recent files are stored";
}
}  // namespace

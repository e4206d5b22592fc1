// Solutions, the recent-file list and the MIDI import from the main window.

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "app/files/document_saving.h"
#include "app/files/undo_history.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "documents/solution_document.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "tests/app/files/document_command_fixture.h"
#include "tests/support/tiny_midi_file.h"
#include "ui/document_files.h"

namespace {
namespace fs = std::filesystem;

using SolutionCommands = DocumentCommandTest;

// A solution file naming the documents as they now stand, the user's under
// a name of its own.
std::string writeSolution(const TempFolder& home) {
  // Only the solution file is checked for here. Tests that need me.tvu on disk with its 7 units
  // per line follow this call with saveDocument for the user document.
  currentSolution->fileuser = home.file("me.tvu");
  currentSolution->user->unitperline = 7;
  // EXPECT_TRUE is used because ASSERT_TRUE returns without a value on failure and so cannot
  // compile in a function that returns a string.
  EXPECT_TRUE(saveSolutionXml(home.file("set.tvs")));
  return home.file("set.tvs");
}

TEST_F(SolutionCommands, OpeningASolutionLoadsItsFourDocuments) {
  open();
  const std::string set = writeSolution(home);
  saveDocument(*frame, userDocument, false);
  // The live state is moved away from what was saved: another user file and 16 instead of 7.
  // Finding me.tvu and 7 afterwards can then only come from reading the solution and the document
  // it names.
  currentSolution->fileuser = dataFolder() + "/default.tvu";
  currentSolution->user->unitperline = 16;
  // With the marks cleared there is nothing to save first, so the command goes straight to the
  // chooser.
  currentSolution->modified = 0;
  currentSolution->user->modified = 0;
  chooser->answers = {wxString(set)};
  command(ID_OPEN_SOLUTION);
  EXPECT_TRUE(dialogs.asked().empty());
  EXPECT_EQ(chooser->asked.at(0).name, "*.tvs");
  EXPECT_EQ(frame->solutionFileName, set);
  EXPECT_EQ(currentSolution->fileuser, home.file("me.tvu"));
  EXPECT_EQ(currentSolution->user->unitperline, 7);
  EXPECT_EQ(currentSolution->modified, 0);
  EXPECT_EQ(frame->fileHistory->GetHistoryFile(0), set);
  // The root item shows the file's name without folder or extension: me.tvu appears as "me".
  EXPECT_EQ(userTreeCtrl->GetItemText(userTreeCtrl->GetRootItem()), "me");
}

TEST_F(SolutionCommands, ANewSolutionHasDefaultDocumentsWithoutFiles) {
  open();
  // A name is set beforehand so that its disappearance shows the command cleared it.
  frame->solutionFileName = home.file("old.tvs");
  command(ID_NEW_SOLUTION);
  EXPECT_EQ(frame->solutionFileName, "");
  for (const std::string* name : {&currentSolution->filehardware, &currentSolution->fileuser,
                                  &currentSolution->filemapper, &currentSolution->filescore})
    EXPECT_EQ(*name, "");
  for (int kind = 0; kind < 4; ++kind) EXPECT_FALSE(frame->notebook->GetPageText(kind).EndsWith("*")) << kind;
  EXPECT_EQ(frame->notebook->GetPageText(scoreDocument), "Score");
  // Taking away the four file names does not count as a change to the solution, although giving a
  // document a new file does.
  EXPECT_EQ(currentSolution->modified, 0);
}

TEST_F(SolutionCommands, ARecentEntryLoadsByItsExtensionOnly) {
  open();
  const std::string set = writeSolution(home);
  // A score of its own to reopen.
  currentSolution->filescore = home.file("song.tvp");
  // The file on disk gets the name "Bourree". The name is changed in memory later, so the reload
  // can tell which version it read.
  currentSolution->score->name = "Bourree";
  saveDocument(*frame, scoreDocument, false);
  // Each addition goes to the front of the list, so a.TVP is pushed down by b.xml and both by
  // song.tvp: the final positions are 2, 1 and 0.
  for (const char* entry : {"/music/a.TVP", "/music/b.xml"}) addToFileHistory(*frame, entry);
  addToFileHistory(*frame, wxString(home.file("song.tvp")));
  // Most recent first: song.tvp, b.xml, a.TVP, then what saving added.
  ASSERT_EQ(frame->fileHistory->GetHistoryFile(1), "/music/b.xml");

  currentSolution->score->name = "changed";
  currentSolution->score->modified = 1;
  for (int entry : {1, 2}) {
    // The ids from wxID_FILE1 on are consecutive, so adding the position selects the entry: 1
    // sends b.xml and 2 sends a.TVP. Neither path has to exist, since the extension alone decides
    // that nothing is opened.
    wxCommandEvent event(wxEVT_MENU, wxID_FILE1 + entry);
    frame->ProcessWindowEvent(event);
  }
  EXPECT_TRUE(dialogs.asked().empty()) << ".xml and .TVP do nothing";
  EXPECT_EQ(currentSolution->score->name, "changed");

  // The changed score is written to its own file first, then the entry read.
  dialogs.give({wxID_YES});
  command(wxID_FILE1);
  EXPECT_EQ(dialogs.asked().size(), 1u);
  // The order of save and load is what this checks. Reading first would bring back "Bourree";
  // writing first puts "changed" on disk, and the load then returns the same text with the mark
  // cleared.
  EXPECT_EQ(currentSolution->score->name, "changed") << "what Yes saved is what reloads";
  EXPECT_EQ(currentSolution->score->modified, 0);
  EXPECT_EQ(frame->fileHistory->GetHistoryFile(0), home.file("song.tvp")) << "the list keeps its order";
  EXPECT_EQ(frame->fileHistory->GetHistoryFile(1), "/music/b.xml");

  // A solution entry whose file was deleted leaves the documents alone,
  // and the list.
  const wxString solutionFile = frame->solutionFileName;
  addToFileHistory(*frame, wxString(set));
  // The file goes only after it has been listed, so the entry points at nothing when it is chosen.
  fs::remove(set);
  currentSolution->score->name = "kept";
  command(wxID_FILE1);
  EXPECT_EQ(log->count(wxLOG_Error, "Error opening Solution file " + set), 1);
  EXPECT_EQ(currentSolution->score->name, "kept");
  EXPECT_EQ(frame->solutionFileName, solutionFile);
  // The solution stood at position 0 before the command. Finding song.tvp there means the entry of
  // the missing file was dropped and the others moved up, unlike a damaged file, whose entry
  // stays.
  EXPECT_EQ(frame->fileHistory->GetHistoryFile(0), home.file("song.tvp"));
}

TEST_F(SolutionCommands, AReopenedRecentFileKeepsItsPlaceAndTheTabInFront) {
  open();
  // Document kinds start at 0, so -1 cannot be mistaken for one of them.
  constexpr int kSolution = -1;
  struct Case {
    const char* file;
    int kind;
    int front;
  };
  // In each case the tab in front belongs to a different document from the one being opened, so a
  // load that brought its own tab forward would be noticed.
  const Case cases[] = {
      {"song.tvp", scoreDocument, userDocument},    {"me.tvu", userDocument, translatorDocument},
      {"rig.tvm", hardwareDocument, scoreDocument}, {"map.tvt", translatorDocument, hardwareDocument},
      {"set.tvs", kSolution, translatorDocument},
  };
  for (const Case& c : cases) {
    if (c.kind == kSolution) continue;
    // The member access binds tighter than ->*, so documentFile(kind).fileName is evaluated first.
    // It yields a pointer to the member holding that kind's file name, which is then applied to
    // the solution.
    currentSolution->*documentFile(c.kind).fileName = home.file(c.file);
    saveDocument(*frame, c.kind, false);
  }
  // The solution is written only after the loop has given all four documents their files, so that
  // it names those files and opening it in the last case finds them.
  ASSERT_TRUE(saveSolutionXml(home.file("set.tvs")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const wxString path = home.file(c.file);
    // The newer entry is added second and pushes the tested file to position 1, which is why
    // wxID_FILE2 opens it. Had the file been on top already, moving it to the front on reopening
    // would go unseen.
    addToFileHistory(*frame, path);
    addToFileHistory(*frame, "/music/newer.tvp");
    frame->notebook->SetSelection(c.front);
    currentSolution->modified = 0;
    command(wxID_FILE2);
    settle(20);
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(
        c.kind == kSolution ? frame->solutionFileName.utf8_string() : currentSolution->*documentFile(c.kind).fileName,
        path.utf8_string())
        << "read";
    EXPECT_EQ(frame->fileHistory->GetHistoryFile(0), "/music/newer.tvp");
    EXPECT_EQ(frame->fileHistory->GetHistoryFile(1), path) << "kept its place";
    EXPECT_EQ(frame->notebook->GetSelection(), c.front);
    EXPECT_EQ(frame->currentTab, c.front);
    auto* front = dynamic_cast<tavuTree*>(frame->notebook->GetPage(c.front));
    // Having no tree selected is accepted as well. What must not happen is that loading a document
    // behind the front tab leaves its hidden tree as the selected one.
    EXPECT_TRUE(!frame->selectedTree || frame->selectedTree == front) << "what shows is the front tab's";
  }
}

// A damaged file stays in the list, to be opened again once mended; a
// failed open names nothing after it.
TEST_F(SolutionCommands, ADamagedRecentFileStaysListedAndTakesNoName) {
  open();
  const std::string damaged = home.file("damaged.tvu");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // command tries to read it.
  std::ofstream(damaged) << "not a document";
  const std::string user = currentSolution->fileuser;
  addToFileHistory(*frame, wxString(damaged));
  command(wxID_FILE1);
  EXPECT_EQ(log->count(wxLOG_Error, "Error opening User file " + damaged), 1);
  EXPECT_EQ(currentSolution->fileuser, user);
  // A file that exists but cannot be read keeps its entry; only the missing solution file in the
  // earlier test lost its place.
  EXPECT_EQ(frame->fileHistory->GetHistoryFile(0), damaged);
}

TEST_F(SolutionCommands, AnEntryWhoseExtensionIsNotInLowerCaseIsLeftAlone) {
  open();
  const std::string set = writeSolution(home);
  saveDocument(*frame, userDocument, false);
  const wxString solutionFile = frame->solutionFileName;
  // Files that would load as a solution or a user document.
  const std::pair<const char*, std::string> entries[] = {
      {"set.TVS", set}, {"set.Tvs", set}, {"me.TVU", home.file("me.tvu")}, {"set.xml", set}};
  for (const auto& [name, source] : entries) {
    SCOPED_TRACE(name);
    fs::copy_file(source, home.file(name), fs::copy_options::overwrite_existing);
    addToFileHistory(*frame, wxString(home.file(name)));
    // Any question would be asked, and answered by a load.
    currentSolution->modified = 1;
    for (int kind = 0; kind < 4; ++kind) *documentModified(*currentSolution, kind) = 1;
    // The saved user document holds 7, so 16 still being there after the command shows that
    // nothing was read over it.
    currentSolution->user->unitperline = 16;
    // Comparing with the count taken just before the command leaves out errors logged earlier,
    // during the start or a previous pass.
    const int errors = log->count(wxLOG_Error, "");
    dialogs.clear();
    dialogs.give({wxID_NO});
    command(wxID_FILE1);
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(frame->solutionFileName, solutionFile);
    EXPECT_EQ(currentSolution->fileuser, home.file("me.tvu"));
    EXPECT_EQ(currentSolution->user->unitperline, 16) << "nothing read";
    EXPECT_EQ(currentSolution->modified, 1);
    EXPECT_EQ(log->count(wxLOG_Error, ""), errors) << "nothing said";
  }
}

// The start marks the solution as the configuration names its documents:
// that alone asks nothing, and no answer writes the solution file.
TEST_F(SolutionCommands, TheQuestionBeforeAnotherSolutionNamesWhatItSavesAndLeavesTheSolutionFile) {
  open();
  const std::string set = writeSolution(home);
  frame->solutionFileName = set;
  // Reads the whole file as it stands at each call, so the same lambda supplies the contents
  // before and after the commands.
  const auto solutionBytes = [&set] {
    std::ifstream in(set);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = solutionBytes();
  for (int kind = 0; kind < 4; ++kind) *documentModified(*currentSolution, kind) = 0;
  // Only the solution itself is marked, with all four documents clean. This mark puts no star on a
  // tab, and the question goes by the documents' marks.
  currentSolution->modified = 1;
  command(ID_OPEN_SOLUTION);
  EXPECT_TRUE(dialogs.asked().empty()) << "nothing has a '*' on its tab";
  ASSERT_EQ(chooser->asked.size(), 1u);

  // The score gets a file name so that Yes can write it without a chooser. The same name shows up
  // in the question without folder or extension, as 'feelings-notes'.
  currentSolution->filescore = home.file("feelings-notes.tvp");
  currentSolution->score->modified = 1;
  currentSolution->user->modified = 1;
  dialogs.give({wxID_YES});
  command(ID_OPEN_SOLUTION);
  ASSERT_EQ(dialogs.asked().size(), 1u);
  // Only the two modified documents are named, the score before the user document as in the order
  // of the tabs. The marked solution is not mentioned, since Yes does not write it.
  EXPECT_EQ(dialogs.asked()[0].message, "Score 'feelings-notes', User 'me': save before closing?");
  EXPECT_TRUE(dialogs.asked()[0].style & wxCANCEL_DEFAULT) << "Return writes nothing";
  EXPECT_TRUE(fs::exists(home.file("feelings-notes.tvp")));
  EXPECT_EQ(currentSolution->score->modified, 0);
  EXPECT_EQ(currentSolution->user->modified, 0);
  // The score has taken a file name since the solution was written, so a rewritten solution would
  // differ from the earlier bytes.
  EXPECT_EQ(solutionBytes(), before) << "only saving the solution writes it";
}

TEST_F(SolutionCommands, AnImportedScoreIsUnsavedAndItsFirstSaveAsksWhere) {
  open();
  const std::string midi = home.file("song.mid");
  // A single note: 0x90 starts key 60 at velocity 100 on the first channel, and 0x80 ends it 480
  // ticks later.
  writeTinyMidiFile(midi, {{0, {0x90, 60, 100}}, {480, {0x80, 60, 0}}});
  // The score has a file before the import so that the clearing can be seen. If the name stayed,
  // the next save would write the imported music over before.tvp without asking.
  currentSolution->filescore = home.file("before.tvp");
  currentSolution->score->name = "before";
  updateUndoHistory(*frame, true, true, scoreDocument);
  chooser->answers = {wxString(midi)};
  command(ID_IMPORT_MIDI);
  EXPECT_EQ(chooser->asked.at(0).name, "*.mid");
  EXPECT_EQ(currentSolution->filescore, "") << "no file is named that was never written";
  EXPECT_FALSE(fs::exists(home.file("song.tvp"))) << "nothing written";
  EXPECT_EQ(currentSolution->score->modified, 1);
  EXPECT_EQ(frame->notebook->GetPageText(scoreDocument), "Score*");
  EXPECT_FALSE(currentSolution->scoreUndo.canUndo) << "the history restarts";
  EXPECT_GT(currentSolution->score->systems.count(), 1);

  // The first save asks, offering the MIDI file's name among the user's
  // documents rather than beside the MIDI file.
  frame->currentTab = scoreDocument;
  chooser->answers = {std::nullopt};
  command(wxID_SAVE);
  ASSERT_EQ(chooser->asked.size(), 2u);
  EXPECT_TRUE(chooser->asked[1].save);
  EXPECT_EQ(chooser->asked[1].folder, wxStandardPaths::Get().GetDocumentsDir());
  // The suggestion keeps the base name and takes the score's extension: song.mid becomes song.tvp.
  EXPECT_EQ(chooser->asked[1].name, "song.tvp");
  EXPECT_EQ(currentSolution->score->modified, 1) << "a cancelled save keeps the mark";

  chooser->answers = {wxString(home.file("kept.tvp"))};
  command(wxID_SAVE);
  EXPECT_TRUE(fs::exists(home.file("kept.tvp")));
  EXPECT_EQ(currentSolution->filescore, home.file("kept.tvp"));
  EXPECT_EQ(currentSolution->score->modified, 0);
  EXPECT_EQ(frame->notebook->GetPageText(scoreDocument), "Score");
  command(wxID_SAVE);
  // The three questions are the import's own, the cancelled save and the save that named kept.tvp;
  // this last save adds none.
  EXPECT_EQ(chooser->asked.size(), 3u) << "once named, saved without asking";
}

// GTK's filters tell cases apart: the one shown first must list each
// extension of the files the import reads in both.
TEST_F(SolutionCommands, TheImportsFirstFilterShowsEveryMidiFile) {
  open();
  // Cancelling is enough, since the test needs only the wildcard passed with the question.
  chooser->answers = {std::nullopt};
  command(ID_IMPORT_MIDI);
  ASSERT_EQ(chooser->asked.size(), 1u);
  // A wildcard alternates descriptions and pattern lists, separated by bars. From
  // "MIDI|*.mid;*.MID|All|*", AfterFirst drops "MIDI", BeforeFirst keeps "*.mid;*.MID", and the
  // split gives two patterns.
  const wxArrayString patterns = wxSplit(chooser->asked[0].wildcard.AfterFirst('|').BeforeFirst('|'), ';');
  // The score file at the end is the counter-example: a filter as wide as "*" would list all the
  // MIDI names but fail there.
  const std::pair<const char*, bool> files[] = {
      {"song.mid", true}, {"SONG.MID", true}, {"song.midi", true}, {"SONG.MIDI", true},
      {"song.kar", true}, {"SONG.KAR", true}, {"song.tvp", false},
  };
  for (const auto& [file, shown] : files) {
    SCOPED_TRACE(file);
    const wxString name = file;
    // wxMatchWild compares case, so "*.mid" does not match SONG.MID and the filter must carry both
    // spellings. The last argument only turns off the special treatment of names beginning with a
    // dot.
    EXPECT_EQ(std::any_of(patterns.begin(), patterns.end(),
                          [&](const wxString& pattern) { return wxMatchWild(pattern, name, false); }),
              shown);
  }
}

TEST_F(SolutionCommands, AMidiFileThatCannotBeReadLeavesTheScore) {
  open();
  currentSolution->filescore = home.file("mine.tvp");
  currentSolution->score->name = "mine";
  // The file exists and can be opened, so the failure comes from its contents rather than from a
  // missing path.
  std::ofstream(home.file("broken.mid")) << "not a MIDI file";
  chooser->answers = {wxString(home.file("broken.mid"))};
  command(ID_IMPORT_MIDI);
  EXPECT_EQ(log->count(wxLOG_Error, "Error opening MIDI file " + home.file("broken.mid")), 1);
  EXPECT_EQ(currentSolution->score->name, "mine");
  // A successful import clears the score's file name, so its survival here shows that neither the
  // name nor the score is replaced unless the MIDI file could be read.
  EXPECT_EQ(currentSolution->filescore, home.file("mine.tvp"));
}
}  // namespace

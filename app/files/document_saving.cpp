// Writing the documents and the solution, choosing their files, and showing
// which documents hold changes not yet written.

#include "app/files/document_saving.h"

#include <wx/busyinfo.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "app/edit/edit_menu_state.h"
#include "app/files/file_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/tab_titles.h"
#include "app/shell/window_globals.h"
#include "app/shell/window_titles.h"
#include "app/trees/document_trees.h"
#include "app/trees/item_labels.h"
#include "app/trees/tree_relabels.h"
#include "documents/solution_document.h"
#include "engine/solution.h"
#include "ui/document_files.h"
#include "ui/file_chooser.h"
#include "ui/translate.h"

namespace {
// The commands a settings page's unapplied change withdraws.
constexpr int kDocumentCommands[] = {ID_OPEN_SCORE,    ID_OPEN_USER,    ID_OPEN_TRANSLATOR, ID_OPEN_HARDWARE,
                                     ID_NEW_DOCUMENT,  wxID_SAVE,       ID_SAVE_ALL_TABS,   wxID_SAVEAS,
                                     ID_OPEN_SOLUTION, ID_NEW_SOLUTION, ID_SAVE_SOLUTION,   ID_SAVE_SOLUTION_AS,
                                     wxID_EXIT};
}  // namespace

// A true result does not prove that the file was written: a failed write is logged and still
// returns true. A caller that must know looks at the modified mark afterwards, as
// askToSaveBeforeReplacing does.
bool saveDocument(tavuDurmelin& frame, int kind, bool plainXml) {
  TavuSolution* solution = currentSolution;
  if (!solution) return false;
  const DocumentFile& file = documentFile(kind);
  if ((solution->*file.fileName).empty() && !chooseDocumentFile(frame, kind)) return false;
  {
    wxBusyCursor busy;
    if (file.write(plainXml)) {
      if (std::uint8_t* modified = documentModified(*solution, kind)) *modified = 0;
    } else {
      // The document keeps its mark: its changes are still only here.
      wxLogError("%s %s", tr(file.saveFailure), wxString::FromUTF8(solution->*file.fileName));
    }
    // Taken after the write, so that the stored time is that of the score file as it now stands on
    // disk.
    if (kind == 1) solution->scoreFileTime = fileModificationTime(solution->filescore);
  }
  refreshDocumentState(frame);
  return true;
}

bool chooseDocumentFile(tavuDurmelin& frame, int kind) {
  TavuSolution* solution = currentSolution;
  if (!solution) return false;
  const DocumentFile& file = documentFile(kind);
  const std::string& name = solution->*file.fileName;
  // An imported score has no file name yet, so the chooser starts from the suggested one: for
  // song.tvp in the documents folder, it opens that folder with song.tvp filled in.
  const wxFileName current(kind == 1 && name.empty() ? frame.importedScoreName : wxString::FromUTF8(name));
  FileChoice choice{tr(file.chooserTitle), tr(file.wildcard), current.GetPath(), current.GetFullName(), true};
  wxString path;
  if (!fileChooser().choose(&frame, choice, path)) return false;
  // The file names belong to the solution, so choosing another one for a document changes the
  // solution too. Nothing is touched before this point, and a cancel leaves everything as it was.
  solution->modified = 1;
  addToFileHistory(frame, path);
  solution->*file.fileName = path.utf8_string();
  if (kind == 1) frame.importedScoreName.clear();
  return !path.empty();
}

bool chooseSolutionFile(tavuDurmelin& frame) {
  FileChoice choice{tr("Selectionner un fichier pour la solution"), tr("TavuSolution (*.tvs)|*.tvs;*.TVS"),
                    wxEmptyString, frame.solutionFileName, true};
  wxString path;
  if (!fileChooser().choose(&frame, choice, path)) return false;
  frame.solutionFileName = path;
  return !path.empty();
}

bool saveSolutionAndReport(tavuDurmelin& frame) {
  TavuSolution* solution = currentSolution;
  if (!solution) return false;
  if (frame.solutionFileName.empty() && !chooseSolutionFile(frame)) return false;
  // The documents go first: one without a file asks for it here, and the solution written below
  // must hold that name. The choice also marks the solution modified, which is cleared only once
  // the solution file is written. Refusing a file for one document does not stop the others.
  for (int kind = 0; kind < 4; ++kind) saveDocument(frame, kind, false);
  bool written;
  {
    wxBusyCursor busy;
    written = saveSolutionXml(frame.solutionFileName.utf8_string());
  }
  if (!written) wxLogError("%s %s", tr("Erreur sauvegarde de la solution"), frame.solutionFileName);
  updateFrameTitle(frame);
  // A solution file that could not be written still needs writing.
  if (written) solution->modified = 0;
  // True also after a failed write, which shows only in the logged error and the mark left on the
  // solution.
  return true;
}

bool saveHardwareDocument(tavuDurmelin& frame) { return saveDocument(frame, 3, false); }

bool saveUserDocument(tavuDurmelin& frame) { return saveDocument(frame, 2, false); }

// A path already in the list moves to the top instead of appearing twice. Without a history
// nothing happens.
void addToFileHistory(tavuDurmelin& frame, const wxString& path) {
  if (frame.fileHistory) frame.fileHistory->AddFileToHistory(path);
}

void markDocumentChanged(tavuDurmelin& frame, bool solutionModified) {
  TavuSolution* solution = currentSolution;
  if (!solution) return;
  frame.editMenu->Enable(wxID_UNDO, true);
  frame.editMenu->Enable(wxID_REDO, false);
  // The flag is set both ways: a solution just loaded passes false to clear it.
  solution->modified = solutionModified ? 1 : 0;
  if (frame.toolBar) {
    frame.toolBar->EnableTool(ID_SAVE_ALL_TABS, solutionModified);
    frame.toolBar->EnableTool(wxID_SAVE, isDocumentModified(*solution, frame.currentTab));
  }
}

void disableDocumentCommands(tavuDurmelin& frame) {
  updateEditMenu(frame);
  for (int id : kDocumentCommands) frame.GetMenuBar()->Enable(id, false);
  if (!frame.toolBar) return;
  for (int id : {int(ID_SAVE_ALL_TABS), int(wxID_SAVE), int(ID_OPEN_SCORE)}) frame.toolBar->EnableTool(id, false);
}

void enableDocumentCommands(tavuDurmelin& frame) {
  updateEditMenu(frame);
  // The menu entries all come back whatever the marks say; on the tool bar the two save buttons
  // follow the marks.
  for (int id : kDocumentCommands) frame.GetMenuBar()->Enable(id, true);
  TavuSolution* solution = currentSolution;
  if (!frame.toolBar || !solution) return;
  bool anyModified = false;
  // With only the user document modified, the button that saves all is enabled, and the plain save
  // button only while the user tab is in front.
  for (int kind : {1, 3, 0, 2}) anyModified = anyModified || isDocumentModified(*solution, kind);
  frame.toolBar->EnableTool(ID_SAVE_ALL_TABS, anyModified);
  frame.toolBar->EnableTool(wxID_SAVE, isDocumentModified(*solution, frame.currentTab));
  frame.toolBar->EnableTool(ID_OPEN_SCORE, true);
}

void refreshDocumentState(tavuDurmelin& frame) {
  updateTabTitles(*frame.notebook);
  updateFrameTitle(frame);
  refreshRootLabels();
  // A page applied, a user document loaded or a step undone may have
  // changed how notes are named.
  frame.followNoteNames();
}

void refreshRootLabels() {
  // The casts bring the four tree types to their common base so that one loop serves them; a null
  // tree or one without a root yet is passed over.
  for (tavuTree* tree : {static_cast<tavuTree*>(hardwareTreeCtrl.get()), static_cast<tavuTree*>(userTreeCtrl.get()),
                         static_cast<tavuTree*>(translatorTreeCtrl.get()), static_cast<tavuTree*>(scoreTreeCtrl.get())})
    if (tree && tree->GetRootItem().IsOk()) tree->setRootItemText(refreshItemLabel(*tree, tree->GetRootItem()));
}

void saveAllDocuments(tavuDurmelin& frame) {
  // Each document is written whether modified or not. One without a file brings up the chooser,
  // and cancelling it skips that document alone.
  for (int kind = 0; kind < 4; ++kind) saveDocument(frame, kind, false);
  TavuSolution* solution = currentSolution;
  if (frame.toolBar && solution) {
    frame.toolBar->EnableTool(ID_SAVE_ALL_TABS, false);
    frame.toolBar->EnableTool(wxID_SAVE, isDocumentModified(*solution, frame.currentTab));
  }
  updateFrameTitle(frame);
}

void saveSolutionUnderNewName(tavuDurmelin& frame) {
  if (!chooseSolutionFile(frame)) return;
  addToFileHistory(frame, frame.solutionFileName);
  saveSolutionAndReport(frame);
}

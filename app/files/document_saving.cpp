// Writing the documents and the solution, choosing their files, and showing
// which documents hold changes not yet written.

#include <wx/busyinfo.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/translation.h>
#include <wx/utils.h>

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

bool tavuDurmelin::saveDocument(int kind, bool plainXml) {
  TavuSolution* solution = currentSolution;
  if (!solution) return false;
  const DocumentFile& file = documentFile(kind);
  if ((solution->*file.fileName).empty() && !chooseDocumentFile(kind)) return false;
  {
    wxBusyCursor busy;
    if (file.write(plainXml)) {
      if (std::uint8_t* modified = documentModified(*solution, kind)) *modified = 0;
    } else {
      // The document keeps its mark: its changes are still only here.
      wxLogError("%s %s", tr(file.saveFailure), wxString::FromUTF8(solution->*file.fileName));
    }
    if (kind == 1) solution->scoreFileTime = fileModificationTime(solution->filescore);
  }
  refreshDocumentState();
  return true;
}

bool tavuDurmelin::chooseDocumentFile(int kind) {
  TavuSolution* solution = currentSolution;
  if (!solution) return false;
  const DocumentFile& file = documentFile(kind);
  const std::string& name = solution->*file.fileName;
  const wxFileName current(kind == 1 && name.empty() ? importedScoreName : wxString::FromUTF8(name));
  FileChoice choice{tr(file.chooserTitle), tr(file.wildcard), current.GetPath(), current.GetFullName(), true};
  wxString path;
  if (!fileChooser().choose(this, choice, path)) return false;
  solution->modified = 1;
  addToFileHistory(path);
  solution->*file.fileName = path.utf8_string();
  if (kind == 1) importedScoreName.clear();
  return !path.empty();
}

bool tavuDurmelin::chooseSolutionFile() {
  FileChoice choice{tr("Selectionner un fichier pour la solution"), tr("TavuSolution (*.tvs)|*.tvs;*.TVS"),
                    wxEmptyString, solutionFileName, true};
  wxString path;
  if (!fileChooser().choose(this, choice, path)) return false;
  solutionFileName = path;
  return !path.empty();
}

bool tavuDurmelin::saveSolutionAndReport() {
  TavuSolution* solution = currentSolution;
  if (!solution) return false;
  if (solutionFileName.empty() && !chooseSolutionFile()) return false;
  for (int kind = 0; kind < 4; ++kind) saveDocument(kind, false);
  bool written;
  {
    wxBusyCursor busy;
    written = saveSolutionXml(solutionFileName.utf8_string());
  }
  if (!written) wxLogError("%s %s", tr("Erreur sauvegarde de la solution"), solutionFileName);
  updateFrameTitle(*this);
  // A solution file that could not be written still needs writing.
  if (written) solution->modified = 0;
  return true;
}

bool tavuDurmelin::saveHardwareDocument() { return saveDocument(3, false); }

bool tavuDurmelin::saveUserDocument() { return saveDocument(2, false); }

void tavuDurmelin::addToFileHistory(const wxString& path) {
  if (fileHistory) fileHistory->AddFileToHistory(path);
}

void tavuDurmelin::markDocumentChanged(bool solutionModified) {
  TavuSolution* solution = currentSolution;
  if (!solution) return;
  editMenu->Enable(wxID_UNDO, true);
  editMenu->Enable(wxID_REDO, false);
  solution->modified = solutionModified ? 1 : 0;
  if (toolBar) {
    toolBar->EnableTool(ID_SAVE_ALL_TABS, solutionModified);
    toolBar->EnableTool(wxID_SAVE, isDocumentModified(*solution, currentTab));
  }
}

void tavuDurmelin::disableDocumentCommands() {
  updateEditMenu();
  for (int id : kDocumentCommands) GetMenuBar()->Enable(id, false);
  if (!toolBar) return;
  for (int id : {int(ID_SAVE_ALL_TABS), int(wxID_SAVE), int(ID_OPEN_SCORE)}) toolBar->EnableTool(id, false);
}

void tavuDurmelin::enableDocumentCommands() {
  updateEditMenu();
  for (int id : kDocumentCommands) GetMenuBar()->Enable(id, true);
  TavuSolution* solution = currentSolution;
  if (!toolBar || !solution) return;
  bool anyModified = false;
  for (int kind : {1, 3, 0, 2}) anyModified = anyModified || isDocumentModified(*solution, kind);
  toolBar->EnableTool(ID_SAVE_ALL_TABS, anyModified);
  toolBar->EnableTool(wxID_SAVE, isDocumentModified(*solution, currentTab));
  toolBar->EnableTool(ID_OPEN_SCORE, true);
}

void tavuDurmelin::refreshDocumentState() {
  updateTabTitles(*notebook);
  updateFrameTitle(*this);
  refreshRootLabels();
  // A page applied, a user document loaded or a step undone may have
  // changed how notes are named.
  followNoteNames();
}

void tavuDurmelin::refreshRootLabels() {
  for (tavuTree* tree : {static_cast<tavuTree*>(hardwareTreeCtrl.get()), static_cast<tavuTree*>(userTreeCtrl.get()),
                         static_cast<tavuTree*>(translatorTreeCtrl.get()), static_cast<tavuTree*>(scoreTreeCtrl.get())})
    if (tree && tree->GetRootItem().IsOk()) tree->setRootItemText(refreshItemLabel(*tree, tree->GetRootItem()));
}

void saveAllDocuments(tavuDurmelin& frame) {
  for (int kind = 0; kind < 4; ++kind) frame.saveDocument(kind, false);
  TavuSolution* solution = currentSolution;
  if (frame.toolBar && solution) {
    frame.toolBar->EnableTool(ID_SAVE_ALL_TABS, false);
    frame.toolBar->EnableTool(wxID_SAVE, isDocumentModified(*solution, frame.currentTab));
  }
  updateFrameTitle(frame);
}

void saveSolutionUnderNewName(tavuDurmelin& frame) {
  if (!frame.chooseSolutionFile()) return;
  frame.addToFileHistory(frame.solutionFileName);
  frame.saveSolutionAndReport();
}

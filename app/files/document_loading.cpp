// Reading the documents into the main window: each load rebuilds its tree,
// restarts its undo history and refreshes the titles; the opens and news,
// and the front tab's File menu labels.

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <vector>

#include "app/shell/main_frame.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "documents/document_loads.h"
#include "engine/hardware_startup.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "ui/document_files.h"
#include "ui/file_chooser.h"
#include "ui/panel_pages.h"
#include "ui/translate.h"
#include "windows/score_window.h"

namespace {
struct DocumentOpening {
  const char* title;
  const char* wildcard;
  const char* pattern;
  const char* newLabel;
  const char* saveLabel;
  const char* saveAsLabel;
  const char* help;
};

const DocumentOpening kOpenings[] = {
    {"Selectionner un fichier pour le Translateur", "TavuTranslateur (*.tvt)|*.tvt;*.TVT|XML (*.xml)|*.xml;*.XML",
     "*.tvt", "Nouveau Translateur", "Enregistrer Translateur", "Enregistrer Translateur sous ...",
     "Parametrage de la Translation d'accords\n"},
    {"Selectionner un fichier Partition", "TavuPartition (*.tvp)|*.tvp;*.TVP|XML (*.xml)|*.xml;*.XML", "*.tvp",
     "Nouvelle Partition", "Enregistrer Partition", "Enregistrer Partition sous ...",
     "Parametrage de la Partition classique\n"},
    {"Selectionner une fichier Utilisateur", "TavuUtilisateur (*.tvu)|*.tvu;*.TVU|XML (*.xml)|*.xml;*.XML", "*.tvu",
     "Nouvel Utilisateur", "Enregistrer Utilisateur", "Enregistrer Utilisateur sous ...",
     "Parametrage associe a un Utilisateur\n"},
    {"Selectionner un fichier pour le Materiel", "TavuMateriel (*.tvm)|*.tvm;*.TVM|XML (*.xml)|*.xml;*.XML", "*.tvm",
     "Nouveau Materiel", "Enregistrer Materiel", "Enregistrer Materiel sous ...",
     "Parametrage du Materiel a utiliser\n"},
};

// The user's choice to start the music from neutral with new documents.
void applyUserResets() {
  TavuUtilisateur* user = currentSolution->user.get();
  if (!user) return;
  if (user->resetmixer) resetUserVolumes(*user);
  if (user->resettranspose) user->transpose = 0;
}
}  // namespace

bool tavuDurmelin::isFrontTree(const tavuTree& tree) const { return notebook && notebook->GetCurrentPage() == &tree; }

void tavuDurmelin::selectTreeItem(tavuTree& tree, const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  tree.SelectItem(item);
  // The root a build adds is selected already, and raises no event.
  if (isFrontTree(tree) && (selectedTree != &tree || selectedItem != item)) dispatchTreeItem(tree, item);
}

void tavuDurmelin::selectTreeRoot(tavuTree& tree) { selectTreeItem(tree, tree.GetRootItem()); }

bool tavuDurmelin::loadHardwareDocument() {
  // The read replaces the record; a start-up that falls short leaves the
  // mark the document had.
  const std::uint8_t before = currentSolution->hardware ? currentSolution->hardware->modified : 0;
  bool started;
  {
    wxBusyCursor busy;
    started = loadHardwareLocked(currentSolution->filehardware);
  }
  currentSolution->hardware->modified = started ? 0 : before;
  if (tavuTreeHardware* tree = hardwareTreeCtrl) {
    tree->buildHardwareTree();
    selectTreeRoot(*tree);
  }
  updateUndoHistory(true, false, hardwareDocument);
  refreshDocumentState();
  clearPage();
  return started;
}

bool tavuDurmelin::loadUserDocument() {
  bool read;
  {
    wxBusyCursor busy;
    read = loadUserLocked(currentSolution->fileuser);
  }
  // A failed read leaves the record as it was, changes and all.
  if (read)
    currentSolution->user->modified = 0;
  else
    wxLogError(tr("Erreur ouverture fichier Utilisateur %s"), wxString::FromUTF8(currentSolution->fileuser));
  if (tavuTreeUser* tree = userTreeCtrl) {
    tree->buildUserTree();
    selectTreeRoot(*tree);
  }
  updateUndoHistory(true, false, userDocument);
  clearPage();
  refreshDocumentState();
  return read;
}

bool tavuDurmelin::loadTranslatorDocument(bool applyResets) {
  bool read;
  {
    wxBusyCursor busy;
    read = loadTranslatorLocked(currentSolution->filemapper);
  }
  if (read)
    currentSolution->translator->modified = 0;
  else
    wxLogError(tr("Erreur ouverture fichier Translateur %s"), wxString::FromUTF8(currentSolution->filemapper));
  if (applyResets) applyUserResets();
  if (tavuTreeMapper* tree = translatorTreeCtrl) {
    tree->buildTranslatorTree();
    selectTreeRoot(*tree);
  }
  clearPage();
  updateUndoHistory(true, false, translatorDocument);
  refreshDocumentState();
  return read;
}

// Raising the score window comes with the score window.
bool tavuDurmelin::loadScoreDocument(bool applyResets, bool raiseWindow) {
  bool read = false;
  {
    wxBusyCursor busy;
    for (int attempt = 0; attempt < 3 && !read; ++attempt) read = loadScoreLocked(currentSolution->filescore);
  }
  if (!read) wxLogError(tr("Erreur ouverture fichier Partition %s"), wxString::FromUTF8(currentSolution->filescore));
  if (applyResets) applyUserResets();
  clearPage();
  if (tavuTreeScore* tree = scoreTreeCtrl) {
    tree->buildScoreTree();
    selectTreeRoot(*tree);
  }
  if (read) currentSolution->score->modified = 0;
  importedScoreName.clear();
  if (read && !currentSolution->filescore.empty())
    currentSolution->scoreFileTime = fileModificationTime(currentSolution->filescore);
  updateUndoHistory(true, false, scoreDocument);
  refreshDocumentState();
  if (tavuScore* window = scoreWindow; window && !scoreWindowClosedAtStart) {
    window->Show();
    if (raiseWindow) window->Raise();
  }
  return read;
}

bool tavuDurmelin::askToSaveBeforeReplacing(std::initializer_list<int> kinds) {
  TavuSolution& solution = *currentSolution;
  // Only what holds changes is offered, each by its name.
  std::vector<int> modified;
  wxString names;
  for (int kind : kinds) {
    if (!isDocumentModified(solution, kind)) continue;
    modified.push_back(kind);
    if (!names.empty()) names << ", ";
    names << documentTitle(solution, kind, kind == scoreDocument ? importedScoreName : wxString());
  }
  if (modified.empty()) return true;
  // Return on a question that writes files must not write them.
  const int answer = wxMessageBox(wxString::Format(tr("%s : sauvegarder avant de fermer ?"), names), tr("Modification"),
                                  wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION, this);
  if (answer == wxCANCEL) return false;
  if (answer != wxYES) return true;
  for (int kind : modified) saveDocument(kind, false);
  // A save that did not happen (a cancelled chooser, a failed write) stops
  // the command: its changes would be lost.
  for (int kind : modified)
    if (isDocumentModified(solution, kind)) return false;
  return true;
}

bool tavuDurmelin::saveBeforeReplacing(int kind) { return askToSaveBeforeReplacing({kind}); }

bool tavuDurmelin::loadDocument(int kind) {
  switch (kind) {
    case hardwareDocument: {
      // A read replaces the record; a failed one leaves it.
      const TavuMateriel* before = currentSolution->hardware.get();
      loadHardwareDocument();
      return currentSolution->hardware.get() != before;
    }
    case userDocument:
      return loadUserDocument();
    case translatorDocument:
      return loadTranslatorDocument(true);
    case scoreDocument:
      return loadScoreDocument(true, true);
  }
  return false;
}

bool tavuDurmelin::readDocumentFile(int kind, const wxString& path) {
  std::string& name = currentSolution->*documentFile(kind).fileName;
  const std::string previous = name;
  name = path.utf8_string();
  const bool read = loadDocument(kind);
  // The next save must not write over the file that failed, nor the
  // configuration name it.
  if (!read) name = previous;
  refreshDocumentState();
  return read;
}

bool tavuDurmelin::openDocumentFile(int kind, const wxString& path) {
  if (kind == scoreDocument) notebook->SetSelection(scoreDocument);
  const bool read = readDocumentFile(kind, path);
  if (read) addToFileHistory(path);
  if (kind != scoreDocument) notebook->SetSelection(kind);
  return read;
}

void tavuDurmelin::openDocument(int kind) {
  if (!currentSolution || !saveBeforeReplacing(kind)) return;
  const DocumentOpening& opening = kOpenings[kind];
  std::string& name = currentSolution->*documentFile(kind).fileName;
  FileChoice choice{tr(opening.title), tr(opening.wildcard), wxFileName(wxString::FromUTF8(name)).GetPath(),
                    opening.pattern, false};
  wxString path;
  if (fileChooser().choose(this, choice, path)) openDocumentFile(kind, path);
}

void tavuDurmelin::newDocument(int kind) {
  if (!currentSolution || !saveBeforeReplacing(kind)) return;
  (currentSolution->*documentFile(kind).fileName).clear();
  loadDocument(kind);
}

void tavuDurmelin::showFrontTab() {
  currentTab = notebook->GetSelection();
  clearPage();
  if (currentTab < 0 || currentTab >= 4) return;
  const DocumentOpening& opening = kOpenings[currentTab];
  GetMenuBar()->SetLabel(ID_NEW_DOCUMENT, tr(opening.newLabel));
  GetMenuBar()->SetLabel(wxID_SAVE, tr(opening.saveLabel));
  GetMenuBar()->SetLabel(wxID_SAVEAS, tr(opening.saveAsLabel));
  if (helpTextCtrl) helpTextCtrl->SetValue(tr(opening.help));
  updateEditMenu();
  if (auto* tree = dynamic_cast<tavuTree*>(notebook->GetPage(currentTab)); tree && tree->GetSelection().IsOk())
    dispatchTreeItem(*tree, tree->GetSelection());
}

// Reading the documents into the main window: each load rebuilds its tree,
// restarts its undo history and refreshes the titles; the opens and news,
// and the front tab's File menu labels.

#include "app/files/document_loading.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <vector>

#include "app/edit/edit_menu_state.h"
#include "app/edit/tree_selection.h"
#include "app/files/document_saving.h"
#include "app/files/undo_history.h"
#include "app/shell/main_frame.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "documents/document_loads.h"
#include "engine/hardware_startup.h"
#include "engine/interpreter/tuning_application.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "ui/document_files.h"
#include "ui/file_chooser.h"
#include "ui/panel_pages.h"
#include "ui/translate.h"
#include "windows/score_window.h"

namespace {
// The first three texts go to the file chooser in openDocument, the last four to the menu bar and
// the help box in showFrontTab. All but the pattern pass through tr() where they are used, so the
// table holds them untranslated.
struct DocumentOpening {
  const char* title;
  const char* wildcard;
  const char* pattern;
  const char* newLabel;
  const char* saveLabel;
  const char* saveAsLabel;
  const char* help;
};

// Indexed both by document kind and by notebook tab, so the rows must keep that shared order: tab
// 1, the score, gives "Nouvelle Partition" and "*.tvp". A row moved alone would open one document
// with another's filter.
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
  // Volumes and transposition are reset independently, each under its own flag of the user record.
  // Opening or creating a translator or a score asks for this; a solution load and a tuning's
  // request do not.
  TavuUtilisateur* user = currentSolution->user.get();
  if (!user) return;
  if (user->resetmixer) resetUserVolumes(*user);
  if (user->resettranspose) user->transpose = 0;
}
}  // namespace

bool loadHardwareDocument(tavuDurmelin& frame) {
  // The read replaces the record; a start-up that falls short leaves the
  // mark the document had.
  const std::uint8_t before = currentSolution->hardware ? currentSolution->hardware->modified : 0;
  bool started;
  {
    wxBusyCursor busy;
    started = loadHardwareLocked(currentSolution->filehardware);
  }
  // The mark goes on the record held now, which a successful read has put in place of the earlier
  // one; that is why the old mark was copied by value before the read.
  currentSolution->hardware->modified = started ? 0 : before;
  if (tavuTreeHardware* tree = hardwareTreeCtrl) {
    tree->buildHardwareTree();
    selectTreeRoot(frame, *tree);
  }
  // True as the second argument restarts this document's history; undo and redo go through the
  // same function with false there.
  updateUndoHistory(frame, true, false, hardwareDocument);
  refreshDocumentState(frame);
  clearPage();
  return started;
}

bool loadUserDocument(tavuDurmelin& frame) {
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
    selectTreeRoot(frame, *tree);
  }
  updateUndoHistory(frame, true, false, userDocument);
  clearPage();
  refreshDocumentState(frame);
  return read;
}

bool loadTranslatorDocument(tavuDurmelin& frame, bool applyResets) {
  bool read;
  {
    wxBusyCursor busy;
    read = loadTranslatorLocked(currentSolution->filemapper);
  }
  if (read)
    currentSolution->translator->modified = 0;
  else
    wxLogError(tr("Erreur ouverture fichier Translateur %s"), wxString::FromUTF8(currentSolution->filemapper));
  // The resets, the tree rebuild and the new undo history follow a failed read as well; only the
  // modified mark and the error message depend on its result.
  if (applyResets) applyUserResets();
  if (tavuTreeMapper* tree = translatorTreeCtrl) {
    tree->buildTranslatorTree();
    selectTreeRoot(frame, *tree);
  }
  clearPage();
  updateUndoHistory(frame, true, false, translatorDocument);
  refreshDocumentState(frame);
  return read;
}

// Raising the score window comes with the score window.
bool loadScoreDocument(tavuDurmelin& frame, bool applyResets, bool raiseWindow) {
  bool read = false;
  {
    wxBusyCursor busy;
    // A failed read is tried again, three reads at most: two failures and then a success count as
    // read, and no error is logged below.
    for (int attempt = 0; attempt < 3 && !read; ++attempt) read = loadScoreLocked(currentSolution->filescore);
  }
  if (!read) wxLogError(tr("Erreur ouverture fichier Partition %s"), wxString::FromUTF8(currentSolution->filescore));
  if (applyResets) applyUserResets();
  // Cleared before the tree is rebuilt, so a page that selecting the root brings up can stay; the
  // other three loads clear the page after that selection.
  clearPage();
  if (tavuTreeScore* tree = scoreTreeCtrl) {
    tree->buildScoreTree();
    selectTreeRoot(frame, *tree);
  }
  if (read) currentSolution->score->modified = 0;
  frame.importedScoreName.clear();
  // A score read under an empty name has no file whose time could be kept. Saving the score
  // records the time again.
  if (read && !currentSolution->filescore.empty())
    currentSolution->scoreFileTime = fileModificationTime(currentSolution->filescore);
  updateUndoHistory(frame, true, false, scoreDocument);
  refreshDocumentState(frame);
  // A score window closed at start is left alone. Otherwise it is shown even after a failed read,
  // but raised only on request: a solution load asks for that only when the hardware started.
  if (tavuScore* window = scoreWindow; window && !frame.scoreWindowClosedAtStart) {
    window->Show();
    if (raiseWindow) window->Raise();
  }
  return read;
}

void loadScoreAskedByTuning(tavuDurmelin& frame) {
  const std::string file = takePendingScoreFile();
  // Unsaved changes are not replaced without the question the other
  // commands ask.
  if (!saveBeforeReplacing(frame, scoreDocument)) return;
  currentSolution->filescore = file;
  // Loaded without the resets, so the user's volumes and transposition stay as they are.
  loadScoreDocument(frame, false, true);
}

bool askToSaveBeforeReplacing(tavuDurmelin& frame, std::initializer_list<int> kinds) {
  TavuSolution& solution = *currentSolution;
  // Only what holds changes is offered, each by its name.
  std::vector<int> modified;
  wxString names;
  for (int kind : kinds) {
    if (!isDocumentModified(solution, kind)) continue;
    modified.push_back(kind);
    if (!names.empty()) names << ", ";
    names << documentTitle(solution, kind, kind == scoreDocument ? frame.importedScoreName : wxString());
  }
  if (modified.empty()) return true;
  // Return on a question that writes files must not write them.
  const int answer = wxMessageBox(wxString::Format(tr("%s : sauvegarder avant de fermer ?"), names), tr("Modification"),
                                  wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION, &frame);
  if (answer == wxCANCEL) return false;
  // No lets the command go on without saving, and the changes are dropped with the documents it
  // replaces.
  if (answer != wxYES) return true;
  // The results are ignored because saveDocument also returns true after a failed write; the
  // modified marks checked below are what counts. A chooser cancelled for one document does not
  // keep the next ones from being saved.
  for (int kind : modified) saveDocument(frame, kind, false);
  // A save that did not happen (a cancelled chooser, a failed write) stops
  // the command: its changes would be lost.
  for (int kind : modified)
    if (isDocumentModified(solution, kind)) return false;
  return true;
}

bool saveBeforeReplacing(tavuDurmelin& frame, int kind) { return askToSaveBeforeReplacing(frame, {kind}); }

namespace {
// True when the document's file was read.
bool loadDocument(tavuDurmelin& frame, int kind) {
  switch (kind) {
    case hardwareDocument: {
      // A read replaces the record; a failed one leaves it.
      const TavuMateriel* before = currentSolution->hardware.get();
      // The result is dropped here: it tells whether the devices started, and a file can be read
      // while a device does not start.
      loadHardwareDocument(frame);
      return currentSolution->hardware.get() != before;
    }
    case userDocument:
      return loadUserDocument(frame);
    case translatorDocument:
      return loadTranslatorDocument(frame, true);
    case scoreDocument:
      return loadScoreDocument(frame, true, true);
  }
  return false;
}
}  // namespace

bool readDocumentFile(tavuDurmelin& frame, int kind, const wxString& path) {
  std::string& name = currentSolution->*documentFile(kind).fileName;
  const std::string previous = name;
  // The loads take no path and read the file the solution names, so the new name must be in place
  // before the call.
  name = path.utf8_string();
  const bool read = loadDocument(frame, kind);
  // The next save must not write over the file that failed, nor the
  // configuration name it.
  if (!read) name = previous;
  // The load has already refreshed the titles, but with the new name; after a failure they must
  // show the restored one.
  refreshDocumentState(frame);
  return read;
}

bool openDocumentFile(tavuDurmelin& frame, int kind, const wxString& path) {
  // The score's tab comes forward before the load, so that its tree is the front one when the load
  // selects the root. The other tabs come forward after theirs, and the tab change then shows the
  // new tree's selected item.
  if (kind == scoreDocument) frame.notebook->SetSelection(scoreDocument);
  const bool read = readDocumentFile(frame, kind, path);
  if (read) addToFileHistory(frame, path);
  if (kind != scoreDocument) frame.notebook->SetSelection(kind);
  return read;
}

void openDocument(tavuDurmelin& frame, int kind) {
  if (!currentSolution || !saveBeforeReplacing(frame, kind)) return;
  const DocumentOpening& opening = kOpenings[kind];
  std::string& name = currentSolution->*documentFile(kind).fileName;
  // The chooser starts in the folder of the current document's file; the last value is false for
  // opening and true for saving.
  FileChoice choice{tr(opening.title), tr(opening.wildcard), wxFileName(wxString::FromUTF8(name)).GetPath(),
                    opening.pattern, false};
  wxString path;
  if (fileChooser().choose(&frame, choice, path)) openDocumentFile(frame, kind, path);
}

void newDocument(tavuDurmelin& frame, int kind) {
  if (!currentSolution || !saveBeforeReplacing(frame, kind)) return;
  (currentSolution->*documentFile(kind).fileName).clear();
  // The usual load runs with the name emptied, and the old name is not put back, so the first save
  // asks for a file.
  loadDocument(frame, kind);
}

void showFrontTab(tavuDurmelin& frame) {
  frame.currentTab = frame.notebook->GetSelection();
  clearPage();
  // No tab selected gives -1, and a tab from 4 on has no row in the table: the menu labels and the
  // help then stay as they were.
  if (frame.currentTab < 0 || frame.currentTab >= 4) return;
  const DocumentOpening& opening = kOpenings[frame.currentTab];
  frame.GetMenuBar()->SetLabel(ID_NEW_DOCUMENT, tr(opening.newLabel));
  frame.GetMenuBar()->SetLabel(wxID_SAVE, tr(opening.saveLabel));
  frame.GetMenuBar()->SetLabel(wxID_SAVEAS, tr(opening.saveAsLabel));
  if (helpTextCtrl) helpTextCtrl->SetValue(tr(opening.help));
  updateEditMenu(frame);
  // The item was already selected before the tab came forward, so no tree selection event will
  // come to show it; it is dispatched directly.
  if (auto* tree = dynamic_cast<tavuTree*>(frame.notebook->GetPage(frame.currentTab));
      tree && tree->GetSelection().IsOk())
    dispatchTreeItem(frame, *tree, tree->GetSelection());
}

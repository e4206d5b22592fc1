/*
 * Carries out what the windows and the panel ask of the program through the Shell interface, on
 * whatever main window, trees and programme dialog exist at that moment. Requests that match a
 * menu entry are replayed as menu commands on the frame, so they take the same path as the user's
 * own click. Requests about a tree work on the tree passed in, cast down to the program's own tree
 * classes, and a foreign tree gives an empty answer or no action. With no main window, calls that
 * need it do nothing or return null or false.
 */
#include "app/startup/main_window_shell.h"

#include <wx/button.h>
#include <wx/event.h>

#include "app/edit/tree_selection.h"
#include "app/files/document_loading.h"
#include "app/files/document_saving.h"
#include "app/files/undo_history.h"
#include "app/shell/main_frame.h"
#include "app/shell/tab_titles.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/item_labels.h"
#include "app/trees/programme_chooser.h"
#include "app/trees/tree_relabels.h"
#include "engine/records/document_kind.h"

namespace {

// The item comes from the tree that onScoreTree names for the same shortcut; the two must agree,
// since showSettingsItem selects this item in that tree. The id is invalid while the tree does not
// exist.
wxTreeItemId shortcutItem(SettingsShortcut shortcut) {
  tavuTreeScore* score = scoreTreeCtrl;
  tavuTreeUser* user = userTreeCtrl;
  switch (shortcut) {
    case SettingsShortcut::interpretation:
      return score ? score->interpretationItem : wxTreeItemId();
    case SettingsShortcut::visualisation:
      return score ? score->visualisationItem : wxTreeItemId();
    case SettingsShortcut::mixer:
      return user ? user->mixerItem : wxTreeItemId();
    case SettingsShortcut::notation:
      return user ? user->notationItem : wxTreeItemId();
    case SettingsShortcut::colours:
      return user ? user->coloursItem : wxTreeItemId();
    case SettingsShortcut::playModes:
      return user ? user->scoreSettingsItem : wxTreeItemId();
  }
  // A value without a case ends here, and its invalid id fails the IsOk test in showSettingsItem.
  return {};
}

// Decides both the tab and the tree: mixer, for example, gives false, so showSettingsItem turns to
// the userDocument page and selects in userTreeCtrl. A new shortcut into the score tree must be
// added here as well as in shortcutItem.
bool onScoreTree(SettingsShortcut shortcut) {
  return shortcut == SettingsShortcut::interpretation || shortcut == SettingsShortcut::visualisation;
}

// As the main window's own menu would run it.
void runMainCommand(int id) {
  tavuDurmelin* frame = mainFrame;
  if (!frame) return;
  // ProcessWindowEvent runs the handler before it returns, so the caller waits for the command,
  // with any dialog it opens.
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(frame);
  frame->ProcessWindowEvent(command);
}

// Has no fields, so no pointer can outlive its window. Methods copy a global into a local first,
// so that the test and the use see the same pointer.
class MainWindowShell : public Shell {
 public:
  wxWindow* mainWindow() override { return mainFrame; }
  void raiseMainWindow() override {
    if (tavuDurmelin* frame = mainFrame) frame->Raise();
  }
  void closeMainWindow() override {
    // Without force the close can be vetoed: the user may answer no, and the window is then still
    // there after this call.
    if (tavuDurmelin* frame = mainFrame) frame->Close(false);
  }
  void openScore(wxCommandEvent&) override { runMainCommand(ID_OPEN_SCORE); }
  // The id alone tells which recent file was picked, so it is passed on unchanged.
  void openRecentFile(wxCommandEvent& event) override { runMainCommand(event.GetId()); }
  void runAssistant(int mode) override { runMainCommand(mode ? ID_EXAMPLES : ID_ASSISTANT); }
  void reloadScore() override {
    if (tavuDurmelin* frame = mainFrame) loadScoreDocument(*frame, false, true);
  }
  void showSettingsItem(SettingsShortcut shortcut) override {
    tavuDurmelin* frame = mainFrame;
    if (!frame || !scoreTreeCtrl || !userTreeCtrl) return;
    const int documentKind = onScoreTree(shortcut) ? scoreDocument : userDocument;
    // The document kind doubles as the page index, so the notebook's pages must keep the order of
    // the kinds.
    frame->notebook->SetSelection(documentKind);
    wxTreeCtrl* tree = onScoreTree(shortcut) ? static_cast<wxTreeCtrl*>(scoreTreeCtrl) : userTreeCtrl.get();
    if (const wxTreeItemId item = shortcutItem(shortcut); item.IsOk()) {
      tree->SelectItem(item);
      tree->EnsureVisible(item);
    }
    frame->Raise();
  }
  void selectPlayedEvent(int orderPosition, int eventPosition, int noteIndex) override {
    tavuDurmelin* frame = mainFrame;
    tavuTreeScore* tree = scoreTreeCtrl;
    if (!frame || !tree) return;
    frame->notebook->SetSelection(scoreDocument);
    tree->selectPlayedEventInTree(orderPosition, eventPosition, noteIndex);
    frame->Raise();
  }

  void markDocumentChanged(bool solutionModified) override {
    if (tavuDurmelin* frame = mainFrame) ::markDocumentChanged(*frame, solutionModified);
  }
  void enableDocumentCommands() override {
    if (tavuDurmelin* frame = mainFrame) ::enableDocumentCommands(*frame);
  }
  void disableDocumentCommands() override {
    if (tavuDurmelin* frame = mainFrame) ::disableDocumentCommands(*frame);
  }
  void enableOkAndCancel(bool enable) override {
    if (tavuDurmelin* frame = mainFrame) {
      if (frame->okButton) frame->okButton->Enable(enable);
      if (frame->cancelButton) frame->cancelButton->Enable(enable);
    }
  }
  bool okEnabled() override {
    tavuDurmelin* frame = mainFrame;
    return frame && frame->okButton && frame->okButton->IsEnabled();
  }
  void recordUndoStep(int documentKind) override {
    tavuDurmelin* frame = mainFrame;
    if (!frame) return;
    updateUndoHistory(*frame, true, true, documentKind);
    updateTabTitles(*frame->notebook);
  }
  void showHelpText(const wxString& text) override {
    if (wxTextCtrl* help = helpTextCtrl) help->SetValue(text);
  }
  // Can be null while the frame still exists, because the close resets the store before it clears
  // mainFrame. The frame keeps ownership.
  wxConfigBase* configStore() override {
    tavuDurmelin* frame = mainFrame;
    return frame ? frame->configStore.get() : nullptr;
  }

  wxString itemLabel(wxTreeCtrl& tree, const wxTreeItemId& item) override {
    auto* own = dynamic_cast<tavuTree*>(&tree);
    return own ? refreshItemLabel(*own, item) : wxString();
  }
  void relabelSubtree(wxTreeCtrl& tree, const wxTreeItemId& item) override {
    if (auto* own = dynamic_cast<tavuTree*>(&tree)) refreshLabelsRecursive(*own, item);
  }
  void rebuildTreeAt(wxTreeCtrl& shown, const wxTreeItemId& at) override {
    tavuDurmelin* frame = mainFrame;
    auto* tree = dynamic_cast<tavuTree*>(&shown);
    if (!frame || !tree) return;
    // Read before the rebuild, which may leave the id in `at` stale; kind and record are what find
    // the same entry in the new tree.
    const int kind = tree->getItemKind(at);
    const void* record = tree->getItemRecord(at);
    if (auto* hardware = dynamic_cast<tavuTreeHardware*>(tree))
      hardware->buildHardwareTree();
    else if (auto* user = dynamic_cast<tavuTreeUser*>(tree))
      user->buildUserTree();
    else if (auto* translator = dynamic_cast<tavuTreeMapper*>(tree))
      translator->buildTranslatorTree();
    else if (auto* score = dynamic_cast<tavuTreeScore*>(tree))
      score->buildScoreTree();
    // An entry that the rebuild no longer shows is not found, and nothing is selected here.
    if (const wxTreeItemId item = tree->findItem(kind, record); item.IsOk()) {
      // Shown below once the current event is over, not from the event.
      wxEventBlocker quiet(tree);
      tree->SelectItem(item);
    }
    // The delayed call keeps the window id, not the pointer: the tree or the frame may be gone by
    // the time it runs, and both are looked up again then.
    const wxWindowID id = tree->GetId();
    frame->CallAfter([id] {
      tavuDurmelin* now = mainFrame;
      if (auto* found = now ? dynamic_cast<tavuTree*>(now->FindWindow(id)) : nullptr) reshowTreeSelection(*now, *found);
    });
  }
  // No value means the tree is not a score tree, which differs from an empty list.
  std::optional<std::vector<int>> emptyFilledMeasures(wxTreeCtrl& tree, const SystemRecord* system) override {
    auto* score = dynamic_cast<tavuTreeScore*>(&tree);
    if (!score) return std::nullopt;
    return score->emptyFilledMeasures(system);
  }
  wxTreeItemId reopenMeasures(wxTreeCtrl& tree, SystemRecord* system, const std::vector<int>& measures,
                              const ScoreEvent* event) override {
    auto* score = dynamic_cast<tavuTreeScore*>(&tree);
    return score ? score->reopenMeasures(system, measures, event) : wxTreeItemId();
  }

  void rebuildProgrammeTree() override {
    if (tavuDialogProg* chooser = programmeDialog) chooser->rebuildProgrammeTree();
  }
  // Null stands both for a missing dialog and for one left without OK.
  const ProgrammeRecord* chooseProgramme() override {
    tavuDialogProg* chooser = programmeDialog;
    if (!chooser || chooser->showProgrammeChooser() != wxID_OK) return nullptr;
    return chooser->getSelectedProgramme();
  }
};

}  // namespace

// Made at the first call and kept until the program exits, so the reference stays usable after the
// main window has gone.
Shell& mainWindowShell() {
  static MainWindowShell shell;
  return shell;
}

// Undo and redo per document: each step a whole copy of the document, the
// tree rebuilt whenever the document is replaced, open and selected where
// the user left it.

#include <wx/utils.h>

#include "app/shell/main_frame.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/tree_view_state.h"
#include "engine/engine_locks.h"
#include "engine/hardware_startup.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "ui/panel_pages.h"

namespace {
// Records, resets or steps one ring; true when the document was replaced.
template <typename Ring, typename Document>
bool stepRing(Ring& ring, std::unique_ptr<Document>& document, bool record, bool forward) {
  if (!document) return false;
  if (record) {
    if (forward)
      ring.record(*document);
    else
      ring.reset(*document);
    return false;
  }
  return forward ? ring.stepBack(document) : ring.stepForward(document);
}
}  // namespace

bool tavuDurmelin::swapUndoSnapshot(bool record, bool forward, int kind) {
  TavuSolution* solution = currentSolution;
  if (!solution) return true;
  switch (kind) {
    case translatorDocument:
      if (stepRing(solution->translatorUndo, solution->translator, record, forward) && translatorTreeCtrl)
        rebuildInPlace(*translatorTreeCtrl, [this] { translatorTreeCtrl->buildTranslatorTree(); });
      break;
    case scoreDocument:
      if (stepRing(solution->scoreUndo, solution->score, record, forward) && scoreTreeCtrl)
        rebuildInPlace(*scoreTreeCtrl, [this] { scoreTreeCtrl->buildScoreTree(); });
      break;
    case userDocument:
      if (stepRing(solution->userUndo, solution->user, record, forward) && userTreeCtrl)
        rebuildInPlace(*userTreeCtrl, [this] { userTreeCtrl->buildUserTree(); });
      break;
    case hardwareDocument:
      if (stepRing(solution->hardwareUndo, solution->hardware, record, forward)) {
        if (hardwareTreeCtrl) rebuildInPlace(*hardwareTreeCtrl, [this] { hardwareTreeCtrl->buildHardwareTree(); });
        wxBusyCursor busy;
        restartHardware();
      }
      break;
    default:
      return true;
  }
  refreshDocumentState();
  updateEditMenu();
  return true;
}

bool tavuDurmelin::updateUndoHistory(bool record, bool forward, int kind) {
  lockEngine();
  const bool result = swapUndoSnapshot(record, forward, kind);
  unlockEngine(true, false);
  return result;
}

void tavuDurmelin::rebuildInPlace(tavuTree& tree, const std::function<void()>& build) {
  const TreeViewState view = captureTreeView(tree);
  build();
  const wxTreeItemId item = restoreTreeView(tree, view);
  selectTreeItem(tree, item.IsOk() ? item : tree.GetRootItem());
  if (tree.GetSelection().IsOk()) tree.EnsureVisible(tree.GetSelection());
}

// Undo and redo per document: each step a whole copy of the document, the
// tree rebuilt whenever the document is replaced, open and selected where
// the user left it.

#include "app/files/undo_history.h"

#include <wx/utils.h>

#include <functional>

#include "app/edit/edit_menu_state.h"
#include "app/edit/tree_selection.h"
#include "app/files/document_saving.h"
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

// Builds the tree of a replaced document again, with the branches open and
// the item selected (and shown) where they were.
void rebuildInPlace(tavuDurmelin& frame, tavuTree& tree, const std::function<void()>& build) {
  const TreeViewState view = captureTreeView(tree);
  build();
  const wxTreeItemId item = restoreTreeView(tree, view);
  // Selecting scrolls the item into view.
  selectTreeItem(frame, tree, item.IsOk() ? item : tree.GetRootItem());
}

// Records a step (true, true), restarts the history (true, false), undoes
// (false, true) or redoes (false, false) for one document.
bool swapUndoSnapshot(tavuDurmelin& frame, bool record, bool forward, int kind) {
  TavuSolution* solution = currentSolution;
  if (!solution) return true;
  switch (kind) {
    case translatorDocument:
      if (stepRing(solution->translatorUndo, solution->translator, record, forward) && translatorTreeCtrl)
        rebuildInPlace(frame, *translatorTreeCtrl, [] { translatorTreeCtrl->buildTranslatorTree(); });
      break;
    case scoreDocument:
      if (stepRing(solution->scoreUndo, solution->score, record, forward) && scoreTreeCtrl)
        rebuildInPlace(frame, *scoreTreeCtrl, [] { scoreTreeCtrl->buildScoreTree(); });
      break;
    case userDocument:
      if (stepRing(solution->userUndo, solution->user, record, forward) && userTreeCtrl)
        rebuildInPlace(frame, *userTreeCtrl, [] { userTreeCtrl->buildUserTree(); });
      break;
    case hardwareDocument:
      if (stepRing(solution->hardwareUndo, solution->hardware, record, forward)) {
        if (hardwareTreeCtrl) rebuildInPlace(frame, *hardwareTreeCtrl, [] { hardwareTreeCtrl->buildHardwareTree(); });
        wxBusyCursor busy;
        restartHardware();
      }
      break;
    default:
      return true;
  }
  refreshDocumentState(frame);
  updateEditMenu(frame);
  return true;
}
}  // namespace

bool updateUndoHistory(tavuDurmelin& frame, bool record, bool forward, int kind) {
  lockEngine();
  const bool result = swapUndoSnapshot(frame, record, forward, kind);
  unlockEngine(true, false);
  return result;
}

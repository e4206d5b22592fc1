// The Edit menu's tree edits on the settings trees' lists: copy and cut to
// the item clipboard, add a child to a folder, add a sibling after an
// element, and paste after an element or into a folder.

#include <wx/textctrl.h>

#include "app/edit/edit_commands.h"
#include "app/edit/edit_menu_state.h"
#include "app/edit/item_clipboard.h"
#include "app/edit/item_operations.h"
#include "app/edit/score_tree_editing.h"
#include "app/edit/tree_edit_record.h"
#include "app/edit/tree_selection.h"
#include "app/shell/main_frame.h"
#include "app/trees/document_trees.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/engine_locks.h"
#include "ui/panel_pages.h"

namespace {
// A chord copied from a cell or an event pastes as one of them, and the
// other way round.
bool samePaste(int selected, int held) { return selected == held || (selected == kindOwnedChord && held == kindChord); }

// The selected record takes the clipboard's contents, and its item is made
// again at the end of its parent.
void replaceSelected(tavuDurmelin& frame, const WholeOps& whole) {
  tavuTree& tree = *frame.selectedTree;
  const wxTreeItemId item = frame.selectedItem;
  const wxTreeItemId parent = frame.selectedParent;
  void* record = frame.selectedRecord;
  const std::intptr_t index = frame.selectedIndex;
  const int kind = frame.selectedKind;
  // A folder keeps the text its tree gave it.
  const wxString text = tree.GetItemText(item);
  whole.assign(record, frame.itemClipboard->record());
  clearPage();
  clearSelection(frame);
  tree.removeItem(item);
  const wxTreeItemId again = whole.show(tree, parent, record, index);
  if (again.IsOk() && kind >= kindSliderFolder) tree.SetItemText(again, text);
}
}  // namespace

void copyItemToClipboard(tavuDurmelin& frame) {
  // In a text, the text is copied.
  if (auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus())) return text->Copy();
  if (!frame.selectedRecord) return;
  if (frame.itemClipboard->copy(frame.selectedKind, frame.selectedRecord, frame.selectedPosition))
    updateEditMenu(frame);
}

void cutItem(tavuDurmelin& frame) {
  if (auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus())) return text->Cut();
  if (frame.selectedKind == kindScoreEvent) return cutScoreEvent(frame);
  const ElementOps* ops = opsOf(frame.selectedKind);
  if (!ops || !frame.selectedRecord || !frame.selectedTree) return;
  lockEngine();
  frame.itemClipboard->copy(frame.selectedKind, frame.selectedRecord, frame.selectedPosition);
  // No page and no selection may keep the record, which the removal frees;
  // GTK selects no neighbour when the item goes.
  tavuTree& tree = *frame.selectedTree;
  const wxTreeItemId item = frame.selectedItem;
  void* list = reinterpret_cast<void*>(frame.selectedIndex);
  const int position = frame.selectedPosition;
  clearPage();
  clearSelection(frame);
  ops->remove(list, position);
  // The undo step recompiles the score, whose tree must match it by then.
  tree.removeItem(item);
  recordTreeEdit(frame, tree);
  updateEditMenu(frame);
  unlockEngine(true, true);
  reshowTreeSelection(frame, tree);
}

void addChildItem(tavuDurmelin& frame) {
  if (frame.selectedKind == kindMeasure) return addScoreEvent(frame);
  const ElementOps* ops = opsOf(elementOfFolder(frame.selectedKind));
  if (!ops || !frame.selectedRecord || !frame.selectedTree) return;
  lockEngine();
  if (void* record = ops->insert(frame.selectedRecord, nullptr, -1))
    ops->show(*frame.selectedTree, TreePlace::under(frame.selectedItem), record, frame.selectedRecord,
              frame.selectedExtra);
  frame.selectedTree->Expand(frame.selectedItem);
  recordTreeEdit(frame, *frame.selectedTree);
  relabelAroundSelection(frame);
  unlockEngine(true, true);
}

void addSiblingItem(tavuDurmelin& frame) {
  if (frame.selectedKind == kindScoreEvent) return addScoreEvent(frame);
  const ElementOps* ops = opsOf(frame.selectedKind);
  if (!ops || !frame.selectedRecord || !frame.selectedTree) return;
  lockEngine();
  void* list = reinterpret_cast<void*>(frame.selectedIndex);
  if (void* record = ops->insert(list, nullptr, frame.selectedPosition))
    ops->show(*frame.selectedTree, TreePlace::after(frame.selectedItem), record, list, frame.selectedExtra);
  recordTreeEdit(frame, *frame.selectedTree);
  relabelAroundSelection(frame);
  unlockEngine(true, true);
}

void pasteItem(tavuDurmelin& frame) {
  const int clipboardKind = frame.itemClipboard->kind();
  const void* clipboardRecord = frame.itemClipboard->record();
  if (!clipboardRecord || !frame.selectedRecord || !frame.selectedTree) return;
  if ((frame.selectedKind == kindScoreEvent || frame.selectedKind == kindMeasure) &&
      clipboardKind == frame.selectedKind)
    return pasteScoreEvents(frame);
  tavuTree& tree = *frame.selectedTree;
  lockEngine();
  const ElementOps* ops = opsOf(clipboardKind);
  const bool chordAsElement = frame.selectedKind == kindChord && clipboardKind == kindOwnedChord;
  if (chordAsElement) ops = opsOf(kindChord);
  // A set, named or a setting's own, pasted onto a named set goes beside it.
  const bool setBesideSet = frame.selectedKind == kindNamedProgrammeSet &&
                            (clipboardKind == kindNamedProgrammeSet || clipboardKind == kindProgrammeSetFolder);
  if (setBesideSet) ops = opsOf(kindNamedProgrammeSet);
  const WholeOps* whole = wholeOf(frame.selectedKind);
  // In place, for a record of the same kind.
  bool replaced = false;
  if (whole && samePaste(frame.selectedKind, clipboardKind)) {
    replaceSelected(frame, *whole);
    replaced = true;
  } else if (ops && (frame.selectedKind == clipboardKind || chordAsElement) && !setBesideSet) {
    // After an element of the same kind.
    void* list = reinterpret_cast<void*>(frame.selectedIndex);
    if (void* record = ops->insert(list, clipboardRecord, frame.selectedPosition))
      ops->show(*frame.selectedTree, TreePlace::after(frame.selectedItem), record, list, frame.selectedExtra);
  } else if (ops && elementOfFolder(frame.selectedKind) == clipboardKind) {
    if (void* record = ops->insert(frame.selectedRecord, clipboardRecord, -1))
      ops->show(*frame.selectedTree, TreePlace::under(frame.selectedItem), record, frame.selectedRecord,
                frame.selectedExtra);
  } else if (setBesideSet) {
    void* list = reinterpret_cast<void*>(frame.selectedIndex);
    if (void* record = ops->insert(list, clipboardRecord, -1))
      ops->show(*frame.selectedTree, TreePlace::under(frame.selectedParent), record, list, frame.selectedExtra);
  }
  recordTreeEdit(frame, tree);
  unlockEngine(true, true);
  if (replaced) reshowTreeSelection(frame, tree);
}

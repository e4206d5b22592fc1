// The Edit menu's tree edits on the settings trees' lists: copy and cut to
// the item clipboard, add a child to a folder, add a sibling after an
// element, and paste after an element or into a folder.

#include <wx/textctrl.h>

#include "app/edit/item_clipboard.h"
#include "app/edit/item_operations.h"
#include "app/edit/score_tree_editing.h"
#include "app/edit/tree_edit_record.h"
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
  frame.clearSelection();
  tree.removeItem(item);
  const wxTreeItemId again = whole.show(tree, parent, record, index);
  if (again.IsOk() && kind >= kindSliderFolder) tree.SetItemText(again, text);
}
}  // namespace

void tavuDurmelin::copyItemToClipboard(wxCommandEvent&) {
  // In a text, the text is copied.
  if (auto* text = dynamic_cast<wxTextCtrl*>(FindFocus())) return text->Copy();
  if (!selectedRecord) return;
  if (itemClipboard->copy(selectedKind, selectedRecord, selectedPosition)) updateEditMenu();
}

void tavuDurmelin::onCut(wxCommandEvent&) {
  if (auto* text = dynamic_cast<wxTextCtrl*>(FindFocus())) return text->Cut();
  if (selectedKind == kindScoreEvent) return cutScoreEvent(*this);
  const ElementOps* ops = opsOf(selectedKind);
  if (!ops || !selectedRecord || !selectedTree) return;
  lockEngine();
  itemClipboard->copy(selectedKind, selectedRecord, selectedPosition);
  // No page and no selection may keep the record, which the removal frees;
  // GTK selects no neighbour when the item goes.
  tavuTree& tree = *selectedTree;
  const wxTreeItemId item = selectedItem;
  void* list = reinterpret_cast<void*>(selectedIndex);
  const int position = selectedPosition;
  clearPage();
  clearSelection();
  ops->remove(list, position);
  // The undo step recompiles the score, whose tree must match it by then.
  tree.removeItem(item);
  recordTreeEdit(*this, tree);
  updateEditMenu();
  unlockEngine(true, true);
  reshowTreeSelection(tree);
}

void tavuDurmelin::onAddChild(wxCommandEvent&) {
  if (selectedKind == kindMeasure) return addScoreEvent(*this);
  const ElementOps* ops = opsOf(elementOfFolder(selectedKind));
  if (!ops || !selectedRecord || !selectedTree) return;
  lockEngine();
  if (void* record = ops->insert(selectedRecord, nullptr, -1))
    ops->show(*selectedTree, TreePlace::under(selectedItem), record, selectedRecord, selectedExtra);
  selectedTree->Expand(selectedItem);
  recordTreeEdit(*this, *selectedTree);
  relabelAroundSelection();
  unlockEngine(true, true);
}

void tavuDurmelin::onAddSibling(wxCommandEvent&) {
  if (selectedKind == kindScoreEvent) return addScoreEvent(*this);
  const ElementOps* ops = opsOf(selectedKind);
  if (!ops || !selectedRecord || !selectedTree) return;
  lockEngine();
  void* list = reinterpret_cast<void*>(selectedIndex);
  if (void* record = ops->insert(list, nullptr, selectedPosition))
    ops->show(*selectedTree, TreePlace::after(selectedItem), record, list, selectedExtra);
  recordTreeEdit(*this, *selectedTree);
  relabelAroundSelection();
  unlockEngine(true, true);
}

void tavuDurmelin::onPasteItem(wxCommandEvent&) {
  const int clipboardKind = itemClipboard->kind();
  const void* clipboardRecord = itemClipboard->record();
  if (!clipboardRecord || !selectedRecord || !selectedTree) return;
  if ((selectedKind == kindScoreEvent || selectedKind == kindMeasure) && clipboardKind == selectedKind)
    return pasteScoreEvents(*this);
  tavuTree& tree = *selectedTree;
  lockEngine();
  const ElementOps* ops = opsOf(clipboardKind);
  const bool chordAsElement = selectedKind == kindChord && clipboardKind == kindOwnedChord;
  if (chordAsElement) ops = opsOf(kindChord);
  // A set, named or a setting's own, pasted onto a named set goes beside it.
  const bool setBesideSet = selectedKind == kindNamedProgrammeSet &&
                            (clipboardKind == kindNamedProgrammeSet || clipboardKind == kindProgrammeSetFolder);
  if (setBesideSet) ops = opsOf(kindNamedProgrammeSet);
  const WholeOps* whole = wholeOf(selectedKind);
  // In place, for a record of the same kind.
  bool replaced = false;
  if (whole && samePaste(selectedKind, clipboardKind)) {
    replaceSelected(*this, *whole);
    replaced = true;
  } else if (ops && (selectedKind == clipboardKind || chordAsElement) && !setBesideSet) {
    // After an element of the same kind.
    void* list = reinterpret_cast<void*>(selectedIndex);
    if (void* record = ops->insert(list, clipboardRecord, selectedPosition))
      ops->show(*selectedTree, TreePlace::after(selectedItem), record, list, selectedExtra);
  } else if (ops && elementOfFolder(selectedKind) == clipboardKind) {
    if (void* record = ops->insert(selectedRecord, clipboardRecord, -1))
      ops->show(*selectedTree, TreePlace::under(selectedItem), record, selectedRecord, selectedExtra);
  } else if (setBesideSet) {
    void* list = reinterpret_cast<void*>(selectedIndex);
    if (void* record = ops->insert(list, clipboardRecord, -1))
      ops->show(*selectedTree, TreePlace::under(selectedParent), record, list, selectedExtra);
  }
  recordTreeEdit(*this, tree);
  unlockEngine(true, true);
  if (replaced) reshowTreeSelection(tree);
}

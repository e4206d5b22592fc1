// The Edit menu's tree edits on the settings trees' lists: the one-record
// clipboard, copy, cut, add a child to a folder, add a sibling after an
// element, and paste after an element or into a folder.

#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <type_traits>
#include <vector>

#include "app/document_files.h"
#include "app/main_frame.h"
#include "app/panel_pages.h"
#include "app/tab_titles.h"
#include "app/tree_item_kinds.h"
#include "engine/engine_locks.h"
#include "engine/solution.h"

namespace {
// One kind of list element, whatever its record type: the list that holds
// it is the item's index word, or a folder's record.
struct ElementOps {
  int kind;
  void* (*copy)(const void* record);
  void (*free)(void* record);
  // After `position` (-1: at the end); null when the list is full.
  void* (*insert)(void* owner, const void* source, int position);
  void (*remove)(void* owner, int index);
  wxTreeItemId (*show)(tavuTree& tree, TreePlace at, void* record, void* owner, int extra);
};

template <typename List>
List& listOf(void* owner) {
  return *static_cast<List*>(owner);
}
template <>
ProgrammeList& listOf<ProgrammeList>(void* owner) {
  return static_cast<ProgrammeSet*>(owner)->programme;
}

// `Owner` is what the index word points at: the list itself, or the
// programme set whose list holds programmes.
template <typename List, typename Owner, auto Show>
ElementOps elementOps(int kind) {
  using Record = std::remove_pointer_t<decltype(std::declval<List&>().at(0))>;
  return {
      kind,
      [](const void* record) -> void* { return List::cloneRecord(static_cast<const Record*>(record)).release(); },
      [](void* record) { delete static_cast<Record*>(record); },
      [](void* owner, const void* source, int position) -> void* {
        return listOf<List>(owner).insert(static_cast<const Record*>(source), position);
      },
      [](void* owner, int index) { listOf<List>(owner).remove(index); },
      [](tavuTree& tree, TreePlace at, void* record, void* owner, int extra) {
        if constexpr (std::is_same_v<Record, BalanceRecord>)
          return (tree.*Show)(at, static_cast<Record*>(record), static_cast<Owner*>(owner), extra);
        else
          return (tree.*Show)(at, static_cast<Record*>(record), static_cast<Owner*>(owner));
      },
  };
}

const std::vector<ElementOps>& elementKinds() {
  static const std::vector<ElementOps> kinds = {
      elementOps<SliderList, SliderList, &tavuTree::addSliderItem>(kindSlider),
      elementOps<ProcessorList, ProcessorList, &tavuTree::addProcessorItem>(kindProcessor),
      elementOps<BalanceList, BalanceList, &tavuTree::addBalanceItem>(kindBalance),
      elementOps<ProgrammeList, ProgrammeSet, &tavuTree::addProgrammeItem>(kindProgramme),
      elementOps<NoteList, NoteList, &tavuTree::addNoteItem>(kindNote),
      elementOps<ChordList, ChordList, &tavuTree::addChordItem>(kindChord),
      elementOps<MappingList, MappingList, &tavuTree::addMappingItem>(kindMapping),
      elementOps<SequenceList, SequenceList, &tavuTree::addSequenceItem>(kindSequence),
      elementOps<CellList, CellList, &tavuTree::addCellItem>(kindCell),
      elementOps<StyleList, StyleList, &tavuTree::addStyleItem>(kindStyle),
      elementOps<PresetList, PresetList, &tavuTree::addNamedProgrammeSetItem>(kindNamedProgrammeSet),
      elementOps<ShortcutList, ShortcutList, &tavuTree::addShortcutItem>(kindShortcut),
  };
  return kinds;
}

const ElementOps* opsOf(int kind) {
  for (const ElementOps& ops : elementKinds())
    if (ops.kind == kind) return &ops;
  return nullptr;
}

// The element kind a folder holds.
int elementOfFolder(int folderKind) {
  switch (folderKind) {
    case kindSliderFolder:
      return kindSlider;
    case kindProcessorFolder:
      return kindProcessor;
    case kindBalanceFolder:
      return kindBalance;
    case kindProgrammeSetFolder:
    case kindNamedProgrammeSet:
      return kindProgramme;
    case kindNoteFolder:
      return kindNote;
    case kindChordFolder:
      return kindChord;
    case kindSequenceFolder:
      return kindSequence;
    case kindMappingFolder:
      return kindMapping;
    case kindCellFolder:
      return kindCell;
    case kindStyleFolder:
      return kindStyle;
    case kindPresetFolder:
      return kindNamedProgrammeSet;
    case kindComputerKeyboard:
      return kindShortcut;
    default:
      return -1;
  }
}
}  // namespace

void tavuDurmelin::freeClipboardItem() {
  if (const ElementOps* ops = opsOf(clipboardKind); ops && clipboardRecord) ops->free(clipboardRecord);
}

void tavuDurmelin::recordTreeEdit(tavuTree& tree) {
  TavuSolution* solution = currentSolution;
  if (std::uint8_t* modified = documentModified(*solution, documentOfTree(tree))) *modified = 1;
  solution->modified = 1;
  if (toolBar) toolBar->EnableTool(ID_SAVE_ALL_TABS, true);
  updateUndoHistory(true, true, currentTab);
  updateTabTitles(*notebook);
}

void tavuDurmelin::copyItemToClipboard(wxCommandEvent&) {
  // In a text, the text is copied.
  if (auto* text = dynamic_cast<wxTextCtrl*>(FindFocus())) return text->Copy();
  const ElementOps* ops = opsOf(selectedKind);
  if (!ops || !selectedRecord) return;
  freeClipboardItem();
  clipboardKind = selectedKind;
  updateEditMenu();
  clipboardRecord = ops->copy(selectedRecord);
}

void tavuDurmelin::onCut(wxCommandEvent&) {
  if (auto* text = dynamic_cast<wxTextCtrl*>(FindFocus())) return text->Cut();
  const ElementOps* ops = opsOf(selectedKind);
  if (!ops || !selectedRecord || !selectedTree) return;
  lockEngine();
  freeClipboardItem();
  clipboardKind = selectedKind;
  clipboardRecord = ops->copy(selectedRecord);
  // No page and no selection may keep the record, which the removal frees;
  // GTK selects no neighbour when the item goes.
  tavuTree& tree = *selectedTree;
  const wxTreeItemId item = selectedItem;
  void* list = reinterpret_cast<void*>(selectedIndex);
  const int position = selectedPosition;
  clearPage();
  clearSelection();
  ops->remove(list, position);
  recordTreeEdit(tree);
  tree.removeItem(item);
  updateEditMenu();
  unlockEngine(true, 0, true);
  reshowTreeSelection(tree);
}

void tavuDurmelin::onAddChild(wxCommandEvent&) {
  const ElementOps* ops = opsOf(elementOfFolder(selectedKind));
  if (!ops || !selectedRecord || !selectedTree) return;
  lockEngine();
  if (void* record = ops->insert(selectedRecord, nullptr, -1))
    ops->show(*selectedTree, TreePlace::under(selectedItem), record, selectedRecord, selectedExtra);
  selectedTree->Expand(selectedItem);
  recordTreeEdit(*selectedTree);
  relabelAroundSelection();
  unlockEngine(true, 0, true);
}

void tavuDurmelin::onAddSibling(wxCommandEvent&) {
  const ElementOps* ops = opsOf(selectedKind);
  if (!ops || !selectedRecord || !selectedTree) return;
  lockEngine();
  void* list = reinterpret_cast<void*>(selectedIndex);
  if (void* record = ops->insert(list, nullptr, selectedPosition))
    ops->show(*selectedTree, TreePlace::after(selectedItem), record, list, selectedExtra);
  recordTreeEdit(*selectedTree);
  relabelAroundSelection();
  unlockEngine(true, 0, true);
}

void tavuDurmelin::onPasteItem(wxCommandEvent&) {
  if (!clipboardRecord || !selectedRecord || !selectedTree) return;
  lockEngine();
  const ElementOps* ops = opsOf(clipboardKind);
  // After an element of the same kind, or at the end of a folder of them;
  // a named programme set goes beside the selected one.
  if (ops && selectedKind == clipboardKind && clipboardKind != kindNamedProgrammeSet) {
    void* list = reinterpret_cast<void*>(selectedIndex);
    if (void* record = ops->insert(list, clipboardRecord, selectedPosition))
      ops->show(*selectedTree, TreePlace::after(selectedItem), record, list, selectedExtra);
  } else if (ops && elementOfFolder(selectedKind) == clipboardKind) {
    if (void* record = ops->insert(selectedRecord, clipboardRecord, -1))
      ops->show(*selectedTree, TreePlace::under(selectedItem), record, selectedRecord, selectedExtra);
  } else if (ops && selectedKind == kindNamedProgrammeSet && clipboardKind == kindNamedProgrammeSet) {
    void* list = reinterpret_cast<void*>(selectedIndex);
    if (void* record = ops->insert(list, clipboardRecord, -1))
      ops->show(*selectedTree, TreePlace::under(selectedParent), record, list, selectedExtra);
  }
  recordTreeEdit(*selectedTree);
  unlockEngine(true, 0, true);
}

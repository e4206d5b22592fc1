// The Edit menu's tree edits on the settings trees' lists: the one-record
// clipboard, copy, cut, add a child to a folder, add a sibling after an
// element, and paste after an element or into a folder.

#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <functional>
#include <type_traits>
#include <vector>

#include "app/edit/score_tree_editing.h"
#include "app/shell/main_frame.h"
#include "app/shell/tab_titles.h"
#include "app/trees/document_trees.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/engine_locks.h"
#include "engine/solution.h"
#include "ui/document_files.h"
#include "ui/panel_pages.h"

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

// Systems take their play-order entries along.
OrderSystem& scoreOrder() { return currentSolution->score->order; }

template <typename List, typename Record>
Record* insertInto(List& list, const Record* source, int position) {
  return list.insert(source, position);
}
SystemRecord* insertInto(SystemList& list, const SystemRecord* source, int position) {
  return insertSystemRecord(list, scoreOrder(), source, position);
}

template <typename List>
void removeFrom(List& list, int index) {
  list.remove(index);
}
void removeFrom(SystemList& list, int index) { removeSystemRecord(list, scoreOrder(), index); }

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
        return insertInto(listOf<List>(owner), static_cast<const Record*>(source), position);
      },
      [](void* owner, int index) { removeFrom(listOf<List>(owner), index); },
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
      elementOps<SystemList, SystemList, &tavuTree::addSystemItem>(kindSystem),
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
    case kindSystemFolder:
      return kindSystem;
    default:
      return -1;
  }
}

// Records a paste of the same kind replaces in place: a tuning, the chord
// of a cell or event, a selecteur, a programme set, and the whole list of
// a folder.
struct WholeOps {
  int kind;
  void* (*copy)(const void* record);
  void (*free)(void* record);
  void (*assign)(void* target, const void* source);
  wxTreeItemId (*show)(tavuTree& tree, const wxTreeItemId& parent, void* record, std::intptr_t index);
};

template <typename Record, auto Show, auto Assign = &assignRecord<Record>>
WholeOps wholeOps(int kind) {
  return {
      kind,
      [](const void* record) -> void* { return new Record(*static_cast<const Record*>(record)); },
      [](void* record) { delete static_cast<Record*>(record); },
      [](void* target, const void* source) {
        Assign(static_cast<Record*>(target), static_cast<const Record*>(source));
      },
      [](tavuTree& tree, const wxTreeItemId& parent, void* record, std::intptr_t index) {
        return std::invoke(Show, tree, parent, static_cast<Record*>(record), index);
      },
  };
}

void assignSystems(SystemList* target, const SystemList* source) { assignSystemList(*target, scoreOrder(), *source); }

// The score tree keeps its Systemes folder, which it syncs with the score.
wxTreeItemId showSystems(tavuTree& tree, const wxTreeItemId& parent, SystemList* list, std::intptr_t owner) {
  const wxTreeItemId folder = tree.addSystemListItem(parent, list, owner);
  if (auto* score = dynamic_cast<tavuTreeScore*>(&tree)) score->systemsFolderItem = folder;
  return folder;
}

const std::vector<WholeOps>& wholeKinds() {
  static const std::vector<WholeOps> kinds = {
      wholeOps<Tuning, &tavuTree::addSettingItem>(kindSetting),
      wholeOps<ChordRecord, &tavuTree::addCellChordItem>(kindOwnedChord),
      wholeOps<Selecteur, &tavuTree::addSelectorItem>(kindSelector),
      wholeOps<SliderList, &tavuTree::addSliderListItem>(kindSliderFolder),
      wholeOps<ProcessorList, &tavuTree::addProcessorListItem>(kindProcessorFolder),
      wholeOps<ProgrammeSet, &tavuTree::addProgrammeSetItem>(kindProgrammeSetFolder),
      wholeOps<NoteList, &tavuTree::addNoteListItem>(kindNoteFolder),
      wholeOps<ChordList, &tavuTree::addChordListItem>(kindChordFolder),
      wholeOps<SequenceList, &tavuTree::addSequenceListItem>(kindSequenceFolder),
      wholeOps<MappingList, &tavuTree::addMappingListItem>(kindMappingFolder),
      wholeOps<CellList, &tavuTree::addCellListItem>(kindCellFolder),
      wholeOps<StyleList, &tavuTree::addStyleListItem>(kindStyleFolder),
      wholeOps<PresetList, &tavuTree::addPresetListItem>(kindPresetFolder),
      wholeOps<ShortcutList, &tavuTree::addKeyboardItem>(kindComputerKeyboard),
      wholeOps<SystemList, &showSystems, &assignSystems>(kindSystemFolder),
  };
  return kinds;
}

const WholeOps* wholeOf(int kind) {
  for (const WholeOps& ops : wholeKinds())
    if (ops.kind == kind) return &ops;
  return nullptr;
}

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
  whole.assign(record, frame.clipboardRecord);
  clearPage();
  frame.clearSelection();
  tree.removeItem(item);
  const wxTreeItemId again = whole.show(tree, parent, record, index);
  if (again.IsOk() && kind >= kindSliderFolder) tree.SetItemText(again, text);
}
}  // namespace

void tavuDurmelin::freeClipboardItem() {
  if (!clipboardRecord) return;
  if (const ElementOps* ops = opsOf(clipboardKind))
    ops->free(clipboardRecord);
  else if (const WholeOps* whole = wholeOf(clipboardKind))
    whole->free(clipboardRecord);
  else
    freeScoreItem(clipboardKind, clipboardRecord);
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
  if (!selectedRecord) return;
  void* copy = nullptr;
  if (const ElementOps* ops = opsOf(selectedKind))
    copy = ops->copy(selectedRecord);
  else if (const WholeOps* whole = wholeOf(selectedKind))
    copy = whole->copy(selectedRecord);
  else
    copy = copyScoreItem(selectedKind, selectedRecord, selectedPosition);
  if (!copy) return;
  freeClipboardItem();
  clipboardKind = selectedKind;
  updateEditMenu();
  clipboardRecord = copy;
}

void tavuDurmelin::onCut(wxCommandEvent&) {
  if (auto* text = dynamic_cast<wxTextCtrl*>(FindFocus())) return text->Cut();
  if (selectedKind == kindScoreEvent) return cutScoreEvent();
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
  // The undo step recompiles the score, whose tree must match it by then.
  tree.removeItem(item);
  recordTreeEdit(tree);
  updateEditMenu();
  unlockEngine(true, true);
  reshowTreeSelection(tree);
}

void tavuDurmelin::onAddChild(wxCommandEvent&) {
  if (selectedKind == kindMeasure) return addScoreEvent();
  const ElementOps* ops = opsOf(elementOfFolder(selectedKind));
  if (!ops || !selectedRecord || !selectedTree) return;
  lockEngine();
  if (void* record = ops->insert(selectedRecord, nullptr, -1))
    ops->show(*selectedTree, TreePlace::under(selectedItem), record, selectedRecord, selectedExtra);
  selectedTree->Expand(selectedItem);
  recordTreeEdit(*selectedTree);
  relabelAroundSelection();
  unlockEngine(true, true);
}

void tavuDurmelin::onAddSibling(wxCommandEvent&) {
  if (selectedKind == kindScoreEvent) return addScoreEvent();
  const ElementOps* ops = opsOf(selectedKind);
  if (!ops || !selectedRecord || !selectedTree) return;
  lockEngine();
  void* list = reinterpret_cast<void*>(selectedIndex);
  if (void* record = ops->insert(list, nullptr, selectedPosition))
    ops->show(*selectedTree, TreePlace::after(selectedItem), record, list, selectedExtra);
  recordTreeEdit(*selectedTree);
  relabelAroundSelection();
  unlockEngine(true, true);
}

void tavuDurmelin::onPasteItem(wxCommandEvent&) {
  if (!clipboardRecord || !selectedRecord || !selectedTree) return;
  if ((selectedKind == kindScoreEvent || selectedKind == kindMeasure) && clipboardKind == selectedKind)
    return pasteScoreEvents();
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
  recordTreeEdit(tree);
  unlockEngine(true, true);
  if (replaced) reshowTreeSelection(tree);
}

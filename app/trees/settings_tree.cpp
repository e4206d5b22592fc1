/*
 * Fills and searches trees whose items pair a label with a payload: a kind, a number, a record
 * address and the address of the list or owner around it. Composite adders put a record's own item
 * in first, then call the adders for its parts, so one call on a style brings in its cells,
 * sequences, mappings, chords and notes. The payloads point into the document without owning it,
 * so records must outlive their items or the items must go first. Removals pass through a shared
 * hook that runs while the payloads can still be read.
 */
#include "app/trees/settings_tree.h"

#include "app/trees/item_labels.h"
#include "app/trees/score_tree_labels.h"
#include "app/trees/tree_item_kinds.h"

tavuTree::tavuTree(wxWindow* parent, wxWindowID id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT,
                 wxDefaultValidator, "treeCtrl") {}

// The cast gives null both for an item without a payload and for a payload of another class, so
// the getters below need just one test.
const tavuTreeData* tavuTree::data(const wxTreeItemId& item) const {
  return item.IsOk() ? dynamic_cast<const tavuTreeData*>(GetItemData(item)) : nullptr;
}

int tavuTree::getItemKind(const wxTreeItemId& item) const {
  const tavuTreeData* d = data(item);
  return d ? d->kind : -1;
}

// An answer of -1 does not prove that the payload is missing, as many items are made with extra
// -1.
int tavuTree::getItemExtra(const wxTreeItemId& item) const {
  const tavuTreeData* d = data(item);
  return d ? d->extra : -1;
}

void* tavuTree::getItemRecord(const wxTreeItemId& item) const {
  const tavuTreeData* d = data(item);
  return d ? d->record : nullptr;
}

// Headings store 0 here too, so 0 can mean either no payload or no owner.
std::intptr_t tavuTree::getItemIndex(const wxTreeItemId& item) const {
  const tavuTreeData* d = data(item);
  return d ? d->index : 0;
}

// The control takes ownership of the payload and deletes it with the item. Nothing here tests the
// record, so a null one is stored as it is.
wxTreeItemId tavuTree::placeItem(TreePlace at, const wxString& label, int extra, const void* record,
                                 std::intptr_t index, int kind) {
  // The label goes in with the item: setting it afterwards measures the
  // text at once, which a score's thousands of events cannot afford.
  auto* data = new tavuTreeData(kind, extra, record, index);
  // The parent is looked up from the sibling, so an insertion needs an item that has a parent; the
  // root cannot serve. The two -1 arguments mean no image.
  return at.insert ? InsertItem(GetItemParent(at.item), at.item, label, -1, -1, data)
                   : AppendItem(at.item, label, -1, -1, data);
}

// Unlike addElement, this accepts a null record and leaves out the bold, the colour and the
// expansion button of the kind.
wxTreeItemId tavuTree::appendTreeItem(const wxTreeItemId& parent, int extra, const void* record, std::intptr_t index,
                                      int kind) {
  return placeItem(TreePlace::under(parent), makeTreeItemLabel(record, index, kind, extra), extra, record, index, kind);
}

wxTreeItemId tavuTree::insertTreeItem(const wxTreeItemId& sibling, int extra, const void* record, std::intptr_t index,
                                      int kind) {
  return placeItem(TreePlace::after(sibling), makeTreeItemLabel(record, index, kind, extra), extra, record, index,
                   kind);
}

// The payload has a null record and index 0, so findItem reaches a heading by its kind together
// with a null record.
wxTreeItemId tavuTree::addHeadingItem(const wxTreeItemId& parent, int kind, const wxString& text, int extra) {
  const wxTreeItemId item = AppendItem(parent, text, -1, -1, new tavuTreeData(kind, extra, nullptr, 0));
  const TreeItemKindInfo& info = treeItemKindInfo(kind);
  if (info.bold) SetItemBold(item);
  if (info.colour.IsOk()) SetItemTextColour(item, info.colour);
  return item;
}

// The null test comes before the label is made. Adders further down rely on the invalid id it
// returns to know that they must not touch the record's members.
wxTreeItemId tavuTree::addElement(TreePlace at, int kind, const void* record, std::intptr_t index, int extra) {
  return record ? addElement(at, kind, record, index, extra, makeTreeItemLabel(record, index, kind, extra))
                : wxTreeItemId();
}

// This overload does not test the record; callers that bring their own label must do so first.
wxTreeItemId tavuTree::addElement(TreePlace at, int kind, const void* record, std::intptr_t index, int extra,
                                  const wxString& label) {
  const wxTreeItemId item = placeItem(at, label, extra, record, index, kind);
  const TreeItemKindInfo& info = treeItemKindInfo(kind);
  if (info.bold) SetItemBold(item);
  if (info.colour.IsOk()) SetItemTextColour(item, info.colour);
  // Shows the expansion button while the item still has no children, so that the user can open it
  // and have it filled then.
  if (info.filledOnExpansion) SetItemHasChildren(item);
  return item;
}

// The index keeps the address of the containing list, so code holding just the item can get back
// to that list.
wxTreeItemId tavuTree::addSliderItem(TreePlace at, SliderRecord* slider, SliderList* list) {
  return addElement(at, kindSlider, slider, indexOf(list), -1);
}

wxTreeItemId tavuTree::addProcessorItem(TreePlace at, ProcessorRecord* processor, ProcessorList* list) {
  return addElement(at, kindProcessor, processor, indexOf(list), -1);
}

// The device takes the extra slot, which the other list elements mostly leave at -1.
wxTreeItemId tavuTree::addBalanceItem(TreePlace at, BalanceRecord* balance, BalanceList* list, int device) {
  return addElement(at, kindBalance, balance, indexOf(list), device);
}

wxTreeItemId tavuTree::addProgrammeItem(TreePlace at, ProgrammeRecord* programme, ProgrammeSet* set) {
  return addElement(at, kindProgramme, programme, indexOf(set), -1);
}

wxTreeItemId tavuTree::addSettingItem(const wxTreeItemId& parent, Tuning* tuning, std::intptr_t index) {
  const wxTreeItemId item = addElement(TreePlace::under(parent), kindSetting, tuning, index, -1);
  // The address of a member is taken only once the item is known to be valid, which rules out a
  // null tuning. The programme folder then names the tuning as its owner.
  if (item.IsOk()) addProgrammeSetItem(item, &tuning->listechantuning, indexOf(tuning));
  return item;
}

wxTreeItemId tavuTree::addNoteItem(TreePlace at, NoteRecord* note, NoteList* list) {
  return addElement(at, kindNote, note, indexOf(list), -1);
}

namespace {
// What hangs under every chord item: its setting, then its notes.
void addChordChildren(tavuTree& tree, const wxTreeItemId& item, ChordRecord* chord) {
  // An invalid item means that the chord was null, so its members must not be reached.
  if (!item.IsOk()) return;
  tree.addSettingItem(item, &chord->tuning, indexOf(chord));
  tree.addNoteListItem(item, &chord->listenote, indexOf(chord));
}
}  // namespace

// The extra is 0 here, not the -1 used for most other elements.
wxTreeItemId tavuTree::addChordItem(TreePlace at, ChordRecord* chord, ChordList* list) {
  const wxTreeItemId item = addElement(at, kindChord, chord, indexOf(list), 0);
  addChordChildren(*this, item, chord);
  return item;
}

// Has the same children as a chord from a list, but its own kind tells readers that the index is
// an owner and not a ChordList.
wxTreeItemId tavuTree::addCellChordItem(const wxTreeItemId& parent, ChordRecord* chord, std::intptr_t owner) {
  const wxTreeItemId item = addElement(TreePlace::under(parent), kindOwnedChord, chord, owner, 0);
  addChordChildren(*this, item, chord);
  return item;
}

// The chords below get their own settings and notes in turn, so a selector can bring in several
// levels at once.
wxTreeItemId tavuTree::addSelectorItem(const wxTreeItemId& parent, Selecteur* selecteur, std::intptr_t owner) {
  const wxTreeItemId item = addElement(TreePlace::under(parent), kindSelector, selecteur, owner, -1);
  if (item.IsOk()) addChordListItem(item, &selecteur->listechord, indexOf(selecteur));
  return item;
}

namespace {
// A sequence or a mapping: its selecteur, its setting and its chords.
template <typename Record>
void addTriggeredChildren(tavuTree& tree, const wxTreeItemId& item, Record* record) {
  // Guards the three member addresses below against a null record.
  if (!item.IsOk()) return;
  tree.addSelectorItem(item, &record->selecteur, indexOf(record));
  tree.addSettingItem(item, &record->tuning, indexOf(record));
  tree.addChordListItem(item, &record->listechord, indexOf(record));
}
}  // namespace

// The index of the mapping is its list, while the index of its three children is the mapping
// itself.
wxTreeItemId tavuTree::addMappingItem(TreePlace at, MappingRecord* mapping, MappingList* list) {
  const wxTreeItemId item = addElement(at, kindMapping, mapping, indexOf(list), -1);
  addTriggeredChildren(*this, item, mapping);
  return item;
}

wxTreeItemId tavuTree::addSequenceItem(TreePlace at, SequenceRecord* sequence, SequenceList* list) {
  const wxTreeItemId item = addElement(at, kindSequence, sequence, indexOf(list), -1);
  addTriggeredChildren(*this, item, sequence);
  return item;
}

// The order of the calls is the order on screen. The children name the cell as their owner, so
// each can be traced back to it without walking up the tree.
wxTreeItemId tavuTree::addCellItem(TreePlace at, CellRecord* cell, CellList* list) {
  const wxTreeItemId item = addElement(at, kindCell, cell, indexOf(list), -1);
  if (!item.IsOk()) return item;
  addSelectorItem(item, &cell->selecteur, indexOf(cell));
  addSettingItem(item, &cell->tuning, indexOf(cell));
  addCellChordItem(item, &cell->chord, indexOf(cell));
  addSequenceListItem(item, &cell->listesequence, indexOf(cell));
  addMappingListItem(item, &cell->listemapping, indexOf(cell));
  return item;
}

// Cells are added whole, each with its own sequences and mappings; the two folders after them hold
// those that belong to the style directly.
wxTreeItemId tavuTree::addStyleItem(TreePlace at, StyleRecord* style, StyleList* list) {
  const wxTreeItemId item = addElement(at, kindStyle, style, indexOf(list), -1);
  if (!item.IsOk()) return item;
  addSelectorItem(item, &style->selecteur, indexOf(style));
  addSettingItem(item, &style->tuning, indexOf(style));
  addCellListItem(item, &style->listecellule, indexOf(style));
  addSequenceListItem(item, &style->listesequence, indexOf(style));
  addMappingListItem(item, &style->listemapping, indexOf(style));
  return item;
}

wxTreeItemId tavuTree::addSystemItem(TreePlace at, SystemRecord* system, SystemList* list) {
  const wxTreeItemId item = addElement(at, kindSystem, system, indexOf(list), -1);
  if (!item.IsOk()) return item;
  addSettingItem(item, &system->tuning, indexOf(system));
  // No measures are added here. The folder carries the event table as its record and the system as
  // its index, the two pointers addMeasureItem asks for.
  addMeasureListItem(item, &system->events, system);
  return item;
}

// Makes a fresh label helper for a single event. A loop over many events should keep one helper
// and call the other overload.
wxTreeItemId tavuTree::addScoreEventItem(TreePlace at, ScoreEvent* event, ScoreEventList* table, int position) {
  ScoreTreeLabels labels;
  return addScoreEventItem(at, event, table, position, labels);
}

wxTreeItemId tavuTree::addScoreEventItem(TreePlace at, ScoreEvent* event, ScoreEventList* table, int position,
                                         ScoreTreeLabels& labels) {
  // The test guards the dereference for the label, which happens before addElement is entered.
  return event ? addElement(at, kindScoreEvent, event, indexOf(table), position, labels.event(*event)) : wxTreeItemId();
}

// The programmes below carry the set as their index, not the preset list.
wxTreeItemId tavuTree::addNamedProgrammeSetItem(TreePlace at, ProgrammeSet* set, PresetList* list) {
  const wxTreeItemId item = addElement(at, kindNamedProgrammeSet, set, indexOf(list), -1);
  if (!item.IsOk()) return item;
  // A set inserted after a sibling is made bold whatever its kind says; one appended to a folder
  // keeps the style of its kind.
  if (at.insert) SetItemBold(item);
  for (int i = 0; i < set->programme.count(); ++i) addProgrammeItem(TreePlace::under(item), set->programme.at(i), set);
  return item;
}

wxTreeItemId tavuTree::addShortcutItem(TreePlace at, ShortcutRecord* shortcut, ShortcutList* list) {
  return addElement(at, kindShortcut, shortcut, indexOf(list), -1);
}

// Measures of one system share the event table as their record, so the measure number in extra is
// what tells them apart. Without a system the label is empty.
wxTreeItemId tavuTree::addMeasureItem(const wxTreeItemId& parent, ScoreEventList* table, int measure,
                                      SystemRecord* system, ScoreTreeLabels& labels) {
  // The addElement overload that takes a label does not check for null, so the check is made here.
  if (!table) return {};
  return addElement(TreePlace::under(parent), kindMeasure, table, indexOf(system), measure,
                    system ? labels.measure(*system, measure) : wxString());
}

wxTreeItemId tavuTree::addMeasureListItem(const wxTreeItemId& parent, ScoreEventList* table, SystemRecord* system) {
  return addElement(TreePlace::under(parent), kindMeasureFolder, table, indexOf(system), -1);
}

// The folder's record is the list and its index the owner, whereas a slider's index is the list.
// Read the index according to the kind.
wxTreeItemId tavuTree::addSliderListItem(const wxTreeItemId& parent, SliderList* list, std::intptr_t owner) {
  return addFolder(parent, kindSliderFolder, list, owner, &tavuTree::addSliderItem);
}

wxTreeItemId tavuTree::addProcessorListItem(const wxTreeItemId& parent, ProcessorList* list, std::intptr_t owner) {
  return addFolder(parent, kindProcessorFolder, list, owner, &tavuTree::addProcessorItem);
}

// The loop is written out because addFolder calls adders with three arguments and has no way to
// pass the device on.
wxTreeItemId tavuTree::addBalanceListItem(const wxTreeItemId& parent, BalanceList* list, std::intptr_t owner,
                                          int device) {
  if (!list) return {};
  const wxTreeItemId folder = appendTreeItem(parent, device, list, owner, kindBalanceFolder);
  for (int i = 0; i < list->count(); ++i) addBalanceItem(TreePlace::under(folder), list->at(i), list, device);
  return folder;
}

wxTreeItemId tavuTree::addKeyboardItem(const wxTreeItemId& parent, ShortcutList* list, std::intptr_t owner) {
  return addFolder(parent, kindComputerKeyboard, list, owner, &tavuTree::addShortcutItem);
}

// The folder's record is the set, not the inner list of programmes, so addFolder does not fit. An
// empty set still gets its folder.
wxTreeItemId tavuTree::addProgrammeSetItem(const wxTreeItemId& parent, ProgrammeSet* set, std::intptr_t owner) {
  if (!set) return {};
  const wxTreeItemId folder = appendTreeItem(parent, -1, set, owner, kindProgrammeSetFolder);
  for (int i = 0; i < set->programme.count(); ++i)
    addProgrammeItem(TreePlace::under(folder), set->programme.at(i), set);
  return folder;
}

// Each set fills itself with its programmes as it is added, so the folder comes back complete on
// two levels.
wxTreeItemId tavuTree::addPresetListItem(const wxTreeItemId& parent, PresetList* list, std::intptr_t owner) {
  return addFolder(parent, kindPresetFolder, list, owner, &tavuTree::addNamedProgrammeSetItem);
}

wxTreeItemId tavuTree::addNoteListItem(const wxTreeItemId& parent, NoteList* list, std::intptr_t owner) {
  return addFolder(parent, kindNoteFolder, list, owner, &tavuTree::addNoteItem);
}

wxTreeItemId tavuTree::addChordListItem(const wxTreeItemId& parent, ChordList* list, std::intptr_t owner) {
  return addFolder(parent, kindChordFolder, list, owner, &tavuTree::addChordItem);
}

wxTreeItemId tavuTree::addSequenceListItem(const wxTreeItemId& parent, SequenceList* list, std::intptr_t owner) {
  return addFolder(parent, kindSequenceFolder, list, owner, &tavuTree::addSequenceItem);
}

wxTreeItemId tavuTree::addMappingListItem(const wxTreeItemId& parent, MappingList* list, std::intptr_t owner) {
  return addFolder(parent, kindMappingFolder, list, owner, &tavuTree::addMappingItem);
}

wxTreeItemId tavuTree::addCellListItem(const wxTreeItemId& parent, CellList* list, std::intptr_t owner) {
  return addFolder(parent, kindCellFolder, list, owner, &tavuTree::addCellItem);
}

wxTreeItemId tavuTree::addStyleListItem(const wxTreeItemId& parent, StyleList* list, std::intptr_t owner) {
  return addFolder(parent, kindStyleFolder, list, owner, &tavuTree::addStyleItem);
}

wxTreeItemId tavuTree::addSystemListItem(const wxTreeItemId& parent, SystemList* list, std::intptr_t owner) {
  if (!list) return {};
  const wxTreeItemId folder = appendTreeItem(parent, -1, list, owner, kindSystemFolder);
  // With three systems, items are made for 0 and 1; with one or none, the folder stays empty.
  for (int i = 0; i + 1 < list->count(); ++i) addSystemItem(TreePlace::under(folder), list->at(i), list);
  return folder;
}

// Works from the leaves up: an item's own kind counts only when nothing below it is shown. The
// result travels up, so one shown item opens the whole chain of its ancestors.
bool tavuTree::applyDefaultExpansion(const wxTreeItemId& item, bool hideChords) {
  bool below = false;
  wxTreeItemIdValue cookie;
  // The recursive call stands to the left of the ||, so the remaining children are still visited
  // after one has returned true. Swapped, they would keep whatever expansion they had.
  for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
    below = applyDefaultExpansion(child, hideChords) || below;
  if (below) {
    Expand(item);
    return true;
  }
  // Folds the descendants as well, so opening this item later does not reveal old expanded levels.
  // ItemHasChildren is also true for an item that has just the button.
  if (ItemHasChildren(item)) CollapseAllChildren(item);
  switch (treeItemKindInfo(getItemKind(item)).shown) {
    case Shown::yes:
      return true;
    case Shown::unlessChordsHidden:
      return !hideChords;
    case Shown::no:
      return false;
  }
  // Each case above returns, so this is reached only by a value that none of them names.
  return false;
}

// Counts the siblings before the item: the first child gives 0, the third gives 2. The cost grows
// with the position.
int tavuTree::getItemSiblingIndex(const wxTreeItemId& item) const {
  if (!item.IsOk()) return -1;
  int position = 0;
  for (wxTreeItemId previous = GetPrevSibling(item); previous.IsOk(); previous = GetPrevSibling(previous)) ++position;
  return position;
}

// Counts the ancestors: the root gives 0, its direct children 1.
int tavuTree::getItemDepth(const wxTreeItemId& item) const {
  if (!item.IsOk()) return -1;
  int depth = 0;
  for (wxTreeItemId parent = GetItemParent(item); parent.IsOk(); parent = GetItemParent(parent)) ++depth;
  return depth;
}

namespace {
// Both values must match, since a record can appear under several kinds: a measure folder and its
// measures all carry the same event table. The item is tested before its children, and each level
// keeps its own cookie for the walk.
wxTreeItemId findItemUnder(const tavuTree& tree, const wxTreeItemId& from, int kind, const void* record) {
  if (tree.getItemKind(from) == kind && tree.getItemRecord(from) == record) return from;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree.GetFirstChild(from, cookie); child.IsOk(); child = tree.GetNextChild(from, cookie))
    if (const wxTreeItemId found = findItemUnder(tree, child, kind, record); found.IsOk()) return found;
  return {};
}
}  // namespace

// Walks the tree from the root until a match, so a failed search visits all items.
wxTreeItemId tavuTree::findItem(int kind, const void* record) const {
  const wxTreeItemId root = GetRootItem();
  return root.IsOk() ? findItemUnder(*this, root, kind, record) : wxTreeItemId();
}

void tavuTree::setRootItemText(const wxString& text) {
  const wxTreeItemId root = GetRootItem();
  // Comparing first spares the control a needless update when the text is unchanged.
  if (root.IsOk() && GetItemText(root) != text) SetItemText(root, text);
}

void tavuTree::setSelectedItemText(const wxString& text) {
  const wxTreeItemId selected = GetSelection();
  if (selected.IsOk() && GetItemText(selected) != text) SetItemText(selected, text);
}

// The hook must run before Delete, which destroys the payloads it may want to read.
void tavuTree::removeItem(const wxTreeItemId& item) {
  if (beforeRemoval) beforeRemoval(*this, item);
  Delete(item);
}

void tavuTree::removeChildren(const wxTreeItemId& item) {
  if (!GetChildrenCount(item, false)) return;
  wxTreeItemIdValue cookie;
  // The hook hears of each direct child, not of the item, which stays. All calls are made before
  // the first deletion, so the walk runs over an intact list and the hook must not delete children
  // itself.
  if (beforeRemoval)
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
      beforeRemoval(*this, child);
  DeleteChildren(item);
}

// An empty tree has no root to report, so the hook is skipped.
void tavuTree::removeAllItems() {
  if (beforeRemoval && GetRootItem().IsOk()) beforeRemoval(*this, GetRootItem());
  DeleteAllItems();
}

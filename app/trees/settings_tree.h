#pragma once
// The settings trees: each item carries what it shows (its kind, the record,
// and a word or two of context), and is added with the items that always
// hang under it.

#include <wx/treectrl.h>

#include <cstdint>
#include <functional>

#include "engine/records/curves_programmes.h"
#include "engine/records/partition.h"
#include "engine/records/processor_balance.h"
#include "engine/records/shortcut.h"
#include "engine/records/translateur.h"

class ScoreTreeLabels;

// The payload of every item; never changed once made.
class tavuTreeData : public wxTreeItemData {
 public:
  tavuTreeData(int kind, int extra, const void* record, std::intptr_t index)
      : kind(kind), extra(extra), record(const_cast<void*>(record)), index(index) {}
  const int kind;
  const int extra;  // device, port, voice, measure or event number; -1 none
  void* const record;
  // The list that holds the record, a folder's owner, or a number.
  const std::intptr_t index;
};

template <typename T>
std::intptr_t indexOf(const T* owner) {
  return reinterpret_cast<std::intptr_t>(owner);
}

// Where an element goes: as the last child of an item, or right after one.
struct TreePlace {
  static TreePlace under(const wxTreeItemId& parent) { return {parent, false}; }
  static TreePlace after(const wxTreeItemId& sibling) { return {sibling, true}; }
  wxTreeItemId item;
  bool insert;
};

class tavuTree : public wxTreeCtrl {
 public:
  tavuTree(wxWindow* parent, wxWindowID id);

  // The payload's words; kind -1, extra -1, null and 0 for an item without one.
  int getItemKind(const wxTreeItemId& item) const;
  int getItemExtra(const wxTreeItemId& item) const;
  void* getItemRecord(const wxTreeItemId& item) const;
  std::intptr_t getItemIndex(const wxTreeItemId& item) const;
  template <typename T>
  T* itemRecord(const wxTreeItemId& item) const {
    return static_cast<T*>(getItemRecord(item));
  }

  // The two primitives: the item, then its label.
  wxTreeItemId appendTreeItem(const wxTreeItemId& parent, int extra, const void* record, std::intptr_t index, int kind);
  wxTreeItemId insertTreeItem(const wxTreeItemId& sibling, int extra, const void* record, std::intptr_t index,
                              int kind);
  // A heading with its own text.
  wxTreeItemId addHeadingItem(const wxTreeItemId& parent, int kind, const wxString& text, int extra = -1);

  // Elements, with what hangs under them. Each returns the invalid id, and
  // adds nothing, for a null record.
  wxTreeItemId addSliderItem(TreePlace at, SliderRecord* slider, SliderList* list);
  wxTreeItemId addProcessorItem(TreePlace at, ProcessorRecord* processor, ProcessorList* list);
  wxTreeItemId addBalanceItem(TreePlace at, BalanceRecord* balance, BalanceList* list, int device);
  wxTreeItemId addProgrammeItem(TreePlace at, ProgrammeRecord* programme, ProgrammeSet* set);
  wxTreeItemId addSettingItem(const wxTreeItemId& parent, Tuning* tuning, std::intptr_t index);
  wxTreeItemId addNoteItem(TreePlace at, NoteRecord* note, NoteList* list);
  wxTreeItemId addChordItem(TreePlace at, ChordRecord* chord, ChordList* list);
  // The chord of a cell or of a score event, `owner` the cell or the event.
  wxTreeItemId addCellChordItem(const wxTreeItemId& parent, ChordRecord* chord, std::intptr_t owner);
  wxTreeItemId addSelectorItem(const wxTreeItemId& parent, Selecteur* selecteur, std::intptr_t owner);
  wxTreeItemId addMappingItem(TreePlace at, MappingRecord* mapping, MappingList* list);
  wxTreeItemId addSequenceItem(TreePlace at, SequenceRecord* sequence, SequenceList* list);
  wxTreeItemId addCellItem(TreePlace at, CellRecord* cell, CellList* list);
  wxTreeItemId addStyleItem(TreePlace at, StyleRecord* style, StyleList* list);
  wxTreeItemId addSystemItem(TreePlace at, SystemRecord* system, SystemList* list);
  wxTreeItemId addScoreEventItem(TreePlace at, ScoreEvent* event, ScoreEventList* table, int position);
  // The same with labels made many at a time.
  wxTreeItemId addScoreEventItem(TreePlace at, ScoreEvent* event, ScoreEventList* table, int position,
                                 ScoreTreeLabels& labels);
  wxTreeItemId addNamedProgrammeSetItem(TreePlace at, ProgrammeSet* set, PresetList* list);
  wxTreeItemId addShortcutItem(TreePlace at, ShortcutRecord* shortcut, ShortcutList* list);
  wxTreeItemId addMeasureItem(const wxTreeItemId& parent, ScoreEventList* table, int measure, SystemRecord* system,
                              ScoreTreeLabels& labels);
  wxTreeItemId addMeasureListItem(const wxTreeItemId& parent, ScoreEventList* table, SystemRecord* system);

  // Folders, with one element per entry of their list.
  wxTreeItemId addSliderListItem(const wxTreeItemId& parent, SliderList* list, std::intptr_t owner);
  wxTreeItemId addProcessorListItem(const wxTreeItemId& parent, ProcessorList* list, std::intptr_t owner);
  wxTreeItemId addBalanceListItem(const wxTreeItemId& parent, BalanceList* list, std::intptr_t owner, int device);
  wxTreeItemId addKeyboardItem(const wxTreeItemId& parent, ShortcutList* list, std::intptr_t owner);
  wxTreeItemId addProgrammeSetItem(const wxTreeItemId& parent, ProgrammeSet* set, std::intptr_t owner);
  wxTreeItemId addPresetListItem(const wxTreeItemId& parent, PresetList* list, std::intptr_t owner);
  wxTreeItemId addNoteListItem(const wxTreeItemId& parent, NoteList* list, std::intptr_t owner);
  wxTreeItemId addChordListItem(const wxTreeItemId& parent, ChordList* list, std::intptr_t owner);
  wxTreeItemId addSequenceListItem(const wxTreeItemId& parent, SequenceList* list, std::intptr_t owner);
  wxTreeItemId addMappingListItem(const wxTreeItemId& parent, MappingList* list, std::intptr_t owner);
  wxTreeItemId addCellListItem(const wxTreeItemId& parent, CellList* list, std::intptr_t owner);
  wxTreeItemId addStyleListItem(const wxTreeItemId& parent, StyleList* list, std::intptr_t owner);
  // Every system but the last, the score's end.
  wxTreeItemId addSystemListItem(const wxTreeItemId& parent, SystemList* list, std::intptr_t owner);

  // Expands the items with a shown kind below them, folds the rest; true
  // when something under `item`, or the item itself, is shown.
  bool applyDefaultExpansion(const wxTreeItemId& item, bool hideChords);
  int getItemSiblingIndex(const wxTreeItemId& item) const;
  int getItemDepth(const wxTreeItemId& item) const;
  // The first item of `kind` showing `record`, in the order the tree
  // shows them; none when the tree has no such item.
  wxTreeItemId findItem(int kind, const void* record) const;
  void setRootItemText(const wxString& text);
  void setSelectedItemText(const wxString& text);

  // Deletions go through these, so that the main window's selection never
  // keeps a record of a deleted item.
  void removeItem(const wxTreeItemId& item);
  void removeChildren(const wxTreeItemId& item);
  void removeAllItems();

  // The main window's watch on deletions: called before, with the item
  // whose subtree goes (the root for everything).
  static inline std::function<void(tavuTree&, const wxTreeItemId&)> beforeRemoval;

 protected:
  // A folder, then one element per entry of its list.
  template <typename List, typename Element>
  wxTreeItemId addFolder(const wxTreeItemId& parent, int kind, List* list, std::intptr_t owner,
                         wxTreeItemId (tavuTree::*add)(TreePlace, Element*, List*)) {
    if (!list) return {};
    const wxTreeItemId folder = appendTreeItem(parent, -1, list, owner, kind);
    for (int i = 0; i < list->count(); ++i) (this->*add)(TreePlace::under(folder), list->at(i), list);
    return folder;
  }

 private:
  wxTreeItemId addElement(TreePlace at, int kind, const void* record, std::intptr_t index, int extra);
  wxTreeItemId addElement(TreePlace at, int kind, const void* record, std::intptr_t index, int extra,
                          const wxString& label);
  wxTreeItemId placeItem(TreePlace at, const wxString& label, int extra, const void* record, std::intptr_t index,
                         int kind);
  const tavuTreeData* data(const wxTreeItemId& item) const;
};

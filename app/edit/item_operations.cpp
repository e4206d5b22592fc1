/*
 * Finds, from an item's kind, the operations for its record type, so that callers can work with
 * untyped pointers. Two tables built from templates hold them: ElementOps for records that are
 * inserted into and removed from a list, WholeOps for records that are overwritten in place.
 * copyItem and freeItem search both tables and then handle score events and measures themselves.
 * The casts check nothing, so a pointer must always travel with its right kind. Operations on
 * systems also reach into currentSolution's score, which must exist by then.
 */
#include "app/edit/item_operations.h"

#include <functional>
#include <type_traits>
#include <vector>

#include "app/trees/document_trees.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/solution.h"

namespace {
// Systems take their play-order entries along.
OrderSystem& scoreOrder() { return currentSolution->score->order; }

// The general case. For a SystemList the plain overload below is preferred to this template, so
// systems cannot skip the update of the play order; removeFrom is split the same way.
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
// A programme's owner is the ProgrammeSet around the list, so the pointer must be cast to the set
// first and the list taken from it.
template <>
ProgrammeList& listOf<ProgrammeList>(void* owner) {
  return static_cast<ProgrammeSet*>(owner)->programme;
}

// `Owner` is what the index word points at: the list itself, or the
// programme set whose list holds programmes.
template <typename List, typename Owner, auto Show>
ElementOps elementOps(int kind) {
  using Record = std::remove_pointer_t<decltype(std::declval<List&>().at(0))>;
  // The types and Show are template arguments, so the lambdas capture nothing and only cast the
  // void pointers back. The copy is released from its smart pointer: the caller owns it and must
  // free it under the same kind.
  return {
      kind,
      [](const void* record) -> void* { return List::cloneRecord(static_cast<const Record*>(record)).release(); },
      [](void* record) { delete static_cast<Record*>(record); },
      [](void* owner, const void* source, int position) -> void* {
        return insertInto(listOf<List>(owner), static_cast<const Record*>(source), position);
      },
      [](void* owner, int index) { removeFrom(listOf<List>(owner), index); },
      [](tavuTree& tree, TreePlace at, void* record, void* owner, int extra) {
        // Only addBalanceItem takes `extra`. The choice must be made at compile time, since the
        // other methods have no fourth parameter and the call would not compile.
        if constexpr (std::is_same_v<Record, BalanceRecord>)
          return (tree.*Show)(at, static_cast<Record*>(record), static_cast<Owner*>(owner), extra);
        else
          return (tree.*Show)(at, static_cast<Record*>(record), static_cast<Owner*>(owner));
      },
  };
}

// Built on the first call and never changed, so pointers into it stay good. A new kind of list
// element needs an entry here and, to be found from its folder, a case in elementOfFolder.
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

// For records replaced as a whole: Assign changes the contents of `target`, which stays at its
// address. It defaults to assignRecord and is given only where a type needs more, as systems do.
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
        // std::invoke lets Show be either a member of tavuTree or a free function such as
        // showSystems.
        return std::invoke(Show, tree, parent, static_cast<Record*>(record), index);
      },
  };
}

// Brings in the score's play order, which the two-argument form expected by wholeOps has no place
// for.
void assignSystems(SystemList* target, const SystemList* source) { assignSystemList(*target, scoreOrder(), *source); }

// The score tree keeps its Systemes folder, which it syncs with the score.
wxTreeItemId showSystems(tavuTree& tree, const wxTreeItemId& parent, SystemList* list, std::intptr_t owner) {
  const wxTreeItemId folder = tree.addSystemListItem(parent, list, owner);
  // Without this the score tree would go on using the id of an earlier folder. Other trees have no
  // such field, and the cast then gives null.
  if (auto* score = dynamic_cast<tavuTreeScore*>(&tree)) score->systemsFolderItem = folder;
  return folder;
}

// Holds single records, such as the tuning, beside whole folders. The balance folder has no entry,
// so wholeOf answers null for it and it cannot be copied.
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
}  // namespace

// Null is an ordinary answer here, meaning that the kind is not a list element; copyItem and
// freeItem then go on to wholeOf.
const ElementOps* opsOf(int kind) {
  for (const ElementOps& ops : elementKinds())
    if (ops.kind == kind) return &ops;
  return nullptr;
}

// The kind of element a folder holds, -1 for anything else. A measure also gives -1, as score
// events have no ElementOps.
int elementOfFolder(int folderKind) {
  switch (folderKind) {
    case kindSliderFolder:
      return kindSlider;
    case kindProcessorFolder:
      return kindProcessor;
    case kindBalanceFolder:
      return kindBalance;
    case kindProgrammeSetFolder:
    // A named programme set is both element and folder: kindPresetFolder gives
    // kindNamedProgrammeSet, which in turn gives kindProgramme.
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

const WholeOps* wholeOf(int kind) {
  for (const WholeOps& ops : wholeKinds())
    if (ops.kind == kind) return &ops;
  return nullptr;
}

// The caller owns the result and must hand it to freeItem with the same kind. Null means that the
// kind has no copy. `measure` matters only for kindMeasure.
void* copyItem(int kind, const void* record, int measure) {
  if (const ElementOps* ops = opsOf(kind)) return ops->copy(record);
  if (const WholeOps* whole = wholeOf(kind)) return whole->copy(record);
  switch (kind) {
    case kindScoreEvent:
      return copyScoreEvent(static_cast<const ScoreEvent*>(record)).release();
    case kindMeasure:
      return new ScoreEventList(cloneScoreEventList(*static_cast<const ScoreEventList*>(record), measure));
    default:
      return nullptr;
  }
}

// Mirrors copyItem: a kind added there must be added here too, or its copies would reach the
// default case and leak.
void freeItem(int kind, void* record) {
  if (const ElementOps* ops = opsOf(kind)) return ops->free(record);
  if (const WholeOps* whole = wholeOf(kind)) return whole->free(record);
  switch (kind) {
    case kindScoreEvent:
      delete static_cast<ScoreEvent*>(record);
      break;
    case kindMeasure:
      delete static_cast<ScoreEventList*>(record);
      break;
    default:
      break;
  }
}

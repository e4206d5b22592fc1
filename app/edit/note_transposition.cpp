// The Note submenu: every note under the selected tree item moves by a
// degree of the translator's scale or by a half-tone.

#include "app/edit/edit_commands.h"
#include "app/edit/tree_selection.h"
#include "app/shell/main_frame.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/item_labels.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/engine_locks.h"
#include "engine/records/item_transposition.h"
#include "engine/solution.h"
#include "panel/settings_panel.h"
#include "ui/document_files.h"
#include "ui/shell_services.h"

namespace {
// How many note pitches the kind's record holds and moved; a system's key
// moves with its events without being counted.
int transposeRecord(int kind, void* record, int degrees, int halfTones) {
  // The kind alone decides how the untyped record is cast, so kind and record must come from the
  // same selected item. A note passes the address of its pitch, every other case the whole record.
  switch (kind) {
    case kindNote:
      return transposePitch(&static_cast<NoteRecord*>(record)->pitch, degrees, halfTones);
    case kindChord:
    case kindOwnedChord:
      return transposeChord(static_cast<ChordRecord*>(record), degrees, halfTones);
    case kindMapping:
      return transposeMapping(static_cast<MappingRecord*>(record), degrees, halfTones);
    case kindSequence:
      return transposeSequence(static_cast<SequenceRecord*>(record), degrees, halfTones);
    case kindCell:
      return transposeCell(static_cast<CellRecord*>(record), degrees, halfTones);
    case kindStyle:
      return transposeStyle(static_cast<StyleRecord*>(record), degrees, halfTones);
    case kindSystem:
      return transposeScoreSystem(static_cast<SystemRecord*>(record), degrees, halfTones);
    case kindScoreEvent:
      return transposeScoreEvent(static_cast<ScoreEvent*>(record), degrees, halfTones);
    case kindNoteFolder:
      return transposeNoteList(static_cast<NoteList*>(record), degrees, halfTones);
    case kindChordFolder:
      return transposeChordList(static_cast<ChordList*>(record), degrees, halfTones);
    case kindSequenceFolder:
      return transposeSequenceList(static_cast<SequenceList*>(record), degrees, halfTones);
    case kindMappingFolder:
      return transposeMappingList(static_cast<MappingList*>(record), degrees, halfTones);
    case kindCellFolder:
      return transposeCellList(static_cast<CellList*>(record), degrees, halfTones);
    case kindStyleFolder:
      return transposeStyleList(static_cast<StyleList*>(record), degrees, halfTones);
    case kindSystemFolder:
      return transposeScoreSystemList(static_cast<SystemList*>(record), degrees, halfTones);
    case kindMeasure:  // the whole system's events, not only the measure's
      return transposeScoreEventList(static_cast<ScoreEventList*>(record), degrees, halfTones);
    // A kind without pitches counts as nothing moved, so the caller marks no document and records
    // no undo step.
    default:
      return 0;
  }
}
}  // namespace

// Pitches change inside the selected record, so items and selection stay valid and only labels
// need refreshing. The count of moved pitches decides whether the edit is marked and recorded.
// Without a solution, item or record it returns before taking the lock.
void transposeSelectedNotes(tavuDurmelin& frame, int degrees, int halfTones) {
  TavuSolution* solution = currentSolution;
  if (!solution || !frame.selectedItem.IsOk() || !frame.selectedRecord) return;
  // Nothing returns between here and the unlock, so the lock is released whether or not a pitch
  // moved.
  lockEngine();
  const int moved = transposeRecord(frame.selectedKind, frame.selectedRecord, degrees, halfTones);
  // Its page would store the old pitch or key back on its next OK.
  if (frame.selectedKind == kindNote || frame.selectedKind == kindSystem)
    if (tavuPanel* panel = settingsPanel; panel && panel->shownPage() != pageNone) panel->refillPage();
  if (moved > 0) {
    // This needs the remembered ancestors, since refreshing starts at the highest one still known.
    relabelAroundSelection(frame);
    // The pointer is null when the tree has no document to mark, while the solution carries a mark
    // of its own.
    if (std::uint8_t* modified = documentModified(*solution, documentOfTree(*frame.selectedTree))) *modified = 1;
    solution->modified = 1;
    // The marks are set first because the save button reads the current tab's state from them.
    if (frame.toolBar) {
      frame.toolBar->EnableTool(ID_SAVE_ALL_TABS, true);
      frame.toolBar->EnableTool(wxID_SAVE, isDocumentModified(*solution, frame.currentTab));
    }
    // Recorded after the records and marks have changed, and still under the engine lock.
    shell().recordUndoStep(frame.currentTab);
  }
  unlockEngine(moved > 0, false);
}

// Applies to the branch under the selected item, not to the whole tree.
void showSelectedTreeMinimal(tavuDurmelin& frame) {
  if (frame.selectedTree && frame.selectedItem.IsOk())
    frame.selectedTree->applyDefaultExpansion(frame.selectedItem, false);
}

// In the score tree, expanding an item first raises the event that fills its branch, so lazy
// measures are built on the way down.
void showSelectedTreeMaximal(tavuDurmelin& frame) {
  if (frame.selectedTree && frame.selectedItem.IsOk()) frame.selectedTree->ExpandAllChildren(frame.selectedItem);
}

// The inner casts take the plain pointer out of each global and the outer ones bring the three to
// a common type. A tree that does not exist gives null and is passed over.
void showAllTreesMinimal() {
  // The score tree keeps its shape: its measures fill as they open.
  for (tavuTree* tree : {static_cast<tavuTree*>(static_cast<tavuTreeHardware*>(hardwareTreeCtrl)),
                         static_cast<tavuTree*>(static_cast<tavuTreeUser*>(userTreeCtrl)),
                         static_cast<tavuTree*>(static_cast<tavuTreeMapper*>(translatorTreeCtrl))})
    if (tree) tree->applyDefaultExpansion(tree->GetRootItem(), true);
}

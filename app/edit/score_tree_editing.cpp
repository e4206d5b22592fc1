// Tree edits of a score's events and measures. Their items are numbered by
// the system's event table, which every insert, cut and time sort
// renumbers: after each edit the filled measures of the system are emptied
// and those that were open fill again from the table the unlock compiled.

#include "app/edit/score_tree_editing.h"

#include <algorithm>
#include <vector>

#include "app/edit/edit_menu_state.h"
#include "app/edit/item_clipboard.h"
#include "app/edit/tree_edit_record.h"
#include "app/edit/tree_selection.h"
#include "app/shell/main_frame.h"
#include "app/trees/document_trees.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/engine_locks.h"
#include "engine/score/score_compiler.h"
#include "engine/solution.h"
#include "ui/panel_pages.h"

namespace {
// The system whose table the selected event or measure shows.
SystemRecord* selectedSystem(const tavuDurmelin& frame) {
  const wxTreeItemId measureItem = frame.selectedKind == kindMeasure ? frame.selectedItem : frame.selectedParent;
  return reinterpret_cast<SystemRecord*>(frame.selectedTree->getItemIndex(measureItem));
}

// An item's number may be stale; its record is not.
int indexInTable(const ScoreEventList& table, const void* event) {
  for (int i = 0; i < table.count(); ++i)
    if (table.at(i) == event) return i;
  return -1;
}

struct EventEdit {
  const ScoreEvent* keep = nullptr;  // shown selected again when it shows
  int openMeasure = -1;              // opened as well
  bool relabel = false;
};

// Runs `edit` on the selected system's table under the engine lock and
// records it; nothing keeps the selected record through the edit.
template <typename Edit>
void editEventTable(tavuDurmelin& frame, EventEdit how, Edit&& edit) {
  auto* tree = dynamic_cast<tavuTreeScore*>(frame.selectedTree);
  if (!tree || !frame.selectedRecord || !frame.selectedItem.IsOk()) return;
  SystemRecord* system = selectedSystem(frame);
  if (!system) return;
  lockEngine();
  edit(system->events);
  if (how.relabel) relabelAroundSelection(frame);
  clearPage();
  clearSelection(frame);
  std::vector<int> opened = tree->emptyFilledMeasures(system);
  if (how.openMeasure >= 0 && std::find(opened.begin(), opened.end(), how.openMeasure) == opened.end())
    opened.push_back(how.openMeasure);
  recordTreeEdit(frame, *tree);
  updateEditMenu(frame);
  unlockEngine(true, true);

  lockEngineMutex();
  lockScoreMutex();
  const wxTreeItemId kept = tree->reopenMeasures(system, opened, how.keep);
  unlockScoreMutex();
  unlockEngineMutex();
  if (kept.IsOk() && tree->GetSelection() != kept)
    tree->SelectItem(kept);
  else
    reshowTreeSelection(frame, *tree);
}
}  // namespace

void cutScoreEvent(tavuDurmelin& frame) {
  const void* event = frame.selectedRecord;
  editEventTable(frame, {}, [&](ScoreEventList& table) {
    frame.itemClipboard->copy(kindScoreEvent, event, -1);
    removeScoreEvent(table, indexInTable(table, event));
  });
}

void addScoreEvent(tavuDurmelin& frame) {
  if (frame.selectedKind == kindMeasure) {
    editEventTable(frame, {nullptr, frame.selectedPosition, true}, [](ScoreEventList& table) {
      const ScoreEvent* last = table.at(table.count() - 1);
      insertScoreEvent(table, nullptr, -1, last ? last->start : 0, last ? last->duration : 0);
    });
    return;
  }
  const auto* event = static_cast<const ScoreEvent*>(frame.selectedRecord);
  editEventTable(frame, {event, -1, true}, [&](ScoreEventList& table) {
    insertScoreEvent(table, nullptr, indexInTable(table, event), event->start, event->duration);
  });
}

void pasteScoreEvents(tavuDurmelin& frame) {
  const ItemClipboard& clipboard = *frame.itemClipboard;
  if (!clipboard.holds(frame.selectedKind)) return;
  if (frame.selectedKind == kindMeasure) {
    const int measure = frame.selectedPosition;
    const auto* copied = static_cast<const ScoreEventList*>(clipboard.record());
    editEventTable(frame, {}, [&](ScoreEventList& table) { replaceMeasureEvents(table, measure, *copied); });
    return;
  }
  const auto* event = static_cast<const ScoreEvent*>(frame.selectedRecord);
  const auto* copied = static_cast<const ScoreEvent*>(clipboard.record());
  editEventTable(frame, {event, -1, false},
                 [&](ScoreEventList& table) { insertScoreEvent(table, copied, indexInTable(table, event), 0, 0); });
}

// The score tree's measures and events: made when first opened, since a
// score may hold half a million events, and brought back in step with the
// compiled score after every layout by emptying what no longer matches.

#include "app/document_trees.h"
#include "app/tree_item_kinds.h"
#include "engine/solution.h"

namespace {
// The score whose records the items point to; null while a newly loaded
// score waits for its tree to be rebuilt.
TavuPartition* scoreInStep() {
  TavuSolution* solution = currentSolution;
  if (!solution || !solution->score || solution->score->treeRebuildPending) return nullptr;
  return solution->score.get();
}

// Counts from 0, so 1 asks for the second child. A negative n or one past the last child gives an
// invalid item, which callers test with IsOk.
wxTreeItemId nthChild(const wxTreeCtrl& tree, const wxTreeItemId& parent, int n) {
  if (n < 0) return {};
  wxTreeItemIdValue cookie;
  wxTreeItemId child = tree.GetFirstChild(parent, cookie);
  for (; child.IsOk() && n > 0; --n) child = tree.GetNextChild(parent, cookie);
  return child;
}

// The search ends at the last child: an item the tree lacks is not found.
wxTreeItemId childWithRecord(const tavuTree& tree, const wxTreeItemId& parent, const void* record) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk(); child = tree.GetNextChild(parent, cookie))
    if (tree.getItemRecord(child) == record) return child;
  return {};
}

// A measure whose events are made again at its next opening.
void resetMeasureItem(tavuTree& tree, const wxTreeItemId& measureItem) {
  tree.Collapse(measureItem);
  tree.removeChildren(measureItem);
  // Keeps the item expandable although it has no children left; without it the user could not open
  // the measure to fill it again.
  tree.SetItemHasChildren(measureItem, true);
}

void selectAndShow(wxTreeCtrl& tree, const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  tree.SelectItem(item);
  tree.EnsureVisible(item);
}
}  // namespace

// Fills an empty folder only, so a repeated call adds nothing twice. Items are added in measure
// order, which lets the other methods take a child's position as its measure number.
void tavuTreeScore::addMeasuresLazily(const wxTreeItemId& folder, SystemRecord* system) {
  if (!folder.IsOk() || !system || GetChildrenCount(folder, false)) return;
  for (int measure = 0; measure < system->nbMesure; ++measure) addMeasureItem(folder, &system->events, measure, system);
}

// Gives each item the event's index in the whole table, not its rank in the measure:
// syncMeasureEvents reads that index back to find the event again.
void tavuTreeScore::addMeasureEventsLazily(const wxTreeItemId& measureItem, ScoreEventList* table, int measure) {
  if (!measureItem.IsOk() || !table || GetChildrenCount(measureItem, false)) return;
  // The events the compiler inserted are not the player's to edit.
  for (int i = 0; i < table->count(); ++i) {
    ScoreEvent* event = table->at(i);
    if (event->nrMesure == measure && event->selectionne)
      addScoreEventItem(TreePlace::under(measureItem), event, table, i);
  }
}

void tavuTreeScore::addEventChordLazily(const wxTreeItemId& eventItem, ScoreEvent* event) {
  if (!eventItem.IsOk() || !event || GetChildrenCount(eventItem, false)) return;
  addCellChordItem(eventItem, &event->chord, indexOf(event));
}

// Compares the system items with the score's records one by one. While they match, the items stay
// and only their measures are brought up to date; a different count or one foreign record has the
// whole folder built again.
void tavuTreeScore::syncScoreTree() {
  TavuPartition* score = scoreInStep();
  if (!score || !systemsFolderItem.IsOk()) return;
  SystemList& systems = score->systems;
  // The end marker has no item.
  const int shown = systems.count() - 1;
  if (static_cast<int>(GetChildrenCount(systemsFolderItem, false)) == shown) {
    int i = 0;
    wxTreeItemIdValue cookie;
    wxTreeItemId child = GetFirstChild(systemsFolderItem, cookie);
    for (; child.IsOk(); child = GetNextChild(systemsFolderItem, cookie), ++i) {
      if (getItemRecord(child) != systems.at(i)) break;
      syncSystemMeasures(child, systems.at(i));
    }
    // The child is invalid only when the loop ran past the last item, so all of them matched; a
    // break leaves it valid and falls through to the rebuild.
    if (!child.IsOk()) return;
  }
  removeChildren(systemsFolderItem);
  for (int i = 0; i < shown; ++i) addSystemItem(TreePlace::under(systemsFolderItem), systems.at(i), &systems);
  // Removing the items can take the selection with them; the folder then receives it.
  if (!GetSelection().IsOk()) SelectItem(systemsFolderItem);
}

void tavuTreeScore::syncSystemMeasures(const wxTreeItemId& systemItem, SystemRecord* system) {
  // The measure folder is expected as the second child of a system item; the kind is checked
  // before its children are treated as measures.
  const wxTreeItemId folder = nthChild(*this, systemItem, 1);
  if (folder.IsOk() && getItemKind(folder) == kindMeasureFolder) syncScoreTreeMeasures(folder, system);
}

// Adds or drops measure items at the end, then checks the events of those that remain. With 4
// items, a system of 6 measures gains items 4 and 5, and one of 2 measures loses the last two.
void tavuTreeScore::syncScoreTreeMeasures(const wxTreeItemId& folder, SystemRecord* system) {
  if (!folder.IsOk() || !system) return;
  int items = static_cast<int>(GetChildrenCount(folder, false));
  // A folder not filled yet has nothing out of date: it reads the current system when it is first
  // filled.
  if (items == 0) return;
  for (int measure = items; measure < system->nbMesure; ++measure)
    addMeasureItem(folder, &system->events, measure, system);
  for (; items > system->nbMesure; --items) removeItem(GetLastChild(folder));

  int measure = 0;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(folder, cookie); child.IsOk(); child = GetNextChild(folder, cookie))
    syncMeasureEvents(child, &system->events, measure++);
}

// Keeps a filled measure only if it has as many items as the measure has player's events, and each
// item's stored index still leads to its own record. An event added earlier in the table shifts
// the later indexes by one, so filled measures after it are emptied too, even if their events did
// not change.
void tavuTreeScore::syncMeasureEvents(const wxTreeItemId& measureItem, ScoreEventList* table, int measure) {
  if (!measureItem.IsOk() || !table) return;
  const int items = static_cast<int>(GetChildrenCount(measureItem, false));
  if (items == 0) return;

  // The table is in time order, so the measure's events are one run; the
  // inserted ones in it are skipped, as the filling skips them.
  int i = 0;
  while (i < table->count() && table->at(i)->nrMesure < measure) ++i;
  int own = 0;
  for (; i < table->count() && table->at(i)->nrMesure == measure; ++i)
    if (table->at(i)->selectionne) ++own;

  bool inStep = own == items;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(measureItem, cookie); inStep && child.IsOk();
       child = GetNextChild(measureItem, cookie)) {
    // The item's record is only compared as an address; the fields read are those of the event
    // found in the table, so an item whose record is gone does no harm.
    ScoreEvent* event = table->at(getItemExtra(child));
    inStep = event && getItemRecord(child) == event && event->nrMesure == measure;
    if (inStep) syncEventItem(child, event);
  }
  // Refilled at the next expansion rather than repaired in place.
  if (!inStep) resetMeasureItem(*this, measureItem);
}

// Drops a chord item that no longer points to this event's chord. An event with no chord item yet
// is left alone, since addEventChordLazily will take the current chord.
void tavuTreeScore::syncEventItem(const wxTreeItemId& eventItem, ScoreEvent* event) {
  if (!eventItem.IsOk() || !event) return;
  const wxTreeItemId chordItem = nthChild(*this, eventItem, 0);
  if (!chordItem.IsOk() || getItemRecord(chordItem) == &event->chord) return;
  // Folded too, or the item would stay open and empty and never be
  // expanded again to bring the chord back.
  Collapse(eventItem);
  removeItem(chordItem);
  SetItemHasChildren(eventItem, true);
}

wxTreeItemId tavuTreeScore::measureFolderOf(const SystemRecord* system) const {
  if (!system || !systemsFolderItem.IsOk()) return {};
  const wxTreeItemId systemItem = childWithRecord(*this, systemsFolderItem, system);
  if (!systemItem.IsOk()) return {};
  const wxTreeItemId folder = nthChild(*this, systemItem, 1);
  return folder.IsOk() && getItemKind(folder) == kindMeasureFolder ? folder : wxTreeItemId();
}

// First half of a pair with reopenMeasures: empties the filled measures of a system and returns
// the numbers of those that were open. If 0, 2 and 5 are filled and 2 and 5 are open, all three
// are emptied and the result is 2, 5.
std::vector<int> tavuTreeScore::emptyFilledMeasures(const SystemRecord* system) {
  std::vector<int> opened;
  const wxTreeItemId folder = measureFolderOf(system);
  if (!folder.IsOk()) return opened;
  int measure = 0;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(folder, cookie); child.IsOk();
       child = GetNextChild(folder, cookie), ++measure) {
    if (!GetChildrenCount(child, false)) continue;
    // Asked before the reset, which collapses the item and would lose the answer.
    if (IsExpanded(child)) opened.push_back(measure);
    resetMeasureItem(*this, child);
  }
  return opened;
}

// Fills and opens the listed measures again and returns the item of the given event, or an invalid
// item when the event is in none of them. Numbers past the last measure, as after a system has
// become shorter, are skipped.
wxTreeItemId tavuTreeScore::reopenMeasures(SystemRecord* system, const std::vector<int>& measures,
                                           const ScoreEvent* event) {
  const wxTreeItemId folder = measureFolderOf(system);
  wxTreeItemId found;
  if (!folder.IsOk()) return found;
  for (int measure : measures) {
    const wxTreeItemId measureItem = nthChild(*this, folder, measure);
    if (!measureItem.IsOk()) continue;
    addMeasureEventsLazily(measureItem, &system->events, measure);
    Expand(measureItem);
    if (const wxTreeItemId item = childWithRecord(*this, measureItem, event); item.IsOk()) found = item;
  }
  return found;
}

// Goes from a position in the play order to the system, event and note, then opens the tree level
// by level down to the item. A noteIndex of -1 selects the event itself, 0 or more one note of its
// chord. The records are all checked before the tree is touched, so a bad position changes nothing
// on screen.
void tavuTreeScore::selectPlayedEventInTree(int orderPosition, int eventPosition, int noteIndex) {
  TavuPartition* score = scoreInStep();
  if (!score || !systemsFolderItem.IsOk()) return;
  const OrderSystem& order = score->order;
  // The index must be below kMaxSystems as well, whatever count says.
  if (orderPosition < 0 || orderPosition >= order.count || orderPosition >= kMaxSystems) return;
  SystemRecord* system = score->systems.at(order.system[orderPosition]);
  if (!system) return;
  ScoreEvent* event = system->events.at(eventPosition);
  if (!event || noteIndex < -1) return;
  const NoteRecord* note = noteIndex >= 0 ? event->chord.listenote.at(noteIndex) : nullptr;
  if (noteIndex >= 0 && !note) return;

  Expand(systemsFolderItem);
  const wxTreeItemId systemItem = childWithRecord(*this, systemsFolderItem, system);
  if (!systemItem.IsOk()) return;
  Expand(systemItem);
  const wxTreeItemId measures = nthChild(*this, systemItem, 1);
  if (!measures.IsOk()) return;
  // Filled by hand before the expansion, because the search below needs the children to exist; a
  // folder that already has them is left as it is.
  addMeasuresLazily(measures, system);
  Expand(measures);

  const wxTreeItemId measureItem = nthChild(*this, measures, event->nrMesure);
  if (!measureItem.IsOk()) return;
  addMeasureEventsLazily(measureItem, &system->events, event->nrMesure);
  Expand(measureItem);
  // Searched by record, since eventPosition counts the whole table and not the measure's items. An
  // event inserted by the compiler has no item: the measure stays open and the selection does not
  // move.
  const wxTreeItemId eventItem = childWithRecord(*this, measureItem, event);
  if (!eventItem.IsOk()) return;
  if (noteIndex == -1) {
    selectAndShow(*this, eventItem);
    return;
  }

  addEventChordLazily(eventItem, event);
  Expand(eventItem);
  const wxTreeItemId chordItem = nthChild(*this, eventItem, 0);
  if (!chordItem.IsOk()) return;
  Expand(chordItem);
  // The notes are looked for under the chord's second child. If the note has no item there,
  // selectAndShow leaves the selection alone.
  const wxTreeItemId notes = nthChild(*this, chordItem, 1);
  if (!notes.IsOk()) return;
  Expand(notes);
  selectAndShow(*this, childWithRecord(*this, notes, note));
}

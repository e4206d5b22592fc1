// The score tree's measures and events: made when first opened, since a
// score may hold half a million events, and brought back in step with the
// compiled score after every layout by emptying what no longer matches.

#include "app/trees/document_trees.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/solution.h"

namespace {
// The score whose records the items point to; null while a newly loaded
// score waits for its tree to be rebuilt.
TavuPartition* scoreInStep() {
  TavuSolution* solution = currentSolution;
  if (!solution || !solution->score || solution->score->treeRebuildPending) return nullptr;
  return solution->score.get();
}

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

// The first event of `measure` or of a later one. The table is in time
// order, so a measure's events are one run.
int measureStart(const ScoreEventList& table, int measure) {
  int first = 0, count = table.count();
  while (count > 0) {
    const int half = count / 2;
    if (table.at(first + half)->nrMesure < measure) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

// Each event is a record of its own, kilobytes from the next: the filling
// asks for the lines it reads a few events ahead, and for the notes of the
// next event once its list has come, so that they arrive while the items
// of the events before are made.
constexpr int kEventsAhead = 4;

void prefetchEvent(const ScoreEvent& event) {
  const NoteList& notes = event.chord.listenote;
  __builtin_prefetch(&event.chord.name);
  __builtin_prefetch(&notes);
  // The list's count, at its end.
  __builtin_prefetch(reinterpret_cast<const char*>(&notes + 1) - 1);
  __builtin_prefetch(&event.params.track);
  __builtin_prefetch(&event.nrMesure);
  __builtin_prefetch(&event.measureFiller);
}

void prefetchNotes(const ScoreEvent& event) {
  for (const NoteRecord* note : event.chord.listenote) __builtin_prefetch(&note->pitch);
}

// A measure whose events are made again at its next opening.
void resetMeasureItem(tavuTree& tree, const wxTreeItemId& measureItem) {
  tree.Collapse(measureItem);
  tree.removeChildren(measureItem);
  tree.SetItemHasChildren(measureItem, true);
}

void selectAndShow(wxTreeCtrl& tree, const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  tree.SelectItem(item);
  tree.EnsureVisible(item);
}
}  // namespace

void tavuTreeScore::addMeasuresLazily(const wxTreeItemId& folder, SystemRecord* system) {
  if (!folder.IsOk() || !system || GetChildrenCount(folder, false)) return;
  labels_.update();
  for (int measure = 0; measure < system->nbMesure; ++measure)
    addMeasureItem(folder, &system->events, measure, system, labels_);
}

void tavuTreeScore::addMeasureEventsLazily(const wxTreeItemId& measureItem, ScoreEventList* table, int measure) {
  if (!measureItem.IsOk() || !table || GetChildrenCount(measureItem, false)) return;
  labels_.update();
  // The compiler's measure fillers are not the player's to edit.
  for (int i = measureStart(*table, measure); i < table->count() && table->at(i)->nrMesure == measure; ++i) {
    if (const ScoreEvent* ahead = table->at(i + kEventsAhead)) prefetchEvent(*ahead);
    if (const ScoreEvent* next = table->at(i + 1)) prefetchNotes(*next);
    ScoreEvent* event = table->at(i);
    if (!event->measureFiller) addScoreEventItem(TreePlace::under(measureItem), event, table, i, labels_);
  }
}

void tavuTreeScore::addEventChordLazily(const wxTreeItemId& eventItem, ScoreEvent* event) {
  if (!eventItem.IsOk() || !event || GetChildrenCount(eventItem, false)) return;
  addCellChordItem(eventItem, &event->chord, indexOf(event));
}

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
    if (!child.IsOk()) return;
  }
  removeChildren(systemsFolderItem);
  for (int i = 0; i < shown; ++i) addSystemItem(TreePlace::under(systemsFolderItem), systems.at(i), &systems);
  if (!GetSelection().IsOk()) SelectItem(systemsFolderItem);
}

void tavuTreeScore::syncSystemMeasures(const wxTreeItemId& systemItem, SystemRecord* system) {
  const wxTreeItemId folder = nthChild(*this, systemItem, 1);
  if (folder.IsOk() && getItemKind(folder) == kindMeasureFolder) syncScoreTreeMeasures(folder, system);
}

void tavuTreeScore::syncScoreTreeMeasures(const wxTreeItemId& folder, SystemRecord* system) {
  if (!folder.IsOk() || !system) return;
  int items = static_cast<int>(GetChildrenCount(folder, false));
  if (items == 0) return;
  labels_.update();
  for (int measure = items; measure < system->nbMesure; ++measure)
    addMeasureItem(folder, &system->events, measure, system, labels_);
  for (; items > system->nbMesure; --items) removeItem(GetLastChild(folder));

  int measure = 0;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(folder, cookie); child.IsOk(); child = GetNextChild(folder, cookie))
    syncMeasureEvents(child, &system->events, measure++);
}

void tavuTreeScore::syncMeasureEvents(const wxTreeItemId& measureItem, ScoreEventList* table, int measure) {
  if (!measureItem.IsOk() || !table) return;
  const int items = static_cast<int>(GetChildrenCount(measureItem, false));
  if (items == 0) return;

  // The fillers are skipped, as the filling skips them.
  int own = 0;
  for (int i = measureStart(*table, measure); i < table->count() && table->at(i)->nrMesure == measure; ++i)
    if (!table->at(i)->measureFiller) ++own;

  bool inStep = own == items;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(measureItem, cookie); inStep && child.IsOk();
       child = GetNextChild(measureItem, cookie)) {
    ScoreEvent* event = table->at(getItemExtra(child));
    inStep = event && getItemRecord(child) == event && event->nrMesure == measure;
    if (inStep) syncEventItem(child, event);
  }
  // Refilled at the next expansion rather than repaired in place.
  if (!inStep) resetMeasureItem(*this, measureItem);
}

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

std::vector<int> tavuTreeScore::emptyFilledMeasures(const SystemRecord* system) {
  std::vector<int> opened;
  const wxTreeItemId folder = measureFolderOf(system);
  if (!folder.IsOk()) return opened;
  int measure = 0;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(folder, cookie); child.IsOk();
       child = GetNextChild(folder, cookie), ++measure) {
    if (!GetChildrenCount(child, false)) continue;
    if (IsExpanded(child)) opened.push_back(measure);
    resetMeasureItem(*this, child);
  }
  return opened;
}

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

void tavuTreeScore::selectPlayedEventInTree(int orderPosition, int eventPosition, int noteIndex) {
  TavuPartition* score = scoreInStep();
  if (!score || !systemsFolderItem.IsOk()) return;
  const OrderSystem& order = score->order;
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
  addMeasuresLazily(measures, system);
  Expand(measures);

  const wxTreeItemId measureItem = nthChild(*this, measures, event->nrMesure);
  if (!measureItem.IsOk()) return;
  addMeasureEventsLazily(measureItem, &system->events, event->nrMesure);
  Expand(measureItem);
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
  const wxTreeItemId notes = nthChild(*this, chordItem, 1);
  if (!notes.IsOk()) return;
  Expand(notes);
  selectAndShow(*this, childWithRecord(*this, notes, note));
}

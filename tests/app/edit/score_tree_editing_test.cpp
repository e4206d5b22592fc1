// The Edit menu's tree edits on a score: systems with their play order,
// events placed by time, and measures, whose items must always name the
// events they show after the table was renumbered.

#include <gtest/gtest.h>
#include <wx/toolbar.h>

#include <string>
#include <vector>

#include "app/edit/item_clipboard.h"
#include "app/files/undo_history.h"
#include "app/shell/tab_titles.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/engine_locks.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "tests/app/main_window_fixture.h"
#include "tests/engine/score/score_builder.h"

namespace {
constexpr int kQuarter = 960;
constexpr int kBar = 4 * kQuarter;

class ScoreTreeEditing : public MainWindowTest {
 protected:
  void SetUp() override {
    open();
    settle();
    frame->notebook->SetSelection(scoreDocument);
    settle(20);
  }
  TavuPartition& score() { return *currentSolution->score; }
  tavuTreeScore& tree() { return *scoreTreeCtrl; }
  void command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame->ProcessWindowEvent(event);
    settle(20);
  }

  // Systems named by the letters before the end marker, played in `order`.
  void buildSystems(const std::string& letters, const std::vector<int>& order) {
    lockEngine();
    currentSolution->hardware->optmisechan = 0;
    for (char letter : letters) addSystem().name = std::string(1, letter);
    unlockEngine(true, false);
    setPlayOrder(order);
  }
  // Also the state an Undo goes back to.
  void setPlayOrder(const std::vector<int>& order) {
    lockEngine();
    score().order.count = static_cast<int>(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) score().order.system[i] = order[i];
    updateUndoHistory(*frame, true, true, scoreDocument);
    unlockEngine(true, false);
    settle(20);
  }
  // Before the end system.
  std::vector<std::string> systemNames() {
    std::vector<std::string> names;
    for (int i = 0; i + 1 < score().systems.count(); ++i) names.push_back(score().systems.at(i)->name);
    return names;
  }
  std::vector<int> playOrder() {
    return {score().order.system.begin(), score().order.system.begin() + score().order.count};
  }
  // The systems the tree shows, by record.
  std::vector<const void*> shownSystems() {
    std::vector<const void*> shown;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree().GetFirstChild(tree().systemsFolderItem, cookie); c.IsOk();
         c = tree().GetNextChild(tree().systemsFolderItem, cookie))
      shown.push_back(tree().getItemRecord(c));
    return shown;
  }
  std::vector<const void*> listedSystems() {
    std::vector<const void*> listed;
    for (int i = 0; i + 1 < score().systems.count(); ++i) listed.push_back(score().systems.at(i));
    return listed;
  }
  void selectFolder() {
    tree().SelectItem(tree().systemsFolderItem);
    settle(20);
    ASSERT_EQ(frame->selectedKind, kindSystemFolder);
  }
  void selectSystem(int index) {
    wxTreeItemIdValue cookie;
    wxTreeItemId item = tree().GetFirstChild(tree().systemsFolderItem, cookie);
    for (int i = 0; i < index && item.IsOk(); ++i) item = tree().GetNextChild(tree().systemsFolderItem, cookie);
    ASSERT_TRUE(item.IsOk());
    tree().SelectItem(item);
    settle(20);
    ASSERT_EQ(frame->selectedRecord, score().systems.at(index));
  }

  // One system in 4/4 whose events start at these ticks, each one quarter
  // long with the pitch given.
  SystemRecord& buildEvents(const std::vector<std::pair<int, int>>& startAndPitch) {
    lockEngine();
    currentSolution->hardware->optmisechan = 0;
    SystemRecord& system = addSystem();
    for (auto [start, pitch] : startAndPitch) addEvent(system, start, kQuarter, {pitch});
    updateUndoHistory(*frame, true, true, scoreDocument);
    unlockEngine(true, false);
    settle(20);
    return system;
  }
  // Opens the tree down to the event and selects it, as a click does.
  void selectEvent(const ScoreEvent* event) {
    const int position = event->nrEvenement;
    tree().selectPlayedEventInTree(0, position, -1);
    settle(20);
    ASSERT_EQ(frame->selectedRecord, event);
    ASSERT_EQ(frame->selectedKind, kindScoreEvent);
  }
  wxTreeItemId measureItem(int measure) {
    const SystemRecord* system = score().systems.at(0);
    wxTreeItemIdValue cookie;
    wxTreeItemId systemItem = tree().GetFirstChild(tree().systemsFolderItem, cookie);
    EXPECT_EQ(tree().getItemRecord(systemItem), system);
    wxTreeItemIdValue inner;
    wxTreeItemId folder = tree().GetFirstChild(systemItem, inner);
    folder = tree().GetNextChild(systemItem, inner);
    wxTreeItemIdValue measures;
    wxTreeItemId item = tree().GetFirstChild(folder, measures);
    for (int i = 0; i < measure && item.IsOk(); ++i) item = tree().GetNextChild(folder, measures);
    return item;
  }
  void selectMeasure(int measure) {
    // The first event of the system opens the measures.
    tree().selectPlayedEventInTree(0, 0, -1);
    settle(20);
    tree().SelectItem(measureItem(measure));
    settle(20);
    ASSERT_EQ(frame->selectedKind, kindMeasure);
    ASSERT_EQ(frame->selectedPosition, measure);
  }
  // The pitches of the notes of a system's events, in table order.
  std::vector<int> pitches(const SystemRecord& system) {
    std::vector<int> found;
    for (const ScoreEvent* event : system.events)
      if (event->chord.listenote.count()) found.push_back(event->chord.listenote.at(0)->pitch);
    return found;
  }
  // Every filled measure names, by its items' numbers, the very events
  // they show, and shows the events of its own measure.
  void expectTrueNumbers(const SystemRecord& system) {
    for (int measure = 0; measure < system.nbMesure; ++measure) {
      const wxTreeItemId item = measureItem(measure);
      if (!item.IsOk()) continue;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId c = tree().GetFirstChild(item, cookie); c.IsOk(); c = tree().GetNextChild(item, cookie)) {
        const ScoreEvent* event = system.events.at(tree().getItemExtra(c));
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(tree().getItemRecord(c), event) << "measure " << measure;
        EXPECT_EQ(event->nrMesure, measure);
      }
    }
  }
  int shownEvents(int measure) { return static_cast<int>(tree().GetChildrenCount(measureItem(measure), false)); }
};

TEST_F(ScoreTreeEditing, SystemEditsKeepThePlayOrderInStep) {
  struct Case {
    const char* name;
    std::vector<int> order;
    int copy;    // the system copied first; -1 none, -2 the folder
    int select;  // -1: the Systemes folder
    int id;
    std::vector<std::string> systems;
    std::vector<int> expectedOrder;
  } cases[] = {
      {"a child goes before the end system", {0, 1, 2, 3}, -1, -1, ID_ADD_CHILD, {"A", "B", "C", ""}, {0, 1, 2, 4}},
      {"a sibling goes after its system", {0, 1, 2, 3}, -1, 0, ID_ADD_SIBLING, {"A", "", "B", "C"}, {0, 2, 3, 4}},
      {"a cut system leaves the play order", {0, 1, 2, 1, 3}, -1, 1, wxID_CUT, {"A", "C"}, {0, 1, 2}},
      {"a paste after a system", {2, 0, 3}, 0, 1, ID_PASTE_ITEM, {"A", "B", "A", "C"}, {3, 0, 4}},
      {"a paste into the folder", {0, 1, 2, 3}, 2, -1, ID_PASTE_ITEM, {"A", "B", "C", "C"}, {0, 1, 2, 4}},
  };
  buildSystems("ABC", {0, 1, 2, 3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setPlayOrder(c.order);
    if (c.copy >= 0) {
      selectSystem(c.copy);
      command(wxID_COPY);
      EXPECT_EQ(frame->itemClipboard->kind(), kindSystem);
    }
    if (c.select == -1)
      selectFolder();
    else
      selectSystem(c.select);
    score().modified = 0;
    updateTabTitles(*frame->notebook);
    frame->toolBar->EnableTool(ID_SAVE_ALL_TABS, false);
    command(c.id);
    EXPECT_EQ(systemNames(), c.systems);
    EXPECT_EQ(playOrder(), c.expectedOrder);
    EXPECT_EQ(shownSystems(), listedSystems());
    EXPECT_TRUE(score().modified);
    EXPECT_TRUE(frame->notebook->GetPageText(scoreDocument).EndsWith("*"));
    EXPECT_TRUE(frame->toolBar->GetToolEnabled(ID_SAVE_ALL_TABS));
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_UNDO));
    if (c.id == wxID_CUT) {
      EXPECT_EQ(static_cast<const SystemRecord*>(frame->itemClipboard->record())->name, "B");
    }
    // Undo brings back the systems and the play order before the edit.
    command(wxID_UNDO);
    settle();
    EXPECT_EQ(systemNames(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(playOrder(), c.order);
  }
}

TEST_F(ScoreTreeEditing, ASystemListPastedOverTheFolderDropsPlayOrderEntriesPastIt) {
  buildSystems("AB", {0, 1, 2});
  selectFolder();
  command(wxID_COPY);
  EXPECT_EQ(frame->itemClipboard->kind(), kindSystemFolder);
  command(ID_ADD_CHILD);
  command(ID_ADD_CHILD);
  lockEngine();
  score().order.system[1] = 3;  // a system the copied list does not have
  score().order.system[2] = 4;
  score().order.system[3] = 1;
  score().order.count = 4;
  unlockEngine(true, false);
  selectFolder();
  command(ID_PASTE_ITEM);
  EXPECT_EQ(systemNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(playOrder(), (std::vector<int>{0, 1}));
  // The tree shows the new list and still follows the score.
  EXPECT_EQ(shownSystems(), listedSystems());
  lockEngine();
  score().systems.at(1)->name = "renamed";
  insertSystemRecord(score().systems, score().order, nullptr, -1);
  unlockEngine(true, false);
  settle(20);
  EXPECT_EQ(shownSystems(), listedSystems());
}

TEST_F(ScoreTreeEditing, EventsInsertedAndSortedStayTrulyNumberedAndACutRemovesTheSelectedOne) {
  // A and B in measure 0, C in measure 1.
  SystemRecord& system = buildEvents({{0, 60}, {kQuarter, 62}, {kBar, 64}});
  ScoreEvent* a = system.events.at(0);
  ScoreEvent* b = system.events.at(1);
  ScoreEvent* c = system.events.at(2);
  selectEvent(c);
  command(wxID_COPY);
  ASSERT_EQ(frame->itemClipboard->kind(), kindScoreEvent);
  // Pasted after A, the copy of C sorts into measure 1.
  selectEvent(a);
  score().modified = 0;
  command(ID_PASTE_ITEM);
  EXPECT_EQ(pitches(system), (std::vector<int>{60, 62, 64, 64}));
  EXPECT_TRUE(score().modified);
  EXPECT_EQ(frame->selectedRecord, a) << "the selection stays";
  expectTrueNumbers(system);
  EXPECT_EQ(shownEvents(0), 2);
  EXPECT_EQ(shownEvents(1), 2);
  // A sibling of A takes its start and length, and sorts beside it.
  command(ID_ADD_SIBLING);
  ASSERT_EQ(system.events.count(), 5);
  EXPECT_EQ(system.events.at(1)->start, 0);
  EXPECT_EQ(system.events.at(1)->chord.listenote.count(), 0);
  expectTrueNumbers(system);
  // B has moved in the table; the cut finds it all the same.
  selectEvent(b);
  command(wxID_CUT);
  EXPECT_EQ(pitches(system), (std::vector<int>{60, 64, 64}));
  EXPECT_EQ(static_cast<const ScoreEvent*>(frame->itemClipboard->record())->chord.listenote.at(0)->pitch, 62);
  EXPECT_NE(frame->selectedRecord, static_cast<void*>(b));
  for (const ScoreEvent* event : system.events) EXPECT_NE(event, b);
  EXPECT_EQ(system.events.at(0), a);
  expectTrueNumbers(system);
  EXPECT_EQ(shownEvents(0), 2) << "A and the added one";
  // Undo brings B back.
  command(wxID_UNDO);
  settle();
  EXPECT_EQ(pitches(*score().systems.at(0)), (std::vector<int>{60, 62, 64, 64}));
}

TEST_F(ScoreTreeEditing, AChildOfAMeasureTakesTheLastEventsPlace) {
  SystemRecord& system = buildEvents({{0, 60}, {kBar, 62}, {2 * kBar + kQuarter, 64}});
  selectMeasure(0);
  command(ID_ADD_CHILD);
  ASSERT_EQ(system.events.count(), 4);
  const ScoreEvent* added = system.events.at(3);
  EXPECT_EQ(added->start, 2 * kBar + kQuarter);
  EXPECT_EQ(added->duration, kQuarter);
  EXPECT_EQ(added->chord.listenote.count(), 0);
  EXPECT_TRUE(tree().IsExpanded(measureItem(0))) << "the measure opens";
  expectTrueNumbers(system);
}

TEST_F(ScoreTreeEditing, AMeasurePastedOverAnotherLeavesTheOtherMeasuresIntact) {
  // Measure 0: 60, 62; measure 1: 64; measure 2: 65, 67; measure 3: 69.
  SystemRecord& system =
      buildEvents({{0, 60}, {2 * kQuarter, 62}, {kBar, 64}, {2 * kBar, 65}, {2 * kBar + kQuarter, 67}, {3 * kBar, 69}});
  selectMeasure(0);
  command(wxID_COPY);
  ASSERT_EQ(frame->itemClipboard->kind(), kindMeasure);
  EXPECT_EQ(static_cast<const ScoreEventList*>(frame->itemClipboard->record())->count(), 2)
      << "that measure's events only";
  selectMeasure(2);
  score().modified = 0;
  command(ID_PASTE_ITEM);
  std::vector<std::pair<int, int>> found;
  for (const ScoreEvent* event : system.events)
    if (event->chord.listenote.count()) found.emplace_back(event->start, event->chord.listenote.at(0)->pitch);
  EXPECT_EQ(
      found,
      (std::vector<std::pair<int, int>>{
          {0, 60}, {2 * kQuarter, 62}, {kBar, 64}, {2 * kBar, 60}, {2 * kBar + 2 * kQuarter, 62}, {3 * kBar, 69}}));
  EXPECT_TRUE(score().modified);
  EXPECT_EQ(frame->selectedKind, kindMeasure);
  expectTrueNumbers(system);
  // A later copy frees the measure's table without touching the score.
  selectEvent(system.events.at(0));
  command(wxID_COPY);
  EXPECT_EQ(frame->itemClipboard->kind(), kindScoreEvent);
  EXPECT_EQ(pitches(system), (std::vector<int>{60, 62, 64, 60, 62, 69}));
}
}  // namespace

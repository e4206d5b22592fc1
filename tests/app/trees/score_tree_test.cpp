// The score tree's measures and events, made on first expansion and kept in
// step with the compiled score by each layout: what a fill adds, which
// opened items an edit empties and which it keeps, when the systems are
// rebuilt, and how the tree opens down to a played event or note.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/frame.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/trees/document_trees.h"
#include "app/trees/item_labels.h"
#include "app/trees/tree_relabels.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/interpreter/note_names.h"
#include "engine/neighbours.h"
#include "engine/score/score_marks.h"
#include "engine/score/score_recompile.h"
#include "engine/solution.h"
#include "tests/engine/score/score_builder.h"

namespace {

constexpr int kQuarter = 960;
constexpr int kBar = 4 * kQuarter;

// The tree that the layout's neighbour call reaches, as the main window
// installs it.
tavuTreeScore* syncedTree = nullptr;

// A new start for an event, which keeps the table in time order as every
// edit must.
void moveEvent(SystemRecord& system, int position, int start) {
  system.events.at(position)->start = start;
  insertScoreEventSorted(system.events, position, true);
}

// A toolkit assertion (an item looked for and missing) fails the test
// instead of stopping the run.
void failOnToolkitAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                         const wxString& message) {
  ADD_FAILURE_AT(file.utf8_str(), line) << function << ": " << condition << " " << message;
}

// Public, for the cases' own edits.
class ScoreTreeTest : public testing::Test {
 public:
  ScoreTreeTest() {
    newSolution();
    fillScoreMarkTexts();
    savedAssert_ = wxSetAssertHandler(failOnToolkitAssert);
    saved_ = neighbours();
    Neighbours withTree = saved_;
    withTree.shell.syncScoreTree = [] {
      if (syncedTree) syncedTree->syncScoreTree();
    };
    installNeighbours(withTree);
  }
  ~ScoreTreeTest() override {
    installNeighbours(saved_);
    dropTree();
    freeSolution(currentSolution.exchange(nullptr));
    wxSetAssertHandler(savedAssert_);
  }

  // The channel extensions stay as other tests expect them.
  static void newSolution() {
    cloneSolution();
    currentSolution->hardware->optmisechan = 0;
  }
  void dropTree() {
    syncedTree = nullptr;
    tree = nullptr;
    if (frame) frame->Destroy();
    wxTheApp->ProcessIdle();
    frame = nullptr;
  }
  // For the next case of a table.
  void startOver() {
    dropTree();
    freeSolution(currentSolution.exchange(nullptr));
    newSolution();
  }

  TavuPartition& score() { return *currentSolution->score; }
  SystemRecord& system(int i) { return *score().systems.at(i); }
  ScoreEvent& event(int system, int position) { return *this->system(system).events.at(position); }

  // System 0 in 4/4: A (a three-note chord) and B in measure 0, C in 1, D
  // in 2, E in 3. System 1 in 3/4: F in measure 0. Then the end marker.
  void buildScore() {
    SystemRecord& first = addSystem();
    addEvent(first, 0, kQuarter, {60, 64, 67});
    addEvent(first, kQuarter, kQuarter, {62});
    addEvent(first, kBar, kQuarter, {64});
    addEvent(first, 2 * kBar, kQuarter, {65});
    addEvent(first, 3 * kBar, kQuarter, {67});
    addEvent(addSystem(3, 4), 0, kQuarter, {72});
  }
  // The whole recompile of an edit's unlock; its layout syncs the tree.
  void recompile() { recompileScore(0); }
  void openTree() {
    recompile();
    frame = new wxFrame(nullptr, wxID_ANY, "score");
    tree = new tavuTreeScore(frame, wxID_ANY);
    syncedTree = tree;
  }

  std::vector<wxTreeItemId> children(const wxTreeItemId& item) const {
    std::vector<wxTreeItemId> items;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
      items.push_back(child);
    return items;
  }
  wxTreeItemId child(const wxTreeItemId& item, int n) const {
    std::vector<wxTreeItemId> items = children(item);
    return n < static_cast<int>(items.size()) ? items[n] : wxTreeItemId();
  }
  std::vector<int> extras(const wxTreeItemId& item) const {
    std::vector<int> values;
    for (const wxTreeItemId& c : children(item)) values.push_back(tree->getItemExtra(c));
    return values;
  }
  std::vector<const void*> records(const wxTreeItemId& item) const {
    std::vector<const void*> values;
    for (const wxTreeItemId& c : children(item)) values.push_back(tree->getItemRecord(c));
    return values;
  }

  wxTreeItemId systemItem(int i) const { return child(tree->systemsFolderItem, i); }
  wxTreeItemId measuresOf(int system) const { return child(systemItem(system), 1); }
  wxTreeItemId measure(int system, int m) const { return child(measuresOf(system), m); }

  // The expansion as the main window handles it, from what the item carries.
  void open(const wxTreeItemId& item) {
    switch (tree->getItemKind(item)) {
      case kindMeasureFolder:
        tree->addMeasuresLazily(item, reinterpret_cast<SystemRecord*>(tree->getItemIndex(item)));
        break;
      case kindMeasure:
        tree->addMeasureEventsLazily(item, tree->itemRecord<ScoreEventList>(item), tree->getItemSiblingIndex(item));
        break;
      case kindScoreEvent:
        tree->addEventChordLazily(item, tree->itemRecord<ScoreEvent>(item));
        break;
    }
    tree->Expand(item);
  }
  wxTreeItemId openMeasure(int system, int m) {
    open(measuresOf(system));
    open(measure(system, m));
    return measure(system, m);
  }
  // Emptied by a sync: folded, no child, fillable again.
  void expectReset(const wxTreeItemId& item) const {
    EXPECT_EQ(tree->GetChildrenCount(item, false), 0u);
    EXPECT_FALSE(tree->IsExpanded(item));
    EXPECT_TRUE(tree->ItemHasChildren(item));
  }

  wxFrame* frame = nullptr;
  tavuTreeScore* tree = nullptr;

 private:
  Neighbours saved_;
  wxAssertHandler_t savedAssert_ = nullptr;
};

TEST_F(ScoreTreeTest, BuiltScoreHasUnfilledMeasureFolders) {
  buildScore();
  openTree();
  ASSERT_EQ(system(0).nbMesure, 4);
  ASSERT_EQ(system(1).nbMesure, 1);
  ASSERT_EQ(children(tree->systemsFolderItem).size(), 2u);
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const wxTreeItemId folder = measuresOf(s);
    EXPECT_EQ(tree->getItemKind(folder), kindMeasureFolder);
    EXPECT_EQ(tree->GetChildrenCount(folder, false), 0u);
    EXPECT_TRUE(tree->ItemHasChildren(folder));
  }
}

struct MeasureFolderCase {
  const char* name;
  int system;
  int measures;  // -1: as compiled
  std::vector<int> extras;
};

TEST_F(ScoreTreeTest, MeasuresFolderGetsOneItemPerMeasureOnce) {
  const std::vector<MeasureFolderCase> cases = {
      {"four measures", 0, -1, {0, 1, 2, 3}},
      {"one measure", 1, -1, {0}},
      // A system added since the last layout has no measure yet.
      {"no measure", 1, 0, {}},
  };
  for (const MeasureFolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    buildScore();
    openTree();
    if (c.measures >= 0) system(c.system).nbMesure = c.measures;
    const wxTreeItemId folder = measuresOf(c.system);
    open(folder);
    open(folder);
    EXPECT_EQ(extras(folder), c.extras);
    for (const wxTreeItemId& item : children(folder)) {
      EXPECT_EQ(tree->getItemKind(item), kindMeasure);
      EXPECT_EQ(tree->getItemRecord(item), &system(c.system).events);
      EXPECT_EQ(tree->getItemIndex(item), indexOf(&system(c.system)));
      EXPECT_TRUE(tree->ItemHasChildren(item)) << "filled when opened";
    }
    startOver();
  }
}

struct MeasureEventsCase {
  const char* name;
  int measure;
  std::vector<int> positions;
};

TEST_F(ScoreTreeTest, MeasureShowsOnlyTheScoresOwnEventsInTableOrder) {
  buildScore();
  openTree();
  // As the compiler marks the events it inserts: B and D.
  event(0, 1).measureFiller = 1;
  event(0, 3).measureFiller = 1;
  const std::vector<MeasureEventsCase> cases = {
      {"own event before an inserted one", 0, {0}},
      {"one own event", 1, {2}},
      {"only an inserted event", 2, {}},
      {"last measure", 3, {4}},
  };
  for (const MeasureEventsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const wxTreeItemId item = openMeasure(0, c.measure);
    open(item);
    EXPECT_EQ(extras(item), c.positions);
    for (const wxTreeItemId& e : children(item)) {
      EXPECT_EQ(tree->getItemKind(e), kindScoreEvent);
      EXPECT_EQ(tree->getItemRecord(e), &event(0, tree->getItemExtra(e)));
      EXPECT_EQ(tree->getItemIndex(e), indexOf(&system(0).events));
    }
  }
}

// A real compile's filler of an empty measure, between two measures with
// events: the measure shows nothing, the next its own event.
TEST_F(ScoreTreeTest, TheCompilersFillerOfAnEmptyMeasureIsNotShown) {
  SystemRecord& only = addSystem();
  addEvent(only, 0, kQuarter, {60});
  addEvent(only, 2 * kBar, kQuarter, {64});
  openTree();
  ASSERT_EQ(only.events.count(), 3) << "measure 1 got its filler";
  ASSERT_TRUE(event(0, 1).measureFiller);
  const wxTreeItemId empty = openMeasure(0, 1);
  EXPECT_TRUE(children(empty).empty());
  const wxTreeItemId next = openMeasure(0, 2);
  EXPECT_EQ(extras(next), (std::vector<int>{2}));
  recompile();
  EXPECT_TRUE(children(empty).empty());
  EXPECT_EQ(extras(next), (std::vector<int>{2})) << "the sync keeps the measure shown";
}

TEST_F(ScoreTreeTest, MeasureWithSeveralEventsListsThemInTableOrder) {
  buildScore();
  openTree();
  const wxTreeItemId item = openMeasure(0, 0);
  EXPECT_EQ(records(item), (std::vector<const void*>{&event(0, 0), &event(0, 1)}));
  EXPECT_EQ(extras(item), (std::vector<int>{0, 1}));
}

struct RelabelCase {
  const char* name;
  std::function<void(ScoreTreeTest&)> change;
};

// The tree keeps the texts its labels are made of from one opening to the
// next: a measure filled again after a change reads as a label made afresh.
TEST_F(ScoreTreeTest, ReopenedMeasuresShowWhatChangedSinceTheLastOpening) {
  const std::vector<RelabelCase> cases = {
      {"a transposition", [](ScoreTreeTest&) { currentSolution->user->transpose = 2; }},
      {"the notation", [](ScoreTreeTest&) { currentSolution->user->nomnote = kLetterStyle; }},
      {"a translator's track name", [](ScoreTreeTest&) { currentSolution->translator->trackNames[0] = "Basse"; }},
      {"a score's track name", [](ScoreTreeTest& t) { t.score().trackNames[0] = "Chant"; }},
      {"a chord's name", [](ScoreTreeTest& t) { t.event(0, 0).chord.name = "Do majeur"; }},
      {"a measure's place", [](ScoreTreeTest& t) { t.system(0).offsetMesure = 6; }},
  };
  for (const RelabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    startOver();
    buildScore();
    openTree();
    // The measure's item, then its events'.
    auto items = [&] {
      std::vector<wxTreeItemId> shown{measure(0, 0)};
      for (const wxTreeItemId& e : children(shown[0])) shown.push_back(e);
      return shown;
    };
    auto texts = [&] {
      std::vector<wxString> shown;
      for (const wxTreeItemId& i : items()) shown.push_back(tree->GetItemText(i));
      return shown;
    };
    auto fresh = [&] {
      std::vector<wxString> made;
      for (const wxTreeItemId& i : items()) made.push_back(refreshItemLabel(*tree, i));
      return made;
    };
    openMeasure(0, 0);
    ASSERT_EQ(items().size(), 3u);
    EXPECT_EQ(texts(), fresh());
    const std::vector<wxString> before = texts();

    c.change(*this);
    tree->removeChildren(measuresOf(0));
    openMeasure(0, 0);
    ASSERT_EQ(items().size(), 3u);
    EXPECT_EQ(texts(), fresh());
    EXPECT_NE(texts(), before);
  }
}

TEST_F(ScoreTreeTest, EventGetsItsChordOnce) {
  buildScore();
  openTree();
  const wxTreeItemId eventItem = child(openMeasure(0, 0), 0);
  open(eventItem);
  open(eventItem);
  ASSERT_EQ(tree->GetChildrenCount(eventItem, false), 1u);
  const wxTreeItemId chord = child(eventItem, 0);
  EXPECT_EQ(tree->getItemKind(chord), kindOwnedChord);
  EXPECT_EQ(tree->getItemRecord(chord), &event(0, 0).chord);
  EXPECT_EQ(tree->getItemIndex(chord), indexOf(&event(0, 0)));
  EXPECT_EQ(records(child(chord, 1)),
            (std::vector<const void*>{event(0, 0).chord.listenote.at(0), event(0, 0).chord.listenote.at(1),
                                      event(0, 0).chord.listenote.at(2)}));
}

// Lengthening adds the new measures after the kept ones; shortening takes
// the last ones away; an opened measure that still matches stays open.
TEST_F(ScoreTreeTest, OpenedFolderFollowsTheMeasureCount) {
  buildScore();
  openTree();
  const wxTreeItemId opened = openMeasure(0, 1);
  const std::vector<wxTreeItemId> before = children(measuresOf(0));
  ASSERT_EQ(before.size(), 4u);

  addEvent(system(0), 4 * kBar, kQuarter);
  addEvent(system(0), 5 * kBar, kQuarter);
  recompile();
  ASSERT_EQ(system(0).nbMesure, 6);
  std::vector<wxTreeItemId> after = children(measuresOf(0));
  EXPECT_EQ(extras(measuresOf(0)), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(after.size(), 6u);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  EXPECT_EQ(records(opened), (std::vector<const void*>{&event(0, 2)}));
  EXPECT_TRUE(tree->ItemHasChildren(after[5]));

  removeScoreEvent(system(0).events, 6);
  removeScoreEvent(system(0).events, 5);
  recompile();
  ASSERT_EQ(system(0).nbMesure, 4);
  after = children(measuresOf(0));
  EXPECT_EQ(after, before);
  EXPECT_EQ(records(opened), (std::vector<const void*>{&event(0, 2)}));
}

TEST_F(ScoreTreeTest, UnopenedFolderStaysEmptyAfterALayout) {
  buildScore();
  openTree();
  addEvent(system(0), 4 * kBar, kQuarter);
  recompile();
  EXPECT_EQ(tree->GetChildrenCount(measuresOf(0), false), 0u);
  EXPECT_TRUE(tree->ItemHasChildren(measuresOf(0)));
}

struct EditCase {
  const char* name;
  void (*edit)(SystemRecord& system);
  std::vector<bool> reset;  // measures 0 to 3
};

// Measures 0 to 3 of system 0 opened, an edit, a layout: which measures
// are emptied and which keep their items.
TEST_F(ScoreTreeTest, LayoutEmptiesTheOpenedMeasuresThatChanged) {
  const std::vector<EditCase> cases = {
      {"nothing", [](SystemRecord&) {}, {false, false, false, false}},
      {"note changed in place",
       [](SystemRecord& s) { s.events.at(2)->chord.listenote.at(0)->pitch = 40; },
       {false, false, false, false}},
      {"moved within its measure",
       [](SystemRecord& s) { moveEvent(s, 2, kBar + kQuarter); },
       {false, false, false, false}},
      {"moved to the next measure",
       [](SystemRecord& s) { moveEvent(s, 1, kBar + kQuarter); },
       {true, true, false, false}},
      // Same counts everywhere, but the later events' positions moved up.
      {"removed from the first measure",
       [](SystemRecord& s) { removeScoreEvent(s.events, 1); },
       {true, true, true, true}},
      {"inserted in the last measure",
       [](SystemRecord& s) { addEvent(s, 3 * kBar + kQuarter, kQuarter); },
       {false, false, false, true}},
      // The last measure's event moved up a place.
      {"inserted in the third measure",
       [](SystemRecord& s) { addEvent(s, 2 * kBar + kQuarter, kQuarter); },
       {false, false, true, true}},
      {"replaced at its position",
       [](SystemRecord& s) {
         // Made before the old one goes, so it cannot take its address.
         std::unique_ptr<ScoreEvent> fresh = copyScoreEvent(s.events.at(3));
         s.events.remove(3);
         s.events.insertAt(std::move(fresh), 3);
       },
       {false, false, true, false}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    buildScore();
    openTree();
    std::vector<std::vector<wxTreeItemId>> opened;
    for (int m = 0; m < 4; ++m) opened.push_back(children(openMeasure(0, m)));
    c.edit(system(0));
    recompile();
    ASSERT_EQ(tree->GetChildrenCount(measuresOf(0), false), 4u);
    for (int m = 0; m < 4; ++m) {
      SCOPED_TRACE(m);
      if (c.reset[m])
        expectReset(measure(0, m));
      else
        EXPECT_EQ(children(measure(0, m)), opened[m]);
    }
    startOver();
  }
}

// The compiled fields set by hand: the measure still counts one event of
// its own, and the item's event is still at its position, but that event
// is now in another measure.
TEST_F(ScoreTreeTest, MeasureWhoseEventLeftItIsEmptiedEvenWithTheSameCount) {
  buildScore();
  openTree();
  const wxTreeItemId item = openMeasure(0, 1);
  ASSERT_EQ(extras(item), (std::vector<int>{2}));
  event(0, 2).nrMesure = 0;
  event(0, 3).nrMesure = 1;
  tree->syncMeasureEvents(item, &system(0).events, 1);
  expectReset(item);
}

// An inserted event opening the measure, as the compiler marks it: the
// measure's own events are still the ones shown, and a sync keeps them.
TEST_F(ScoreTreeTest, InsertedEventInAMeasureDoesNotEmptyIt) {
  buildScore();
  openTree();
  event(0, 0).measureFiller = 1;
  const wxTreeItemId item = openMeasure(0, 0);
  const std::vector<wxTreeItemId> shown = children(item);
  ASSERT_EQ(extras(item), (std::vector<int>{1}));
  tree->syncMeasureEvents(item, &system(0).events, 0);
  EXPECT_EQ(children(item), shown);
  EXPECT_TRUE(tree->IsExpanded(item));
}

TEST_F(ScoreTreeTest, MovedEventShowsInItsNewMeasureWhenReopened) {
  buildScore();
  openTree();
  openMeasure(0, 0);
  openMeasure(0, 1);
  ScoreEvent* moved = &event(0, 1);
  moveEvent(system(0), 1, kBar + kQuarter);
  recompile();
  expectReset(measure(0, 0));
  expectReset(measure(0, 1));
  open(measure(0, 0));
  open(measure(0, 1));
  EXPECT_EQ(records(measure(0, 0)), (std::vector<const void*>{&event(0, 0)}));
  EXPECT_EQ(records(measure(0, 1)), (std::vector<const void*>{&event(0, 1), moved}));
  EXPECT_EQ(extras(measure(0, 1)), (std::vector<int>{1, 2}));
}

TEST_F(ScoreTreeTest, ReplacedEventBringsItsOwnChordBackOnExpansion) {
  buildScore();
  openTree();
  const wxTreeItemId eventItem = child(openMeasure(0, 1), 0);
  open(eventItem);
  std::unique_ptr<ScoreEvent> fresh = copyScoreEvent(&event(0, 2));
  fresh->chord.listenote.at(0)->pitch = 52;
  ScoreEvent* replacement = fresh.get();
  system(0).events.remove(2);
  system(0).events.insertAt(std::move(fresh), 2);
  recompile();

  expectReset(measure(0, 1));
  open(measure(0, 1));
  const wxTreeItemId reopened = child(measure(0, 1), 0);
  ASSERT_EQ(tree->getItemRecord(reopened), replacement);
  EXPECT_EQ(tree->GetChildrenCount(reopened, false), 0u) << "the chord waits for the event's expansion";
  open(reopened);
  EXPECT_EQ(tree->getItemRecord(child(reopened, 0)), &replacement->chord);
}

struct EventItemCase {
  const char* name;
  bool openChord;
  bool otherEvent;
  bool emptied;
};

TEST_F(ScoreTreeTest, EventItemLosesAChordThatIsNotItsEvents) {
  const std::vector<EventItemCase> cases = {
      {"same event", true, false, false},
      {"other event", true, true, true},
      {"never opened", false, true, false},
  };
  buildScore();
  openTree();
  for (const EventItemCase& c : cases) {
    SCOPED_TRACE(c.name);
    const wxTreeItemId measureItem = openMeasure(0, 0);
    const wxTreeItemId eventItem = child(measureItem, 0);
    if (c.openChord) open(eventItem);
    const size_t before = tree->GetChildrenCount(eventItem, false);
    tree->syncEventItem(eventItem, &event(0, c.otherEvent ? 1 : 0));
    if (c.emptied) {
      expectReset(eventItem);
    } else {
      EXPECT_EQ(tree->GetChildrenCount(eventItem, false), before);
      EXPECT_TRUE(tree->ItemHasChildren(eventItem));
    }
    tree->removeChildren(measureItem);
  }
}

struct SystemsCase {
  const char* name;
  void (*edit)(TavuPartition& score);
  int systems;
};

// A change of the systems rebuilds the folder's children; when that drops
// the selection, the folder takes it.
TEST_F(ScoreTreeTest, ChangedSystemsAreRebuiltAndTheFolderSelected) {
  const std::vector<SystemsCase> cases = {
      {"added", [](TavuPartition&) { addSystem(2, 4); }, 3},
      {"removed", [](TavuPartition& s) { removeSystemRecord(s.systems, s.order, 0); }, 1},
      {"swapped", [](TavuPartition& s) { s.systems.swap(0, 1); }, 2},
  };
  for (const SystemsCase& c : cases) {
    for (bool selectionElsewhere : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (selectionElsewhere ? ", selection elsewhere" : ""));
      buildScore();
      openTree();
      open(measuresOf(0));
      open(measuresOf(1));
      const wxTreeItemId selected = selectionElsewhere ? tree->interpretationItem : systemItem(0);
      tree->SelectItem(selected);
      c.edit(score());
      recompile();

      const std::vector<wxTreeItemId> after = children(tree->systemsFolderItem);
      ASSERT_EQ(static_cast<int>(after.size()), c.systems);
      for (int i = 0; i < c.systems; ++i) {
        EXPECT_EQ(tree->getItemRecord(after[i]), &system(i));
        EXPECT_EQ(tree->getItemIndex(after[i]), indexOf(&score().systems));
        EXPECT_EQ(tree->GetChildrenCount(measuresOf(i), false), 0u) << "a new item, not yet opened";
      }
      EXPECT_EQ(tree->GetSelection(), selectionElsewhere ? selected : tree->systemsFolderItem);

      startOver();
    }
  }
}

TEST_F(ScoreTreeTest, SameSystemsKeepTheirItemsAndSelection) {
  buildScore();
  openTree();
  const std::vector<wxTreeItemId> before = children(tree->systemsFolderItem);
  open(measuresOf(0));
  open(measuresOf(1));
  tree->SelectItem(systemItem(1));
  // A second 3/4 measure in the last system.
  addEvent(system(1), 3 * kQuarter, kQuarter);
  recompile();
  EXPECT_EQ(children(tree->systemsFolderItem), before);
  EXPECT_EQ(tree->GetSelection(), before[1]);
  EXPECT_EQ(extras(measuresOf(0)), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(extras(measuresOf(1)), (std::vector<int>{0, 1})) << "every system item is synced";
}

struct LeftAloneCase {
  const char* name;
  // Makes the sync impossible; returns what undoes that.
  std::function<std::function<void()>(ScoreTreeTest&)> block;
};

// Neither the systems nor the opened measures change, and the stale
// records are not read.
TEST_F(ScoreTreeTest, SyncLeavesTheTreeAloneWhenItCannotTrustIt) {
  const std::vector<LeftAloneCase> cases = {
      {"rebuild pending",
       [](ScoreTreeTest& t) -> std::function<void()> {
         t.score().treeRebuildPending = 1;
         return [&t] { t.score().treeRebuildPending = 0; };
       }},
      {"no score",
       [](ScoreTreeTest&) -> std::function<void()> {
         auto held = std::make_shared<std::unique_ptr<TavuPartition>>(std::move(currentSolution->score));
         return [held] { currentSolution->score = std::move(*held); };
       }},
      {"no systems folder",
       [](ScoreTreeTest& t) -> std::function<void()> {
         const wxTreeItemId folder = t.tree->systemsFolderItem;
         t.tree->systemsFolderItem = wxTreeItemId();
         return [&t, folder] { t.tree->systemsFolderItem = folder; };
       }},
  };
  buildScore();
  openTree();
  const wxTreeItemId folder = tree->systemsFolderItem;
  const wxTreeItemId opened = openMeasure(0, 0);
  const std::vector<wxTreeItemId> systems = children(folder);
  const std::vector<wxTreeItemId> events = children(opened);
  // A system and a measure more, an event moved out of the opened measure,
  // compiled without the tree hearing of it.
  syncedTree = nullptr;
  addSystem();
  addEvent(system(0), 4 * kBar, kQuarter);
  moveEvent(system(0), 1, kBar + kQuarter);
  recompile();
  tree->Unselect();
  for (const LeftAloneCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::function<void()> restore = c.block(*this);
    tree->syncScoreTree();
    restore();
    EXPECT_EQ(children(folder), systems);
    EXPECT_EQ(tree->GetChildrenCount(measuresOf(0), false), 4u);
    EXPECT_EQ(children(opened), events);
    EXPECT_FALSE(tree->GetSelection().IsOk());
  }
  // The same edits are taken once the tree can be trusted.
  tree->syncScoreTree();
  EXPECT_EQ(children(folder).size(), 3u);
  EXPECT_EQ(tree->GetSelection(), folder);
}

struct PlayedCase {
  const char* name;
  int orderPosition;
  int eventPosition;
  int noteIndex;
  // The selected item's record, or null for nothing selected.
  const void* (*expected)(ScoreTreeTest& t);
};

TEST_F(ScoreTreeTest, PlayedEventOrNoteIsSelected) {
  const std::vector<PlayedCase> cases = {
      {"event", 0, 0, -1, [](ScoreTreeTest& t) -> const void* { return &t.event(0, 0); }},
      {"first note", 0, 0, 0, [](ScoreTreeTest& t) -> const void* { return t.event(0, 0).chord.listenote.at(0); }},
      {"third note", 0, 0, 2, [](ScoreTreeTest& t) -> const void* { return t.event(0, 0).chord.listenote.at(2); }},
      {"event of a later measure", 0, 3, -1, [](ScoreTreeTest& t) -> const void* { return &t.event(0, 3); }},
      {"second entry of the order", 1, 0, 0,
       [](ScoreTreeTest& t) -> const void* { return t.event(1, 0).chord.listenote.at(0); }},
      {"order position below", -1, 0, -1, nullptr},
      {"order position past the end", 3, 0, -1, nullptr},
      {"event position below", 0, -1, -1, nullptr},
      {"event position past the table", 0, 5, -1, nullptr},
      {"note past the chord", 0, 0, 3, nullptr},
      {"note index below -1", 0, 0, -2, nullptr},
      // The end marker has no item.
      {"end marker", 2, 0, -1, nullptr},
  };
  for (const PlayedCase& c : cases) {
    SCOPED_TRACE(c.name);
    buildScore();
    openTree();
    tree->Unselect();
    tree->selectPlayedEventInTree(c.orderPosition, c.eventPosition, c.noteIndex);
    const wxTreeItemId selected = tree->GetSelection();
    if (!c.expected) {
      EXPECT_FALSE(selected.IsOk());
    } else {
      ASSERT_TRUE(selected.IsOk());
      EXPECT_EQ(tree->getItemRecord(selected), c.expected(*this));
      EXPECT_EQ(tree->getItemKind(selected), c.noteIndex == -1 ? kindScoreEvent : kindNote);
      for (wxTreeItemId up = tree->GetItemParent(selected); up.IsOk(); up = tree->GetItemParent(up))
        EXPECT_TRUE(tree->IsExpanded(up)) << tree->getItemKind(up);
    }
    startOver();
  }
}

// Refused before anything is opened, not found after opening half the tree.
TEST_F(ScoreTreeTest, OutOfRangePositionsOpenNothing) {
  struct Case {
    const char* name;
    int eventPosition, noteIndex;
  };
  const std::vector<Case> cases = {
      {"event past the table", 5, -1},
      {"note past the chord", 0, 3},
      {"note index below -1", 0, -2},
  };
  buildScore();
  openTree();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree->selectPlayedEventInTree(0, c.eventPosition, c.noteIndex);
    EXPECT_EQ(tree->GetChildrenCount(measuresOf(0), false), 0u);
    EXPECT_FALSE(tree->IsExpanded(systemItem(0)));
  }
}

TEST_F(ScoreTreeTest, PlayOrderEntryFindsItsSystem) {
  buildScore();
  // Systems 1, 0, then the end marker.
  score().order.system[0] = 1;
  score().order.system[1] = 0;
  openTree();
  tree->Unselect();
  tree->selectPlayedEventInTree(1, 2, -1);
  EXPECT_EQ(tree->GetSelection(), child(measure(0, 1), 0));
  EXPECT_EQ(tree->getItemRecord(tree->GetSelection()), &event(0, 2));
}

// A tree out of step with the score: the search ends without a selection.
TEST_F(ScoreTreeTest, ItemMissingFromTheTreeSelectsNothing) {
  struct Case {
    const char* name;
    void (*edit)(ScoreTreeTest& t);
    int orderPosition, eventPosition, noteIndex;
  };
  const std::vector<Case> cases = {
      {"system not yet synced", [](ScoreTreeTest&) { addEvent(addSystem(), 0, kQuarter); }, 2, 0, -1},
      {"event not in its opened measure",
       [](ScoreTreeTest& t) {
         t.openMeasure(0, 0);
         addEvent(t.system(0), kQuarter / 2, kQuarter);
       },
       0, 1, -1},
      {"measure beyond the opened ones",
       [](ScoreTreeTest& t) {
         t.open(t.measuresOf(0));
         t.event(0, 4).nrMesure = 7;
       },
       0, 4, -1},
      {"note not in the opened chord",
       [](ScoreTreeTest& t) {
         t.open(t.child(t.openMeasure(0, 0), 0));
         t.event(0, 0).chord.listenote.insert(nullptr, -1);
       },
       0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    buildScore();
    openTree();
    c.edit(*this);
    tree->Unselect();
    tree->selectPlayedEventInTree(c.orderPosition, c.eventPosition, c.noteIndex);
    EXPECT_FALSE(tree->GetSelection().IsOk());
    startOver();
  }
}

TEST_F(ScoreTreeTest, PlayedEventWhileRebuildPendingSelectsNothing) {
  buildScore();
  openTree();
  score().treeRebuildPending = 1;
  tree->Unselect();
  tree->selectPlayedEventInTree(0, 0, -1);
  EXPECT_FALSE(tree->GetSelection().IsOk());
  EXPECT_EQ(tree->GetChildrenCount(measuresOf(0), false), 0u);
}

}  // namespace

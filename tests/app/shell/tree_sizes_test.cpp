// The View menu's tree sizes: the selected subtree opened whole or brought
// back to its usual shape, and every tree but the score's at once.

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/engine_locks.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/tree_find.h"

namespace {
class TreeSizes : public MainWindowTest {
 protected:
  void command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame->ProcessWindowEvent(event);
  }
  // Items under `item` that have children and are folded.
  int folded(wxTreeCtrl& tree, const wxTreeItemId& item) {
    int count = tree.ItemHasChildren(item) && !tree.IsExpanded(item) ? 1 : 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
      count += folded(tree, child);
    return count;
  }
  // Whether each item with children under `item` is expanded.
  using Shape = std::map<wxTreeItemId::Type, bool>;
  static void shapeOf(wxTreeCtrl& tree, const wxTreeItemId& item, Shape& shape, const wxTreeItemId& skipped = {}) {
    if (item == skipped) return;
    if (tree.ItemHasChildren(item)) shape[item.GetID()] = tree.IsExpanded(item);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
      shapeOf(tree, child, shape, skipped);
  }
  static Shape shape(wxTreeCtrl& tree, const wxTreeItemId& skipped = {}) {
    Shape found;
    shapeOf(tree, tree.GetRootItem(), found, skipped);
    return found;
  }
};

TEST_F(TreeSizes, MaximalOpensTheSubtreeAndMinimalFoldsItBack) {
  open();
  settle();
  tavuTreeHardware& tree = *hardwareTreeCtrl;
  frame->notebook->SetSelection(hardwareDocument);
  tree.SelectItem(tree.GetRootItem());
  settle(20);
  const int usual = folded(tree, tree.GetRootItem());
  ASSERT_GT(usual, 0);
  command(ID_TREE_MAXIMAL);
  EXPECT_EQ(folded(tree, tree.GetRootItem()), 0);
  command(ID_TREE_MINIMAL);
  EXPECT_GT(folded(tree, tree.GetRootItem()), 0);
  command(ID_TREE_MAXIMAL);
  command(ID_ALL_TREES_MINIMAL);
  EXPECT_GT(folded(tree, tree.GetRootItem()), 0) << "every tree but the score's";
}

TEST_F(TreeSizes, EachCommandLeavesTheShapeItSays) {
  open();
  settle();
  // A sequence of the user document whose chord holds a note.
  lockEngine();
  SequenceRecord* sequence = currentSolution->user->listesequence.insert(nullptr, -1);
  ChordRecord* chord = sequence->listechord.insert(nullptr, -1);
  chord->listenote.insert(nullptr, -1)->pitch = 60;
  // A style, folded as the translator tree is built.
  currentSolution->translator->listestyle.insert(nullptr, -1);
  unlockEngine(false, false);
  translatorTreeCtrl->buildTranslatorTree();
  tavuTreeUser& tree = *userTreeCtrl;
  tree.buildUserTree();
  frame->notebook->SetSelection(userDocument);
  const wxTreeItemId sequenceItem = findTreeItem(tree, kindSequence, sequence);
  const wxTreeItemId chordItem = findTreeItem(tree, kindChord, chord);
  ASSERT_TRUE(sequenceItem.IsOk() && chordItem.IsOk());
  const wxTreeItemId noteItem = findTreeItem(tree, chordItem, kindNote, nullptr);
  ASSERT_TRUE(noteItem.IsOk());
  const wxTreeItemId items[] = {tree.GetItemParent(sequenceItem), sequenceItem, tree.GetItemParent(chordItem),
                                chordItem, tree.GetItemParent(noteItem)};
  const Shape built = shape(tree);
  const Shape hardwareBuilt = shape(*hardwareTreeCtrl);
  const Shape translatorBuilt = shape(*translatorTreeCtrl);
  tree.SelectItem(sequenceItem);
  settle(20);
  ASSERT_EQ(frame->selectedItem, sequenceItem);
  // The other trees opened wide; the score tree's shape is its own.
  hardwareTreeCtrl->ExpandAll();
  translatorTreeCtrl->ExpandAll();
  scoreTreeCtrl->ExpandAll();
  const Shape score = shape(*scoreTreeCtrl);

  struct Step {
    int command;
    // Sequences folder, sequence, its chords folder, the chord, its notes
    // folder: expanded.
    std::array<bool, 5> expanded;
  } steps[] = {
      {0, {true, false, false, false, false}},  // as built: sequences shown, chords hidden
      {ID_TREE_MAXIMAL, {true, true, true, true, true}},
      {ID_TREE_MINIMAL, {true, true, true, false, false}},  // chords shown
      {ID_ALL_TREES_MINIMAL, {true, false, false, false, false}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    const Shape outside = shape(tree, sequenceItem);
    if (step.command) command(step.command);
    for (std::size_t i = 0; i < std::size(items); ++i) EXPECT_EQ(tree.IsExpanded(items[i]), step.expanded[i]) << i;
    if (step.command == ID_TREE_MAXIMAL) {
      EXPECT_EQ(folded(tree, sequenceItem), 0);
    }
    if (step.command == ID_TREE_MAXIMAL || step.command == ID_TREE_MINIMAL) {
      EXPECT_EQ(shape(tree, sequenceItem), outside) << "the rest of the tree as it was";
    }
  }
  EXPECT_EQ(shape(tree), built);
  EXPECT_EQ(shape(*hardwareTreeCtrl), hardwareBuilt);
  EXPECT_EQ(shape(*translatorTreeCtrl), translatorBuilt);
  EXPECT_EQ(shape(*scoreTreeCtrl), score) << "the score tree keeps its shape";
}
}  // namespace

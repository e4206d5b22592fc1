// The View menu's tree sizes: the selected subtree opened whole or brought
// back to its usual shape, and every tree but the score's at once.

#include <gtest/gtest.h>

#include "app/document_trees.h"
#include "app/window_globals.h"
#include "engine/records/document_kind.h"
#include "tests/app/main_window_fixture.h"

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
}  // namespace

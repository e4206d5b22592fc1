#pragma once
// Where the user left a tree, kept across a rebuild of it: its open
// branches and its selection, each as the sibling positions from the root
// down, which a rebuild of the same document gives again.

#include <set>
#include <vector>

#include "app/trees/settings_tree.h"

struct TreeViewState {
  std::set<std::vector<int>> open;
  std::vector<int> selected;
  bool hasSelection = false;
};

TreeViewState captureTreeView(const tavuTree& tree);
// Opens what was open and folds the rest, then returns the item at the
// selected place, or the nearest one the rebuilt tree still has there (the
// invalid id when nothing was selected).
wxTreeItemId restoreTreeView(tavuTree& tree, const TreeViewState& state);

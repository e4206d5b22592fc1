/*
 * Records which branches of a tree are open and what is selected, and applies that to the tree
 * after a rebuild. Items are identified by position because wxTreeItemId values do not survive a
 * rebuild: the root is the empty path, and {1, 0} is the first child of its second child. Capture
 * and restore walk the children in the same order, so equal paths mean equal places.
 */
#include "app/trees/tree_view_state.h"

namespace {
void captureOpen(const tavuTree& tree, const wxTreeItemId& item, std::vector<int>& path,
                 std::set<std::vector<int>>& open) {
  // Children are visited even when this item is folded, so open branches hidden inside it are kept
  // too.
  if (tree.IsExpanded(item)) open.insert(path);
  wxTreeItemIdValue cookie;
  path.push_back(0);
  for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
       child = tree.GetNextChild(item, cookie), ++path.back())
    captureOpen(tree, child, path, open);
  // Undoes the push above, so the caller's path is unchanged when its loop increments the last
  // position.
  path.pop_back();
}

void restoreOpen(tavuTree& tree, const wxTreeItemId& item, std::vector<int>& path,
                 const std::set<std::vector<int>>& open) {
  // Expanding first fills what fills lazily, so that its branches open too.
  if (open.count(path)) {
    tree.Expand(item);
  } else if (tree.IsExpanded(item)) {
    tree.Collapse(item);
  }
  wxTreeItemIdValue cookie;
  path.push_back(0);
  for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
       child = tree.GetNextChild(item, cookie), ++path.back())
    restoreOpen(tree, child, path, open);
  path.pop_back();
}
}  // namespace

TreeViewState captureTreeView(const tavuTree& tree) {
  TreeViewState state;
  const wxTreeItemId root = tree.GetRootItem();
  if (!root.IsOk()) return state;
  std::vector<int> path;
  captureOpen(tree, root, path, state.open);
  const wxTreeItemId selected = tree.GetSelection();
  if (!selected.IsOk()) return state;
  state.hasSelection = true;
  // Climbs from the selection to the root, inserting in front so that the path reads downwards. A
  // selected root leaves it empty, which is why hasSelection is kept separately.
  for (wxTreeItemId item = selected; item != root; item = tree.GetItemParent(item))
    state.selected.insert(state.selected.begin(), tree.getItemSiblingIndex(item));
  return state;
}

wxTreeItemId restoreTreeView(tavuTree& tree, const TreeViewState& state) {
  wxTreeItemId item = tree.GetRootItem();
  if (!item.IsOk()) return item;
  std::vector<int> path;
  restoreOpen(tree, item, path, state.open);
  if (!state.hasSelection) return {};
  // A place the rebuilt tree lacks (an item the undo took away) falls to
  // the last item of that level, or to the parent of an empty one.
  for (int position : state.selected) {
    // Counts direct children only, as false turns recursion off.
    const size_t count = tree.GetChildrenCount(item, false);
    if (count == 0) break;
    wxTreeItemIdValue cookie;
    wxTreeItemId child = tree.GetFirstChild(item, cookie);
    // Stops at the last child: with position 4 and 3 children, two steps lead to index 2.
    for (int i = 0; i < position && i + 1 < static_cast<int>(count); ++i) child = tree.GetNextChild(item, cookie);
    item = child;
  }
  return item;
}

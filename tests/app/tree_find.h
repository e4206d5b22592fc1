#pragma once
// Finds an item of a settings tree by its kind and record, as a test looks
// for what a click would select.

#include "app/trees/settings_tree.h"

// The first item of `kind` under `from` whose record is `record` (any
// record when null); none when the tree has no such item.
inline wxTreeItemId findTreeItem(const tavuTree& tree, const wxTreeItemId& from, int kind, const void* record) {
  if (tree.getItemKind(from) == kind && (!record || tree.getItemRecord(from) == record)) return from;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree.GetFirstChild(from, cookie); child.IsOk(); child = tree.GetNextChild(from, cookie))
    if (const wxTreeItemId found = findTreeItem(tree, child, kind, record); found.IsOk()) return found;
  return {};
}

inline wxTreeItemId findTreeItem(const tavuTree& tree, int kind, const void* record) {
  return findTreeItem(tree, tree.GetRootItem(), kind, record);
}

/*
 * Climbs from an item through its parents; an invalid item gives false.
 */
#include "ui/tree_items.h"

bool isWithin(const wxTreeCtrl& tree, const wxTreeItemId& item, const wxTreeItemId& ancestor) {
  for (wxTreeItemId at = item; at.IsOk(); at = tree.GetItemParent(at))
    if (at == ancestor) return true;
  return false;
}

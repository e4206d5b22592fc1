/*
 * Remakes item labels by walking a subtree from the top down, with a predicate on the kind
 * choosing which items to touch. The walk goes on below items the predicate rejects, as notes and
 * chords can sit under folders.
 */
#include "app/trees/tree_relabels.h"

#include "app/trees/item_labels.h"
#include "app/trees/settings_tree.h"
#include "app/trees/tree_item_kinds.h"

namespace {
bool followsTransposition(int kind) {
  return kind == kindNote || kind == kindChord || kind == kindOwnedChord || kind == kindScoreEvent;
}

bool showsNoteNames(int kind) { return followsTransposition(kind) || kind == kindSelector || kind == kindShortcut; }

void refreshLabelsWhere(tavuTree& tree, const wxTreeItemId& item, bool (*relabelled)(int kind)) {
  // Also covers a tree without a root, for which GetRootItem gives an invalid id.
  if (!item.IsOk()) return;
  if (relabelled(tree.getItemKind(item))) {
    const wxString label = refreshItemLabel(tree, item);
    // Writing only changed texts spares the control needless updates.
    if (tree.GetItemText(item) != label) tree.SetItemText(item, label);
  }
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
    refreshLabelsWhere(tree, child, relabelled);
}
}  // namespace

wxString refreshItemLabel(const tavuTree& tree, const wxTreeItemId& item) {
  return makeTreeItemLabel(tree.getItemRecord(item), tree.getItemIndex(item), tree.getItemKind(item),
                           tree.getItemExtra(item));
}

void refreshLabelsRecursive(tavuTree& tree, const wxTreeItemId& item) {
  refreshLabelsWhere(tree, item, followsTransposition);
}

void refreshNoteNameLabels(tavuTree& tree) { refreshLabelsWhere(tree, tree.GetRootItem(), showsNoteNames); }

#pragma once
// The document trees' selected item: what shows it, what guards leaving
// its page, and what follows the removal of its item.

#include <wx/treebase.h>

class tavuDurmelin;
class tavuTree;

// The document (documentKind) a tree of the notebook shows.
int documentOfTree(const tavuTree& tree);

// Shows an item of a document tree as a selection would.
void dispatchTreeItem(tavuDurmelin& frame, tavuTree& tree, const wxTreeItemId& item);
// Selects the item and, in the front tab's tree, shows it as a selection
// would; a tree behind another tab shows nothing.
void selectTreeItem(tavuDurmelin& frame, tavuTree& tree, const wxTreeItemId& item);
void selectTreeRoot(tavuDurmelin& frame, tavuTree& tree);
// Forgets the item shown, whose record may be about to go.
void clearSelection(tavuDurmelin& frame);
// Shows again what a tree selects now, after items went or a rebuild (the
// toolkit raises no selection event for either).
void reshowTreeSelection(tavuDurmelin& frame, tavuTree& tree);

// Each shows an item of its tree as a selection would.
void showHardwareItem(tavuDurmelin& frame, const wxTreeItemId& item);
void showUserItem(tavuDurmelin& frame, const wxTreeItemId& item);
void showTranslatorItem(tavuDurmelin& frame, const wxTreeItemId& item);
void showScoreItem(tavuDurmelin& frame, const wxTreeItemId& item);

// Relabels the nearest of the selected item and its ancestors still there.
void relabelAroundSelection(tavuDurmelin& frame);

// Binds the trees' selection, right click and the score tree's opening on
// the main window, with the notebook's tab change that a page left
// unapplied may refuse.
void bindTreeEvents(tavuDurmelin& frame);

// The selection never outlives its item.
void watchTreeRemovals();

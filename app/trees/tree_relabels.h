#pragma once
// A tree's labels made again from what its items carry.

#include <wx/string.h>
#include <wx/treectrl.h>

class tavuTree;

// The label of the item's own payload; the caller sets it.
wxString refreshItemLabel(const tavuTree& tree, const wxTreeItemId& item);
// Relabels the notes, chords and score events of the subtree, which follow
// the transposition.
void refreshLabelsRecursive(tavuTree& tree, const wxTreeItemId& item);
// Relabels every item of the tree whose label names notes (notes, chords,
// score events, selecteurs, shortcuts), as a change of the note naming
// asks.
void refreshNoteNameLabels(tavuTree& tree);

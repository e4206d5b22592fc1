#pragma once
// The one-line text of each settings-tree item, computed from what the item
// carries and from the loaded documents.

#include <wx/string.h>
#include <wx/treectrl.h>

#include <cstdint>
#include <string>

#include "engine/records/utilisateur.h"

class tavuTree;

// The user document the labels read; its defaults while none is loaded.
const TavuUtilisateur& labelUserDocument();

// Empty for the headings, whose texts the builders set.
wxString makeTreeItemLabel(const void* record, std::intptr_t index, int kind, int extra);
// The label of the item's own payload; the caller sets it.
wxString refreshItemLabel(const tavuTree& tree, const wxTreeItemId& item);
// Relabels the notes, chords and score events of the subtree, which follow
// the transposition.
void refreshLabelsRecursive(tavuTree& tree, const wxTreeItemId& item);
// Relabels every item of the tree whose label names notes (notes, chords,
// score events, selecteurs, shortcuts), as a change of the note naming
// asks.
void refreshNoteNameLabels(tavuTree& tree);

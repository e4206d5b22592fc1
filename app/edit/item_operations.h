#pragma once
// What a tree edit does with each kind of item's record: copy and free it,
// put it in a list or in place of another of its kind, and show it in its
// tree.

#include <wx/treebase.h>

#include <cstdint>

#include "app/trees/settings_tree.h"

// One kind of list element, whatever its record type: the list that holds
// it is the item's index word, or a folder's record.
struct ElementOps {
  int kind;
  void* (*copy)(const void* record);
  void (*free)(void* record);
  // After `position` (-1: at the end); null when the list is full.
  void* (*insert)(void* owner, const void* source, int position);
  void (*remove)(void* owner, int index);
  wxTreeItemId (*show)(tavuTree& tree, TreePlace at, void* record, void* owner, int extra);
};

// The kind's operations; null for a kind that is no list element.
const ElementOps* opsOf(int kind);
// The element kind a folder holds.
int elementOfFolder(int folderKind);

// Records a paste of the same kind replaces in place: a tuning, the chord
// of a cell or event, a selecteur, a programme set, and the whole list of
// a folder.
struct WholeOps {
  int kind;
  void* (*copy)(const void* record);
  void (*free)(void* record);
  void (*assign)(void* target, const void* source);
  wxTreeItemId (*show)(tavuTree& tree, const wxTreeItemId& parent, void* record, std::intptr_t index);
};

// The kind's operations; null for a kind no paste replaces in place.
const WholeOps* wholeOf(int kind);

// A copy of the record of an item of `kind` (of a measure: its events,
// `measure` naming it); null for a kind that has no copy.
void* copyItem(int kind, const void* record, int measure);
// Frees such a copy.
void freeItem(int kind, void* record);

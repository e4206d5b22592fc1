#pragma once
// What selecting an item of each document tree shows: a help text and the
// settings page of its kind, or an empty panel.

#include "ui/panel_pages.h"

struct TreeDispatchRow {
  int kind;
  int extra;  // -1: any
  const char* help;
  bool hint;           // the help on adding items follows
  bool number;         // the item's extra + 1 follows
  PanelPageType page;  // pageNone: the panel is cleared
};

// The row for an item of the tree of `documentKind`; null for a kind the
// tree's table does not have.
const TreeDispatchRow* findDispatchRow(int documentKind, int kind, int extra);

// The help appended where a list takes new items.
extern const char* const kAddItemsHint;

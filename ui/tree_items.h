#pragma once
// What any tree of the program answers of its items.

#include <wx/treectrl.h>

// Whether `item` is `ancestor` or lies below it.
bool isWithin(const wxTreeCtrl& tree, const wxTreeItemId& item, const wxTreeItemId& ancestor);

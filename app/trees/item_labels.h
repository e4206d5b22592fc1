#pragma once
// The one-line text of each settings-tree item, computed from what the item
// carries and from the loaded documents.

#include <wx/string.h>

#include <cstdint>

// Empty for the headings, whose texts the builders set.
wxString makeTreeItemLabel(const void* record, std::intptr_t index, int kind, int extra);

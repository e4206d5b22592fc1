#pragma once
// Under a window manager that tells frame extents, the toolkit realizes a
// top-level window at a stand-in 2x1 size and shows it once the extents
// come: the menus, tool bar, tabs and status bar were laid out at that size
// first, below what they need to draw.

#include <wx/toplevel.h>

// Before `window`'s first show: it is realized at the size it was given.
// Any later call does nothing.
void sizeForFirstShow(wxTopLevelWindow& window);

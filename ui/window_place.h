#pragma once
// Where the user left a top-level window, as the configuration keeps it:
// the corner and size of the frame the window manager draws around it. The
// toolkit's own position takes off decorations it keeps for all windows of
// a kind: once one of them was hidden they are nothing, and it gives the
// inside's corner as the frame's. GUI thread only.

#include <wx/toplevel.h>

// From now on, keeps where `window`'s frame was last while it was on the
// screen and neither minimised nor maximised.
void followPlace(wxTopLevelWindow& window);

// That place, or the one it has now while it is on the screen that way;
// false when it was never there since it was followed: its stored place is
// still the one to keep.
bool leftPlace(wxTopLevelWindow& window, wxRect& place);

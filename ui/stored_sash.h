#pragma once
// A window manager may show a frame at passing small sizes before the one
// it was given, and a splitter keeps the sash it had to clamp to them.

#include <wx/notebook.h>
#include <wx/splitter.h>

// Sets the sash at `position`, and puts it back there whenever the frame
// has `frameSize` again, until the user drags it. A splitter without
// gravity, whose first pane keeps its size, also takes the sash back
// whenever that pane has room again.
void holdStoredSash(wxSplitterWindow& splitter, int position, wxSize frameSize);

// Whether the user dragged the sash since it was held: only then is its
// place worth storing.
bool sashDragged(wxSplitterWindow& splitter);

// No pane of `splitter` gets narrower than `notebook`'s tabs' labels.
void keepTabsWhole(wxSplitterWindow& splitter, wxNotebook& notebook);

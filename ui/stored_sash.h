#pragma once
// A window manager may show a frame at passing small sizes before the one
// it was given, and a splitter keeps the sash it had to clamp to them.

#include <wx/splitter.h>

// Sets the sash at `position`, and puts it back there whenever the frame
// has `frameSize` again, until the user drags it.
void holdStoredSash(wxSplitterWindow& splitter, int position, wxSize frameSize);

#pragma once
// The titles of the main window and of the score window.

#include <wx/frame.h>
#include <wx/string.h>

// Any thread: the title the score window takes at the next tick.
void updateScoreTitle(const wxString& scoreName);
wxString scoreWindowTitle();
// GUI thread.
void updateFrameTitle(wxFrame& frame);

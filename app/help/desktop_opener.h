#pragma once
// The desktop's opener (xdg-open) asked to show an address. It may stay as
// long as the browser it started, so nothing waits for it: a timer looks
// for its end, and what it printed goes to the log when it failed.

#include <wx/string.h>

#include <functional>

// Runs "xdg-open address"; `failed` runs on the GUI thread, at once when the
// opener cannot start, later when it ends with a failure. GUI thread.
void openOnDesktop(const wxString& address, std::function<void()> failed);

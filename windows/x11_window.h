#pragma once
// The X11 window behind a toolkit window, for the plug-in editors that
// embed into one.

#include <wx/window.h>

// GUI thread. Realises the window first (a hidden one too); 0 when the
// display is not an X11 one (a Wayland session without XWayland).
unsigned long x11WindowOf(wxWindow& window);

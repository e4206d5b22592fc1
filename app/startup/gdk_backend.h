#pragma once
// Plug-in editors are embedded by X11 window id, which GTK gives only on
// its X11 backend: on a Wayland desktop the program goes through XWayland.

// The backends GTK may use, X11 first, or null when the user chose them
// with GDK_BACKEND (`gdkBackend`, null when the variable is unset).
const char* backendsToAllow(const char* gdkBackend);

// Before the toolkit starts: tells GTK what backendsToAllow answers for
// this environment.
void preferX11Backend();

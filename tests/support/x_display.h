#pragma once
// The X server of a test, when there is one.

#include <X11/Xlib.h>
#include <wx/string.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

// Null without a display. A server resets when its last client leaves, as
// each test's does, and refuses connections for a moment.
inline Display* openTestDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return nullptr;
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (Display* display = XOpenDisplay(nullptr)) return display;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

// The titles of the display's top-level windows, from the bottom of the
// stack to its top.
inline std::vector<wxString> stackedTitles(Display* display) {
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  std::vector<wxString> titles;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return titles;
  for (unsigned i = 0; i < count; ++i) {
    Atom type;
    int format;
    unsigned long items, left;
    unsigned char* text = nullptr;
    if (XGetWindowProperty(display, children[i], name, 0, 1024, False, utf8, &type, &format, &items, &left, &text) ==
            Success &&
        text) {
      titles.push_back(wxString::FromUTF8(reinterpret_cast<const char*>(text), items));
      XFree(text);
    }
  }
  if (children) XFree(children);
  return titles;
}

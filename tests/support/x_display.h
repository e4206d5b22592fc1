#pragma once
// The X server of a test, when there is one.

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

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

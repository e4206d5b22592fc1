#include "app/startup/gdk_backend.h"

#include <gdk/gdk.h>

#include <cstdlib>

const char* backendsToAllow(const char* gdkBackend) {
  // Without an X server GTK falls back to the desktop's own backend: the
  // program runs, only the editors stay closed.
  return gdkBackend ? nullptr : "x11,*";
}

void preferX11Backend() {
  if (const char* backends = backendsToAllow(std::getenv("GDK_BACKEND"))) gdk_set_allowed_backends(backends);
}

#include "app/startup/gdk_backend.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct BackendCase {
  const char* gdkBackend;  // null: unset
  const char* allowed;     // null: GTK left to the user's choice
};

// On a Wayland desktop no plug-in editor opened: GTK gave no X11 window.
TEST(GdkBackend, X11ComesFirstUnlessTheUserChoseABackend) {
  const BackendCase cases[] = {
      {nullptr, "x11,*"}, {"wayland", nullptr}, {"x11", nullptr}, {"wayland,x11", nullptr}, {"", nullptr},
  };
  for (const BackendCase& c : cases) {
    SCOPED_TRACE(c.gdkBackend ? c.gdkBackend : "(unset)");
    const char* allowed = backendsToAllow(c.gdkBackend);
    if (!c.allowed)
      EXPECT_EQ(allowed, nullptr);
    else
      EXPECT_EQ(std::string(allowed ? allowed : "(none)"), c.allowed);
  }
}
}  // namespace

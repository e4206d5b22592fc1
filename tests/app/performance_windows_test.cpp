// The main window makes the monitor and the control surface where the last
// run left them, and stores their state and places at exit.

#include "app/performance_windows.h"

#include <gtest/gtest.h>

#include "app/window_globals.h"
#include "engine/neighbours.h"
#include "tests/app/main_window_fixture.h"
#include "windows/control_surface.h"
#include "windows/monitor.h"

namespace {
using PerformanceWindows = MainWindowTest;

// The two windows start in opposite states, the keyboard shown and the mouse surface hidden, and
// both are reversed before the close. A save that wrote the loaded values back would fail on the
// two "view" flags.
TEST_F(PerformanceWindows, ComeBackAsTheLastRunLeftThem) {
  storeConfig([](wxConfigBase& config) {
    config.Write("view/keyboard", true);
    config.Write("view/xkeyboard", 100);
    config.Write("view/ykeyboard", 120);
    config.Write("view/mouse", false);
    config.Write("view/xmouse", 50);
    config.Write("view/ymouse", 60);
    config.Write("view/wmouse", 300);
    config.Write("view/hmouse", 200);
  });
  open();
  settle();
  tavuClavier* monitor = monitorWindow;
  tavuSouris* surface = controlSurfaceWindow;
  ASSERT_TRUE(monitor && surface);
  EXPECT_TRUE(monitor->IsShown());
  EXPECT_EQ(monitor->GetPosition(), wxPoint(100, 120));
  EXPECT_FALSE(surface->IsShown());
  EXPECT_EQ(surface->GetRect(), wxRect(50, 60, 300, 200));
  EXPECT_TRUE(controlSurfaceExists()) << "the clock thread polls it";

  monitor->Close();  // only hides
  showMouseSurface(true);
  surface->Move(70, 80);
  settle();
  // Queued before close(), as the answer has to be waiting when a question comes up during it.
  dialogs.give({wxID_YES});
  ASSERT_TRUE(close());
  EXPECT_FALSE(monitorWindow);
  EXPECT_FALSE(controlSurfaceWindow);
  EXPECT_FALSE(controlSurfaceExists());
  // Each default below differs from the value expected, so a key that was not stored fails instead
  // of passing by its default. Of the surface's numbers only the position changed: 50, 60 became
  // 70, 80, and the width stays 300.
  const auto config = storedConfig();
  EXPECT_FALSE(config->ReadBool("view/keyboard", true));
  EXPECT_TRUE(config->ReadBool("view/mouse", false));
  EXPECT_EQ(config->ReadLong("view/xkeyboard", -1), 100) << "a hidden window keeps its place";
  EXPECT_EQ(config->ReadLong("view/xmouse", -1), 70);
  EXPECT_EQ(config->ReadLong("view/ymouse", -1), 80);
  EXPECT_EQ(config->ReadLong("view/wmouse", -1), 300);
}

TEST_F(PerformanceWindows, AWindowBeyondTheDisplayComesBackOnIt) {
  storeConfig([](wxConfigBase& config) {
    config.Write("view/keyboard", true);
    config.Write("view/xkeyboard", 50000);
    config.Write("view/ykeyboard", 120);
  });
  open();
  settle();
  // Only the coordinate that is off the display is replaced: x goes from 50000 to 20, while y
  // keeps its stored 120.
  EXPECT_EQ(monitorWindow->GetPosition(), wxPoint(20, 120));
}
}  // namespace

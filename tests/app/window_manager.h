#pragma once
// openbox on the test's display, as a desktop has a window manager that
// reparents the windows into frames and tells their extents.

#include <sys/types.h>
#include <wx/gdicmn.h>
#include <wx/toplevel.h>

#include "tests/app/main_window_fixture.h"

// For the life of the object; none where it is not installed.
class WindowManager {
 public:
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Once it manages the display: it names its check window on the root.
  bool manages();

 private:
  pid_t pid_ = -1;
};

// The frame the window manager keeps `window` in, as the screen has it.
wxRect frameOnScreen(wxTopLevelWindow& window);
// Where that frame stands among the root's children, bottom first; -1
// when it is not among them.
int stackingOf(wxTopLevelWindow& window);

// The main window's tests under it; skipped where it does not come up.
class UnderWindowManager : public MainWindowTest {
 protected:
  void SetUp() override {
    if (!manager.manages()) GTEST_SKIP() << "no openbox to manage the display";
  }

  WindowManager manager;
};

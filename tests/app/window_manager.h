#pragma once
// openbox on the test's display, as a desktop has a window manager that
// reparents the windows into frames and tells their extents.

#include <sys/types.h>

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

// The main window's tests under it; skipped where it does not come up.
class UnderWindowManager : public MainWindowTest {
 protected:
  void SetUp() override {
    if (!manager.manages()) GTEST_SKIP() << "no openbox to manage the display";
  }

  WindowManager manager;
};

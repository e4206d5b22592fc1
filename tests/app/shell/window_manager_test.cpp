// The windows' first shows under a window manager that tells frame extents,
// as a desktop has one: each comes at the size it was given, and nothing is
// printed on the console.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/nonownedwnd.h>

#include <functional>
#include <sstream>
#include <vector>

#include "app/shell/performance_windows.h"
#include "app/shell/window_globals.h"
#include "tests/app/console_capture.h"
#include "tests/app/main_window_fixture.h"
#include "windows/score_window.h"

// Last: its macros take names the headers above use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {
// openbox on the test's display, for the test's life; none where it is not
// installed.
class WindowManager {
 public:
  WindowManager() {
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    for (int fd : {STDOUT_FILENO, STDERR_FILENO})
      posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", O_WRONLY, 0);
    char program[] = "openbox";
    char* argv[] = {program, nullptr};
    if (posix_spawnp(&pid_, program, &quiet, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&quiet);
  }
  ~WindowManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Once it manages the display: it names its check window on the root.
  bool manages() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    bool found = false;
    for (int i = 0; i < 250 && !found && pid_ > 0; ++i) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0;
      unsigned long left = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &left, &data);
      found = count == 1;
      if (data) XFree(data);
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
      if (!found) usleep(20000);
    }
    XCloseDisplay(display);
    return found;
  }

 private:
  pid_t pid_ = -1;
};

std::string listed(const std::vector<wxSize>& sizes) {
  std::ostringstream text;
  for (wxSize size : sizes) text << size.x << "x" << size.y << " ";
  return text.str();
}

class WindowManagerTest : public MainWindowTest {
 protected:
  void SetUp() override {
    if (!manager.manages()) GTEST_SKIP() << "no openbox to manage the display";
  }

  // Every size `window` has from its first show until it settled.
  static std::vector<wxSize> sizesThroughFirstShow(wxTopLevelWindow& window, const std::function<void()>& show) {
    std::vector<wxSize> sizes;
    auto record = [&sizes](wxSizeEvent& event) {
      event.Skip();
      sizes.push_back(event.GetSize());
    };
    window.Bind(wxEVT_SIZE, record);
    show();
    for (int i = 0; i < 100 && !window.IsShownOnScreen(); ++i) settle(10);
    settle(500);
    window.Unbind(wxEVT_SIZE, record);
    return sizes;
  }

  WindowManager manager;
};

// Both showed at a stand-in 2x1 size first, its menus, tool bar, tabs and
// status bar laid out below what they need: GTK's criticals, and pixman's
// "Invalid rectangle passed" from a status text drawn in a field of
// negative height.
TEST_F(WindowManagerTest, AStartShowsTheWindowsAtTheirSizesAndPrintsNothing) {
  ConsoleCapture console;
  skipAssistantAtStart();
  frame = new tavuDurmelin("Sorvalinte");
  // As a start that loads a score: that window shows before the main one.
  const wxSize placed = frame->GetSize();
  const wxSize scorePlaced = scoreWindow->GetSize();
  std::vector<wxSize> mainSizes;
  const std::vector<wxSize> scoreSizes = sizesThroughFirstShow(*scoreWindow, [&] {
    mainSizes = sizesThroughFirstShow(*frame, [this] {
      showScoreWindow(true);
      show();
    });
  });
  EXPECT_EQ(frame->GetSize(), placed);
  for (wxSize size : mainSizes) EXPECT_EQ(size, placed) << "main window: " << listed(mainSizes);
  for (wxSize size : scoreSizes) EXPECT_EQ(size, scorePlaced) << "score window: " << listed(scoreSizes);

  EXPECT_TRUE(close(true));
  EXPECT_EQ(console.text(), "");
}
}  // namespace

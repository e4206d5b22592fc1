// Under a window manager, the main window and the monitor come back where
// and as the user left them, start after start.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <ostream>
#include <string>

#include "app/shell/performance_windows.h"
#include "app/shell/window_globals.h"
#include "tests/app/settle.h"
#include "tests/app/window_manager.h"
#include "ui/config_store.h"
#include "ui/screen_clamps.h"
#include "windows/monitor.h"
#include "windows/score_window.h"

// Last: its macros take names the headers above use.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {
std::string text(const wxRect& place) {
  return wxString::Format("%d,%d %dx%d", place.x, place.y, place.width, place.height).utf8_string();
}

wxSize sizeInside(wxTopLevelWindow& window) {
  int width = 0, height = 0;
  gdk_window_get_geometry(gtk_widget_get_window(window.GetHandle()), nullptr, nullptr, &width, &height);
  return wxSize(width, height);
}

// As the user drags and resizes it: the window manager moves the frame's
// corner to `corner` and gives the window `size` inside it.
void moveAsTheUser(wxTopLevelWindow& window, wxPoint corner, wxSize size) {
  GdkWindow* inside = gtk_widget_get_window(window.GetHandle());
  Display* display = GDK_WINDOW_XDISPLAY(inside);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = GDK_WINDOW_XID(inside);
  request.xclient.message_type = XInternAtom(display, "_NET_MOVERESIZE_WINDOW", False);
  request.xclient.format = 32;
  // The frame's corner, all four values, from a pager: a user's request.
  request.xclient.data.l[0] = NorthWestGravity | 0xf00 | (2 << 12);
  request.xclient.data.l[1] = corner.x;
  request.xclient.data.l[2] = corner.y;
  request.xclient.data.l[3] = size.x;
  request.xclient.data.l[4] = size.y;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(display);
}

bool waitFor(const std::function<bool()>& done) {
  for (int waited = 0; waited < 3000; waited += 20) {
    if (done()) return true;
    settleToolkit(20);
  }
  return done();
}

// Once the window manager has framed and placed it.
bool settledOnScreen(wxTopLevelWindow& window) {
  GdkWindow* inside = gtk_widget_get_window(window.GetHandle());
  const bool mapped =
      waitFor([inside] { return inside && !(gdk_window_get_state(inside) & GDK_WINDOW_STATE_WITHDRAWN); });
  settleToolkit(500);
  return mapped;
}

enum class Which { mainWindow, monitor };

struct PlaceCase {
  const char* name;
  Which window;
  wxPoint corner;  // where the user drags the frame
  wxSize size;     // given inside it; the default keeps the window's own
  bool maximised;  // then
};

void PrintTo(const PlaceCase& row, std::ostream* out) { *out << row.name; }

class WindowPlaces : public UnderWindowManager, public testing::WithParamInterface<PlaceCase> {
 protected:
  wxTopLevelWindow& window() const {
    if (GetParam().window == Which::monitor) return *monitorWindow;
    return *frame;
  }
};

// The user closes the score window first: since then the toolkit takes
// no decorations off a frame's corner, and gives the window's inside as
// the frame's place.
TEST_P(WindowPlaces, ComeBackWhereAndAsTheUserLeftThem) {
  const PlaceCase& row = GetParam();
  open();
  if (row.window == Which::monitor) showMonitorWindow(true);
  ASSERT_TRUE(settledOnScreen(window()));
  ASSERT_TRUE(settledOnScreen(*scoreWindow));
  scoreWindow->Close();
  moveAsTheUser(window(), row.corner, row.size == wxDefaultSize ? sizeInside(window()) : row.size);
  ASSERT_TRUE(waitFor([&] { return frameOnScreen(window()).GetPosition() == row.corner; }))
      << "the window manager left the frame at " << text(frameOnScreen(window()));
  settle(300);
  const wxRect left = frameOnScreen(window());
  if (row.maximised) {
    window().Maximize();
    ASSERT_TRUE(waitFor([&] { return window().IsMaximized(); }));
    settle(300);
  }
  ASSERT_TRUE(close(true));

  for (int start = 2; start <= 3; ++start) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    open();
    ASSERT_TRUE(settledOnScreen(window()));
    if (row.maximised) {
      EXPECT_TRUE(waitFor([&] { return window().IsMaximized(); })) << "unmaximised";
    } else {
      EXPECT_EQ(text(frameOnScreen(window())), text(left));
    }
    ASSERT_TRUE(close(true));
    // What it takes again once no longer maximised: stored, as its size on
    // the screen here would be the test's, not the program's (the toolkit
    // keeps from a window to the next of a process decorations that a new
    // program's first window does not have).
    if (row.window == Which::mainWindow) {
      wxRect stored;
      readWindowRect(*storedConfig(), "main", stored);
      EXPECT_EQ(text(stored), text(left));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowPlaces,
    testing::Values(PlaceCase{"mainWindowMovedAndResized", Which::mainWindow, {200, 120}, {760, 520}, false},
                    PlaceCase{"mainWindowMaximised", Which::mainWindow, {150, 90}, {700, 480}, true},
                    PlaceCase{"monitorMoved", Which::monitor, {260, 560}, wxDefaultSize, false}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

using MonitorPlace = UnderWindowManager;

// The first start stored the place of a monitor it never showed, the main
// window's: the user found it there ever after.
TEST_F(MonitorPlace, AMonitorNeverPlacedOpensApartFromTheMainWindow) {
  open();
  ASSERT_TRUE(close(true));
  open();
  showMonitorWindow(true);
  ASSERT_TRUE(settledOnScreen(*monitorWindow));
  const wxRect monitor = frameOnScreen(*monitorWindow);
  EXPECT_FALSE(coversMostOf(frameOnScreen(*frame), monitor)) << text(monitor);
  EXPECT_TRUE(wxRect(wxGetDisplaySize()).Contains(monitor.GetPosition())) << text(monitor);
  EXPECT_TRUE(close(true));
}
}  // namespace

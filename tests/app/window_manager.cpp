/*
 * Runs openbox as a child process for the life of an object and asks the X server where that
 * window manager has put a window. The constructor only starts the process; manages() then polls
 * the root window until a window manager has announced itself, and a frame is there to measure
 * only after that. Both frame functions climb from the GTK window to its ancestor just below the
 * root and query that one afresh at each call.
 */
#include "tests/app/window_manager.h"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: its macros take names the headers above use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

extern char** environ;

WindowManager::WindowManager() {
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  // The redirection happens in the child alone; the test's own output stays as it is.
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", O_WRONLY, 0);
  char program[] = "openbox";
  char* argv[] = {program, nullptr};
  // posix_spawnp returns the error instead of setting errno. With pid_ at -1 the polling loop
  // never runs and the destructor has nothing to end.
  if (posix_spawnp(&pid_, program, &quiet, nullptr, argv, environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&quiet);
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Reaps the child, which would otherwise stay a zombie until the test program ends.
  waitpid(pid_, nullptr, 0);
}

bool WindowManager::manages() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  bool found = false;
  // At most 250 rounds of 20 ms, so about 5 s, and fewer when openbox has exited.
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
    // A child that has exited is reaped here; its number may then be reused, so pid_ is cleared
    // and the destructor signals nobody.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
    if (!found) usleep(20000);
  }
  XCloseDisplay(display);
  return found;
}

namespace {
// The window manager's frame around `inside`: its ancestor just below the root.
Window frameOf(Display* display, Window inside) {
  Window at = inside;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // When the parent is the root the loop stops with that last list still allocated, hence the
  // XFree after it.
  while (XQueryTree(display, at, &root, &parent, &children, &count) && parent != root) {
    if (children) XFree(children);
    at = parent;
  }
  if (children) XFree(children);
  return at;
}
}  // namespace

wxRect frameOnScreen(wxTopLevelWindow& window) {
  GdkWindow* inside = gtk_widget_get_window(window.GetHandle());
  if (!inside) return {};
  Display* display = GDK_WINDOW_XDISPLAY(inside);
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(display, frameOf(display, GDK_WINDOW_XID(inside)), &root, &x, &y, &width, &height, &border, &depth);
  // X gives the size without the border, which lies on both sides: 400 wide with a border of 1
  // makes 402.
  return wxRect(x, y, width + 2 * border, height + 2 * border);
}

int stackingOf(wxTopLevelWindow& window) {
  GdkWindow* inside = gtk_widget_get_window(window.GetHandle());
  if (!inside) return -1;
  Display* display = GDK_WINDOW_XDISPLAY(inside);
  const Window frame = frameOf(display, GDK_WINDOW_XID(inside));
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  int rank = -1;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return rank;
  // XQueryTree lists children from bottom to top, so the index is the rank and a higher one is
  // nearer the viewer.
  for (unsigned i = 0; i < count; ++i)
    if (children[i] == frame) rank = static_cast<int>(i);
  if (children) XFree(children);
  return rank;
}

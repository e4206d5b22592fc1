#include "tests/app/window_manager.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: its macros take names the headers above use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

WindowManager::WindowManager() {
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", O_WRONLY, 0);
  char program[] = "openbox";
  char* argv[] = {program, nullptr};
  if (posix_spawnp(&pid_, program, &quiet, nullptr, argv, environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&quiet);
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

bool WindowManager::manages() {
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

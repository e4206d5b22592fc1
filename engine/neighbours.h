#pragma once
// What the engine calls of the application shell and the performance
// windows. The application installs the table at start-up; the engine never
// includes a window header. A null entry does nothing.

struct ShellServices {
  // Posts the engine-notification event to the main window when it is
  // ready for it. Any thread; never blocks.
  void (*wakeFrame)() = nullptr;
  // Brings the score tree's systems and measures in line with the compiled
  // score after a layout. Inside the engine lock pair.
  void (*syncScoreTree)() = nullptr;
};

struct WindowServices {
  // The control surface, polled by the clock thread while it exists.
  bool (*controlSurfaceExists)() = nullptr;
  // Clock thread, with engineMutex held.
  void (*pollJoysticks)() = nullptr;
  void (*clearJoystickResend)() = nullptr;
};

struct Neighbours {
  ShellServices shell;
  WindowServices windows;
};

// Install before the worker threads start; they read the table unlocked.
void installNeighbours(const Neighbours& services);
const Neighbours& neighbours();

void wakeFrame();
void syncScoreTree();
bool controlSurfaceExists();

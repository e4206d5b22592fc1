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
  // The audio driver and buffer the configuration keeps for a hardware
  // document that leaves them to it (null: the default device, 45 ms).
  void (*readAudioDriverSettings)(int& driver, int& delayMs) = nullptr;
  // The programme chooser follows the ports a start-up opened.
  void (*rebuildProgrammeTree)() = nullptr;
};

struct WindowServices {
  // The control surface, polled by the clock thread while it exists.
  bool (*controlSurfaceExists)() = nullptr;
  // Clock thread, with engineMutex held.
  void (*pollJoysticks)() = nullptr;
  void (*clearJoystickResend)() = nullptr;
  // The plug-in editor window of a slot: its editor embedded, and whether
  // it has one. Inside the engine lock.
  void (*openEditor)(int slot) = nullptr;
  void (*setEditorOpen)(int slot, bool open) = nullptr;
  // The control surface's joysticks: how many the toolkit reports, both
  // slots emptied, joystick j opened into slot j (false when it cannot),
  // and the surface reloaded after one opened. Inside the engine lock.
  int (*connectedJoysticks)() = nullptr;
  void (*clearJoysticks)() = nullptr;
  bool (*openJoystick)(int j) = nullptr;
  void (*reloadControlSurfaceLocked)() = nullptr;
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

#pragma once
// The control surface: up to two joysticks, or the mouse over the window,
// played as MIDI input, through the hardware document's axis settings or
// through a joystick plug-in. The clock thread polls the joysticks; the
// mouse, the drawing and the setup stay on the GUI thread.

#include <array>
#include <atomic>
#include <climits>
#include <memory>
#include <mutex>
#include <string>

#include "windows/axis_mapping.h"
#include "windows/joystick_plugin.h"
#include "windows/joystick_source.h"
#include "windows/shortcut_frame.h"

class tavuSouris : public tavuRaccourci {
 public:
  static constexpr int kJoysticks = 2;
  static constexpr int kAxes = 6;

  explicit tavuSouris(wxWindow* parent);
  ~tavuSouris() override;

  // Any thread, inside the engine lock; the setup itself runs on the GUI
  // thread.
  void reloadControlSurfaceLocked();
  // Clock thread, engineMutex held.
  void pollJoysticks();
  void clearJoystickResend() { forceResend = false; }

  int mapAxisValue(int raw, int j, int a) const;
  void sendAxisMessage(int j, int a, int value, bool send);
  void sendButtonNotes(int buttons, int previous, int j, int velocity);

  void onMouse(wxMouseEvent& event);
  void onLeaveWindow(wxMouseEvent& event);

  template <typename T>
  using PerAxis = std::array<std::array<T, kAxes>, kJoysticks>;

  // Opened and emptied by the hardware start, inside the engine lock.
  std::array<std::unique_ptr<JoystickSource>, kJoysticks> joysticks;
  PerAxis<AxisCalibration> calibration{};
  PerAxis<bool> axisPresent{};
  std::array<int, kJoysticks> axisCount{};
  PerAxis<float> mouseScale{};
  PerAxis<std::uint8_t> noteOnState{};
  std::array<int, kJoysticks> previousButtons{};
  PerAxis<int> lastAxisValue{};
  int padWidth = 0;
  int padHeight = 0;
  bool setupLoaded = false;
  bool forceResend = false;
  wxPoint cursorPosition{10, 10};
  wxPoint sentCursorPosition{0, 0};
  JoystickPlugin plugin;

 private:
  void reloadSetup();
  void setUpJoystick(int j, const TavuMateriel& hardware);
  void computeMouseScales();
  void pollJoystick(int j, const TavuMateriel& hardware);
  // The cursor follows the values of joystick 0's axes 0 and 1.
  void noteCursorValue(int a, int value, bool sent);
  void drawCursor();
  void requestSetup();

  std::mutex surfaceMutex;
  std::string setupDll;
  std::atomic<bool> setupRequested{false};
  std::atomic<bool> cursorRedrawQueued{false};
  std::array<std::atomic<int>, 2> cursorValue{INT_MIN, INT_MIN};
  std::array<std::atomic<int>, 2> sentCursorValue{INT_MIN, INT_MIN};

  wxDECLARE_EVENT_TABLE();
};

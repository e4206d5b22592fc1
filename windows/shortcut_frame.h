#pragma once
// The frame of the performance windows that take the keyboard while the
// player plays: computer keys play the hardware document's shortcut list
// (with shift lock and the velocity amplifier) and three built-in commands,
// and closing only hides the window.

#include <wx/frame.h>
#include <wx/statusbr.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/midi/midi_msg.h"
#include "platform/clock/clock.h"
#include "windows/performance_canvas.h"

struct ShortcutRecord;

class tavuRaccourci : public wxFrame {
 public:
  explicit tavuRaccourci(wxWindow* parent);
  ~tavuRaccourci() override;

  // The index of the matching shortcut: 0 to count-1 a list entry, count to
  // count+2 a built-in command, -1 none, -2 an auto-repeated key-down.
  int findShortcut(const wxKeyEvent& event, bool down);
  void applyPendingShifts();

  void onKeyDown(wxKeyEvent& event);
  void onKeyUp(wxKeyEvent& event);
  void onVelocityTimer();
  void onClose(wxCloseEvent& event);

  PerformanceCanvas* canvas() const { return canvas_; }

  // A first show comes at the size the window was given.
  bool Show(bool show = true) override;

  wxStatusBar* statusBar = nullptr;
  int pitchOffset = 0;
  int velocityOffset = 0;
  int pendingPitchShift = -999;
  int pendingVelocityShift = -999;
  std::array<std::uint8_t, 128> heldShortcuts{};
  std::array<std::uint8_t, 500> keyDownFlags{};
  int heldBackPitch = -1;
  int heldBackVelocity = 0;
  int amplifierPressCount = 0;

 protected:
  // The drawing area that fills the window and takes its keys.
  PerformanceCanvas* createCanvas(const wxSize& size, const wxColour& background,
                                  PerformanceCanvas::Backing backing = PerformanceCanvas::Backing::image,
                                  long style = 0);

 private:
  void startVelocityTimer(int ms);

  PerformanceCanvas* canvas_ = nullptr;
  platform::OneShotTimer velocityTimer;
  bool velocityTimerRunning = false;
  // The shortcut whose note the amplifier holds back, until its key goes
  // up; and that release when it came before the note was played.
  int heldBackIndex = -1;
  MidiMsg heldBackRelease = 0;

  wxDECLARE_EVENT_TABLE();
};

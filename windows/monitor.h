#pragma once
// The monitor: the MIDI traffic out (top grid) and in (bottom grid) of 16
// channels by 128 keys, over a keyboard picture the player can click to
// play. It changes through the entry points the window-message pump calls
// and through the mouse; everything is drawn into the canvas's image.

#include <wx/colour.h>
#include <wx/image.h>

#include <array>
#include <string>

#include "windows/monitor_patterns.h"
#include "windows/shortcut_frame.h"

class tavuClavier : public tavuRaccourci {
 public:
  explicit tavuClavier(wxWindow* parent);

  void showInNoteOn(int pitch, int channel, int velocity);
  void showInNoteOff(int pitch, int channel);
  void showOutNoteOn(int pitch, int channel, int velocity);
  void showOutNoteOff(int pitch, int channel);
  void showInProgram(int programme, int channel);
  void showOutProgram(int programme, int channel);
  void showInPedal(int controller, int channel, int value);
  void showOutPedal(int controller, int channel, int value);
  void setKeyMarkIn(int pitch, int channel, int data2);
  void setKeyMarkOut(int pitch, int channel, int data2);
  void redrawKeyboard(bool full);
  void redrawIfDirty();

  void onLeftDown(wxMouseEvent& event);
  void onLeftUp(wxMouseEvent& event);
  void onRightDown(wxMouseEvent& event);
  void onMotion(wxMouseEvent& event);
  void onLeaveWindow(wxMouseEvent& event);

  // Where each cell is, for the drawing and for whoever checks it.
  enum class Side { in, out };
  static wxPoint keyCell(Side side, int pitch, int channel);
  static wxPoint channelCell(Side side, int channel);
  static wxPoint pedalCell(Side side, int channel);
  static wxPoint pitchSummaryCell(Side side, int pitch);

  template <typename T>
  using Grid = std::array<std::array<T, 128>, 16>;

  int clickedPitch = -1;
  int clickedChannel = 0;
  bool clickedInjected = false;
  int clientHeight = 325;
  int clientWidth = 905;
  Grid<int> inNoteCount{};
  Grid<std::uint8_t> outNoteOn{};
  Grid<int> inVelocity{}, outVelocity{};
  Grid<int> inMarkSign{}, outMarkSign{};
  Grid<int> inMarkColour{}, outMarkColour{};
  std::array<int, 128> inPitchCount{}, outPitchCount{};
  std::array<int, 16> inChannelCount{}, outChannelCount{};
  std::array<int, 16> inPedalValue{}, outPedalValue{};
  std::array<int, 16> inPedalController{}, outPedalController{};
  std::array<int, 16> inProgram{}, outProgram{};
  std::array<int, 16> inPreviousProgram{}, outPreviousProgram{};
  std::array<int, 16> rangeFirst{}, rangeLimit{};
  std::array<int, 16> shownRangeFirst{}, shownRangeLimit{};
  // The picture as loaded, with the tuning's text on it; blank cell pixels
  // come back from it.
  wxImage pictureCopy;
  std::string shownPicturePath;
  std::string shownPictureText;
  int shownTextColumn = 0;
  int shownTextRow = 0;
  bool dirty = true;
  bool pictureLoaded = false;

 private:
  struct Layer;
  Layer layer(Side side);

  void showProgram(Side side, int programme, int channel);
  void showPedal(Side side, int controller, int channel, int value);
  void setKeyMark(Side side, int pitch, int channel, int data2);
  void drawKeyboardPicture(bool full, bool reset);
  // The channel ranges, and the marks again on top of everything.
  void drawAll();
  void drawChannelRanges(bool forced);
  void resetActivity(bool full);
  void drawNoteCells(Side side, int pitch, int channel);
  void drawKeyCell(Side side, int pitch, int channel);
  void drawPedalCell(Side side, int channel);
  void drawProgrammeMarks(Side side, int channel);
  void drawSummary(wxPoint cell, int value);
  void drawPattern(wxPoint cell, const CellPattern& pattern, const wxColour& colour);
  // Hover names the pointed key and programme; the right click sends it.
  void point(const wxMouseEvent& event, bool click);

  std::array<wxColour, 8> pens;

  wxDECLARE_EVENT_TABLE();
};

#pragma once
// The program's pictures, drawn pixel by pixel into images so that they need
// no display, no fonts and no picture files, and come out the same every time.

#include <wx/image.h>

// The tool bar's buttons, in the order the bar shows them.
enum class ToolPicture {
  open,
  save,
  saveAll,
  copy,
  cut,
  paste,
  newChild,
  newSibling,
  transposeDown,
  transposeUp,
  play,
  stop
};

inline constexpr int kToolPictureCount = 12;
inline constexpr int kToolPictureWidth = 16;
inline constexpr int kToolPictureHeight = 15;

// 16 by 15, on a transparent background.
wxImage drawToolPicture(ToolPicture which);

// The main window's icon, 32 by 32, transparent outside its rounded square.
wxImage drawFrameIcon();

// The start-up picture, 480 by 300 and opaque. It is kept in the resources as
// a JPEG that tools/make_pictures writes.
wxImage drawSplash();

// The backdrop of the monitor window, 905 by 325 and opaque: the gaps of the
// grid it draws its MIDI-out and MIDI-in cells in, and between those the
// keyboard the player clicks on. It is kept in the resources as clavier.jpg.
wxImage drawMonitorPicture();

#pragma once
// The score window: the loaded score drawn line under line, each voice's
// place marked, and the commands that move the voices, play the current
// chord, change the master volume and open the score's settings.

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/menu.h>
#include <wx/pen.h>

#include <array>
#include <utility>

#include "windows/shortcut_frame.h"

// A position in the score: play-order index and event index.
using ScorePlace = std::pair<int, int>;

class tavuScore : public tavuRaccourci {
 public:
  explicit tavuScore(wxWindow* parent);

  void onQuit(wxCommandEvent& event);
  void onOpenScore(wxCommandEvent& event);
  void onRecentFile(wxCommandEvent& event);
  void onShowMainWindow(wxCommandEvent& event);
  void onSettingsShortcut(wxCommandEvent& event);
  void onGoToSystem(wxCommandEvent& event);
  void onScoreCommand(wxCommandEvent& event);
  void onScrollCommand(wxScrollWinEvent& event);
  void onVolumeDown(wxCommandEvent& event);
  void onVolumeUp(wxCommandEvent& event);
  void onAllNotesOff(wxCommandEvent& event);
  void onPlayChord(wxCommandEvent& event);
  void onEditChord(wxCommandEvent& event);
  // The window's own keys come before the shortcut list's.
  void onScoreKeyDown(wxKeyEvent& event);

  wxMenu* fileMenu;
  wxMenu* editMenu;
  wxMenu* toolsMenu;
  wxMenu* viewMenu;
  wxMenu* helpMenu;
  wxMenu* goToSystemMenu;

  bool layoutReady = false;
  ScorePlace hoveredEvent{-1, -1};
  ScorePlace lastHoveredEvent{-1, -1};
  int hoveredNote = -1;
  int followedLine = 0;
  int clientWidth = 0;
  int clientHeight = 0;

  wxBrush backgroundBrush;
  wxPen backgroundPen;
  wxPen barPen;
  wxPen systemBarPen;
  wxPen beatPen;
  wxPen linePen;
  wxBrush inactiveBrush;
  wxBrush activeBrush;
  wxBrush highlightBrush;
  wxPen tonePen;
  wxPen blackPen;
  wxPen tonePen2;
  wxPen transparentPen;
  wxBrush transparentBrush;
  wxFont musicFont;
  wxFont italicFont;
  wxFont textFont;
  wxFont musicFont2;
  wxFont infoFont;
  wxFont fixedFont;
  wxColour textColour;
  wxColour systemBarColour;
  std::array<wxBrush, 4> voiceBrushes;
  // Proportions of the music font that place its glyphs.
  static constexpr std::array<float, 6> kFontRatios{0.89f, 0.25f, 0.0493f, 0.0315f, 0.5665f, 1.2975f};

 private:
  void buildMenus();
  void createDrawingTools();
  void changeMasterVolume(int step);

  wxDECLARE_EVENT_TABLE();
};

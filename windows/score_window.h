#pragma once
// The score window: the loaded score drawn line under line, each voice's
// place marked, and the commands that move the voices, play the current
// chord, change the master volume and open the score's settings.

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/menu.h>
#include <wx/pen.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "engine/records/partition.h"
#include "engine/records/tuning.h"
#include "windows/shortcut_frame.h"

// A position in the score: play-order index and event index.
using ScorePlace = std::pair<int, int>;

// The music-font characters of one note or rest value: the head with its
// dots, and the tuplet mark written over it.
void noteGlyphCodes(const ScoreEventPiece& piece, wxString& head, wxString& tuplet);
// The music-font texts of a time signature, all drawn at one point.
std::vector<wxString> timeSignatureTexts(const TempoRecord& metre, bool shortBeat);

// The key, without modifiers, that the score window takes for one of its
// commands; 0 for none.
int scoreWindowKey(int id);

class tavuScore : public tavuRaccourci {
 public:
  explicit tavuScore(wxWindow* parent);

  void onQuit(wxCommandEvent& event);
  void onOpenScore(wxCommandEvent& event);
  void onRecentFile(wxCommandEvent& event);
  void onShowMainWindow(wxCommandEvent& event);
  // The main window's assistant and examples.
  void onAssistant(wxCommandEvent& event);
  void onExamples(wxCommandEvent& event);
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

  // One position report of the engine: a voice plays an event, moved, or
  // waits at its next one; GUI thread, shown window.
  void showScorePosition(int order, int event, bool playing, bool moved, bool waiting);
  void onMotion(wxMouseEvent& event);
  void onLeftDown(wxMouseEvent& event);
  void onRightDown(wxMouseEvent& event);
  void onLeftDoubleClick(wxMouseEvent& event);
  void onMouseWheel(wxMouseEvent& event);
  void onScrollThumbTrack(wxScrollWinEvent& event);
  void onScrollThumbRelease(wxScrollWinEvent& event);

  // What plays the voices and moves them; empty when there is no score.
  wxString commandSummaryText() const;
  void showCommandSummary();
  void onCommandSummary(wxCommandEvent& event);

  // Draws the whole window again (a new layout when `full`); the caller
  // holds scoreMutex.
  void redrawScore(bool full);
  // The same from the window's own size and show events.
  void redrawLocked();
  // Lays out when needed and draws the page, the scrollbar, the play-order
  // bar and the position mark on `surface`; without a surface, the event
  // at `position` (the hit test).
  ScorePlace drawScore(bool full, wxPoint position, wxDC* surface);
  // The rolling page: slot s shows a line whose number modulo the lines
  // per page is s.
  ScorePlace drawPage(bool force, wxPoint position, wxDC* surface);
  ScorePlace drawScoreLine(int line, int& order, int& event, wxPoint position, wxDC* surface);
  // One event: a full drawing with every flag clear, else the update of a
  // position report.
  ScorePlace drawScoreEvent(int order, int event, bool update, bool playing, bool moved, bool mark, wxPoint position,
                            wxDC* surface);
  // The play-order entry and the measure within it, with the measure's
  // description in the status message.
  bool findMeasureAlongOrder(int measure, int& order, int& measureInEntry);
  bool findMeasureAtLine(int line, int& order, int& measureInEntry);
  void drawPositionMark(wxDC& surface, int measure);
  static const char* colourFromName(int index);

  wxMenu* fileMenu;
  wxMenu* editMenu;
  wxMenu* toolsMenu;
  wxMenu* viewMenu;
  wxMenu* helpMenu;
  wxMenu* goToSystemMenu;

  // The settings pages offer up to 12 lines per page.
  static constexpr int kLineSlots = 12;

  bool layoutReady = false;
  std::array<int, kLineSlots> slotLine{};
  std::array<int, kLineSlots> slotBaseline{};
  std::array<int, kLineSlots> slotLineEnd{};
  ScorePlace hoveredEvent{-1, -1};
  ScorePlace lastHoveredEvent{-1, -1};
  int hoveredNote = -1;
  int followedLine = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  wxRect positionMark;

  // The layout.
  int unitsPerLine = 0;
  int linesPerPage = 0;
  int playModeCount = 0;
  wxSize cachedClientSize;
  int songTextHeight = 0, infoTextHeight = 0, chordTextHeight = 0;
  int restWidth = 0, restHeight = 0, digitWidth = 0;
  int stemOffset = 0, stemTop = 0, beamSpacing = 0, beamThickness = 0;
  int leftMargin = 7, topMargin = 2;
  int lineWidth = 0, lineHeight = 0;
  float pixelsPerTick = 0, pixelsPerSemitone = 0;
  int textBand = 0, chordBand = 0, glyphBand = 0, infoBand = 0;
  std::array<int, 4> voiceBand{}, voiceBandOffset{};
  int voiceBandsTotal = 0, lowerBands = 0, allBands = 0, staffHeight = 0, signatureBase = 0, chordInfoBands = 0;
  bool showBeatLines = false, showText = false, showChords = false, showCellNames = false, showVoices = false,
       showPitchNames = false, synthesisGraphical = false, voiceGraphical = false, anyVoiceBand = false;
  std::array<bool, 4> voiceBandOn{};
  bool scoreHasMarkTexts = false, scoreHasOtherWords = false, scoreHasGlyphs = false;

  // Per voice: the cursor last drawn, and the event last drawn as the
  // voice's (-2 none).
  std::array<wxRect, 4> voiceCursorRect{};
  std::array<int, 4> cursorLine{-2, -2, -2, -2}, cursorOrder{-2, -2, -2, -2}, cursorEvent{-2, -2, -2, -2};
  std::array<int, 4> drawnOrder{-2, -2, -2, -2}, drawnEvent{-2, -2, -2, -2};
  // Per voice, within one drawing pass: the stem of the last note with a
  // beam to the right, per beam level (0 none), and a pending tie or slur.
  struct NoteStart {
    int x = 0;
    int y = 0;
    int lineEnd = 0;
  };
  std::array<std::array<int, 4>, 4> beamStemX{};
  std::array<NoteStart, 4> tieStart{};
  std::array<NoteStart, 4> slurStart{};
  // Per voice: the announced next position not shown yet (order -2 none),
  // and the event drawn as the voice's when it was announced.
  std::array<int, 4> waitOrder{-2, -2, -2, -2}, waitEvent{-2, -2, -2, -2};
  std::array<int, 4> waitFromOrder{-2, -2, -2, -2}, waitFromEvent{-2, -2, -2, -2};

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
  // Draws into the page's bitmap and shows it.
  void drawOnPage(const std::function<void(wxDC&)>& draw);
  // The status message, the scrollbar and the position mark follow an event.
  void showPosition(const TavuPartition& score, int order, const ScoreEvent& event);
  bool inPositionStrip(int x) const;
  // The measure along the play order that a height in the strip stands for.
  int stripMeasure(int y) const;
  // Follows the user's colours and sizes; true when anything changed.
  bool refreshDrawingTools();
  // Takes the display settings; true when any changed since the last time.
  bool takeDisplaySettings();
  // False when the window is too small for the bands.
  bool layOut(wxDC& surface);
  void drawPlayOrderBar(wxDC& surface);
  void drawTimeSignature(wxDC& surface, const TempoRecord& metre, int x, int y);
  int voiceOfEvent(const ScoreEvent& event) const;
  // The voice's band in notation; `firstNote` gets the first note's place.
  void drawNotationBand(const TavuPartition& score, int order, int eventIndex, const ScoreEvent& event, int voice,
                        bool update, bool playing, bool full, wxPoint position, wxDC* surface, ScorePlace& result,
                        wxPoint& firstNote);
  void drawNoteDecorations(wxDC& surface, const wxRect& note, const wxString& tuplet, const ScoreEventPiece& piece,
                           int index, int voice, const ScoreEvent& event, bool full, int measureX, int lineEnd);
  bool shownInPitchArea(const TavuPartition& score, const ScoreEvent& event) const;
  void drawCursor(wxDC& surface, int voice, int line, const wxRect& cursor, int order, int eventIndex, bool update,
                  bool playing, bool moved);
  void drawPitchName(wxDC& surface, const TavuPartition& score, const ScoreEvent& event, int pitch, int x, int y);
  void drawEventTexts(wxDC& surface, int baseline, int x, bool noRhythm, const std::string& bracketText,
                      const std::string& braceText, const std::string& otherWords, const std::string& glyphText);
  void measureDescription(int order, int measureInEntry, int measureAlongOrder);

  // The user values the graphical switches last took (-1 none yet): a
  // missing music font keeps a switch on while its value is off.
  int userSynthesisGraphical = -1;
  int userVoiceGraphical = -1;

  wxDECLARE_EVENT_TABLE();
};

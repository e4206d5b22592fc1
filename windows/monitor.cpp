/*
 * Keeps velocities, counts, pedals, programmes and key marks for both directions of MIDI, and
 * paints the cells that change. An entry point updates its side's arrays through a Layer, sets
 * dirty and draws the cells concerned into the canvas's image, which appears at the next paint.
 * drawKeyboardPicture pastes the picture, writes the text and ends with drawAll, because pasting
 * covers the marks drawn before. Blank cells take their pixels back from pictureCopy, so whatever
 * is written on the picture has to go into that copy too.
 */
#include "windows/monitor.h"

#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <mutex>

#include "engine/engine_locks.h"
#include "engine/interpreter/tuning_application.h"
#include "engine/midi/channel_extensions.h"
#include "engine/numeric_helpers.h"
#include "engine/solution.h"
#include "ui/translate.h"
#include "windows/monitor_patterns.h"
#include "windows/performance_canvas.h"

namespace {
// Indices into kPenColours and so into pens; the summary cells also rely on entries 4 to 7 running
// from quiet to busy.
constexpr int kBlack = 0, kRed = 7;
constexpr const char* kPenColours[] = {"BLACK",        "WHITE", "GREY",   "LIGHT GREY",
                                       "SPRING GREEN", "GREEN", "YELLOW", "RED"};

// Guards the array indices of the entry points. showProgram uses it as well, since a programme
// number has the same range of 0 to 127 as a pitch.
bool validKey(int pitch, int channel) { return pitch >= 0 && pitch <= 127 && channel >= 0 && channel <= 15; }

// Stops at zero, so a note-off that had no note-on cannot make a later count start below zero.
void decrement(int& count) { count = std::max(count - 1, 0); }

// Replaces the image by a copy with the text on it: wxImage has no text drawing of its own, so the
// pixels go through a bitmap and back.
void drawTextLines(wxImage& image, const wxString& text, int x, int y) {
  wxBitmap bitmap(image);
  {
    // The inner scope ends the DC before the bitmap is converted; a bitmap still selected into a
    // DC should not be read.
    wxMemoryDC dc(bitmap);
    dc.SetTextForeground(*wxRED);
    dc.SetFont(*wxNORMAL_FONT);
    dc.SetBackgroundMode(wxTRANSPARENT);
    // Empty lines are returned as tokens, so a blank line in the text still moves the next one
    // down by 14 pixels.
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    for (int line = 0; lines.HasMoreTokens(); ++line) dc.DrawText(lines.GetNextToken(), x, y + 14 * line);
  }
  image = bitmap.ConvertToImage();
}
}  // namespace

// One direction's arrays under common names. The members are references, so a Layer returned by
// value still writes into the window's own arrays, and it must not outlive the window.
struct tavuClavier::Layer {
  Grid<int>& velocity;
  Grid<int>& markSign;
  Grid<int>& markColour;
  std::array<int, 128>& pitchCount;
  std::array<int, 16>& channelCount;
  std::array<int, 16>& pedalValue;
  std::array<int, 16>& pedalController;
  std::array<int, 16>& program;
  std::array<int, 16>& previousProgram;
};

// clang-format off
wxBEGIN_EVENT_TABLE(tavuClavier, tavuRaccourci)
  EVT_LEFT_DOWN(tavuClavier::onLeftDown)
  EVT_LEFT_UP(tavuClavier::onLeftUp)
  EVT_RIGHT_DOWN(tavuClavier::onRightDown)
  EVT_MOTION(tavuClavier::onMotion)
  EVT_LEAVE_WINDOW(tavuClavier::onLeaveWindow)
wxEND_EVENT_TABLE()
    // clang-format on

    tavuClavier::tavuClavier(wxWindow* parent)
    : tavuRaccourci(parent) {
  // No resize border and no maximize box: the cell positions are fixed pixels for a client area of
  // 905 by 325.
  SetWindowStyle(wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN);
  // Negative widths share what the fixed fields leave, so the first two fields get equal halves of
  // the remainder.
  const int widths[] = {-1, -1, 60, 150, 30, 30};
  statusBar->SetStatusWidths(6, widths);
  SetBackgroundColour(*wxBLACK);
  SetTitle(wxString::Format("%s / %s", tr("Sorvalinte"), tr("Moniteur")));
  for (int i = 0; i < 8; ++i) pens[i] = wxTheColourDatabase->Find(kPenColours[i]);
  createCanvas(wxSize(clientWidth, clientHeight), *wxBLACK);
  SetClientSize(clientWidth, clientHeight);
  canvas()->resetBacking(*wxBLACK);
  // Has to precede the first drawing: the mark arrays start at zero, which is a real sign and
  // colour, and drawAll would draw a mark on each key it visits until they are set to -1.
  resetActivity(true);
  drawKeyboardPicture(true, true);
}

// Cells are 7 pixels apart both ways. Key 60 on channel 2 is at x 428, and at y 15 in the out grid
// or 227 in the in grid.
wxPoint tavuClavier::keyCell(Side side, int pitch, int channel) {
  return {8 + 7 * pitch, (side == Side::out ? 1 : 213) + 7 * channel};
}
wxPoint tavuClavier::channelCell(Side side, int channel) { return {1, (side == Side::out ? 1 : 213) + 7 * channel}; }
// This is the column of key 0; key 1 follows at x 15.
wxPoint tavuClavier::pedalCell(Side side, int channel) { return {8, (side == Side::out ? 1 : 213) + 7 * channel}; }
// The out row lies directly under its grid, which ends at 1 + 7 * 16 = 113; the in row ends at
// 213, where its grid begins.
wxPoint tavuClavier::pitchSummaryCell(Side side, int pitch) { return {8 + 7 * pitch, side == Side::out ? 113 : 206}; }

tavuClavier::Layer tavuClavier::layer(Side side) {
  if (side == Side::in)
    return {inVelocity,   inMarkSign,        inMarkColour, inPitchCount,     inChannelCount,
            inPedalValue, inPedalController, inProgram,    inPreviousProgram};
  return {outVelocity,   outMarkSign,        outMarkColour, outPitchCount,     outChannelCount,
          outPedalValue, outPedalController, outProgram,    outPreviousProgram};
}

// A note-on with velocity 0 is a note-off by MIDI convention, so it is passed on before anything
// is counted. The channel and pitch counts feed the summary cells, the velocity feeds the key
// cell.
void tavuClavier::showInNoteOn(int pitch, int channel, int velocity) {
  if (velocity == 0) return showInNoteOff(pitch, channel);
  if (!validKey(pitch, channel)) return;
  ++inChannelCount[channel];
  ++inPitchCount[pitch];
  ++inNoteCount[channel][pitch];
  inVelocity[channel][pitch] = velocity;
  dirty = true;
  drawNoteCells(Side::in, pitch, channel);
}

void tavuClavier::showInNoteOff(int pitch, int channel) {
  if (!validKey(pitch, channel)) return;
  decrement(inChannelCount[channel]);
  decrement(inPitchCount[pitch]);
  decrement(inNoteCount[channel][pitch]);
  inVelocity[channel][pitch] = 0;
  dirty = true;
  drawNoteCells(Side::in, pitch, channel);
}

// Works as for the input, except that outNoteOn is a flag of 0 or 1 where inNoteCount counts
// repeated note-ons.
void tavuClavier::showOutNoteOn(int pitch, int channel, int velocity) {
  if (velocity == 0) return showOutNoteOff(pitch, channel);
  if (!validKey(pitch, channel)) return;
  ++outChannelCount[channel];
  ++outPitchCount[pitch];
  outVelocity[channel][pitch] = velocity;
  outNoteOn[channel][pitch] = 1;
  dirty = true;
  drawNoteCells(Side::out, pitch, channel);
}

void tavuClavier::showOutNoteOff(int pitch, int channel) {
  if (!validKey(pitch, channel)) return;
  decrement(outChannelCount[channel]);
  decrement(outPitchCount[pitch]);
  outVelocity[channel][pitch] = 0;
  outNoteOn[channel][pitch] = 0;
  dirty = true;
  drawNoteCells(Side::out, pitch, channel);
}

// The programme being replaced is kept, because drawProgrammeMarks needs its column to wipe the
// old mark. After a reset it is -1 and nothing is wiped.
void tavuClavier::showProgram(Side side, int programme, int channel) {
  if (!validKey(programme, channel)) return;
  Layer shown = layer(side);
  shown.previousProgram[channel] = shown.program[channel];
  shown.program[channel] = programme;
  dirty = true;
  drawProgrammeMarks(side, channel);
}
void tavuClavier::showInProgram(int programme, int channel) { showProgram(Side::in, programme, channel); }
void tavuClavier::showOutProgram(int programme, int channel) { showProgram(Side::out, programme, channel); }

// The channel alone is checked, as it is the only index here; the value is limited later, when
// velocityColour clamps its components.
void tavuClavier::showPedal(Side side, int controller, int channel, int value) {
  if (channel < 0 || channel > 15) return;
  Layer shown = layer(side);
  shown.pedalController[channel] = controller;
  shown.pedalValue[channel] = value;
  dirty = true;
  drawPedalCell(side, channel);
}
void tavuClavier::showInPedal(int controller, int channel, int value) {
  showPedal(Side::in, controller, channel, value);
}
void tavuClavier::showOutPedal(int controller, int channel, int value) {
  showPedal(Side::out, controller, channel, value);
}

// The high four bits of data2 give the sign, the low four the colour plus one: 0x25 is sign 2 in
// pens[4]. Zero or less removes the mark, and low bits of 0 give colour -1, which draws no mark
// either.
void tavuClavier::setKeyMark(Side side, int pitch, int channel, int data2) {
  if (!validKey(pitch, channel)) return;
  Layer shown = layer(side);
  shown.markSign[channel][pitch] = data2 >= 1 ? (data2 >> 4) & 15 : -1;
  shown.markColour[channel][pitch] = data2 >= 1 ? (data2 & 15) - 1 : -1;
  dirty = true;
  drawKeyCell(side, pitch, channel);
}
void tavuClavier::setKeyMarkIn(int pitch, int channel, int data2) { setKeyMark(Side::in, pitch, channel, data2); }
void tavuClavier::setKeyMarkOut(int pitch, int channel, int data2) { setKeyMark(Side::out, pitch, channel, data2); }

// When full is true the picture goes back to the default one and is drawn again; when false it is
// redrawn only if its path, text or text position changed.
void tavuClavier::redrawKeyboard(bool full) {
  dirty = true;
  drawKeyboardPicture(full, full);
}

// Clears the activity but keeps the key marks, then redraws over the current picture without
// returning to the default one. dirty stays true until the next entry point or click has been
// followed by this call.
void tavuClavier::redrawIfDirty() {
  if (!dirty) return;
  resetActivity(false);
  drawKeyboardPicture(true, false);
  dirty = false;
}

// Programmes are reset to -1 because 0 is a valid programme. The marks survive unless full is set,
// since they are settings of the keyboard rather than traffic.
void tavuClavier::resetActivity(bool full) {
  for (Side side : {Side::in, Side::out}) {
    Layer cleared = layer(side);
    for (auto& row : cleared.velocity) row.fill(0);
    cleared.pitchCount.fill(0);
    cleared.channelCount.fill(0);
    cleared.pedalValue.fill(0);
    cleared.pedalController.fill(0);
    cleared.program.fill(-1);
    cleared.previousProgram.fill(-1);
    if (full) {
      for (auto& row : cleared.markSign) row.fill(-1);
      for (auto& row : cleared.markColour) row.fill(-1);
    }
  }
  for (auto& row : inNoteCount) row.fill(0);
  for (auto& row : outNoteOn) row.fill(0);
  // Each channel begins as a range of its own, and the shown ranges get -1, which matches no such
  // range, so that the next drawChannelRanges sees a change.
  for (int channel = 0; channel < 16; ++channel) {
    rangeFirst[channel] = channel;
    rangeLimit[channel] = channel + 1;
  }
  shownRangeFirst.fill(-1);
  shownRangeLimit.fill(-1);
}

// With reset the default picture is chosen first, and the comparison below then works on that
// choice. A failed load leaves shownPicturePath as it was, so a later call tries the new path
// again.
void tavuClavier::drawKeyboardPicture(bool full, bool reset) {
  if (reset) resetKeyboardPicture(userDataFolder() + "/clavier.jpg");
  const KeyboardPicture picture = keyboardPicture();
  if (!full && picture.path == shownPicturePath && picture.text == shownPictureText && picture.x == shownTextColumn &&
      picture.y == shownTextRow)
    return;
  wxImage& image = canvas()->image();
  if (!picture.path.empty()) {
    const wxString path = wxString::FromUTF8(picture.path);
    if (!wxFileExists(path)) {
      wxLogMessage("%s %s", tr("Erreur ouverture de l'image du clavier : "), path);
    } else {
      // Cleared before the attempt: if the file cannot be decoded, blank cells restore nothing
      // instead of pixels of the former picture. A missing file does not come this far and leaves
      // the former picture in use.
      pictureLoaded = false;
      wxImage loaded;
      {
        wxLogNull quiet;  // ours says which picture
        loaded.LoadFile(path, wxBITMAP_TYPE_JPEG);
      }
      if (!loaded.IsOk()) {
        wxLogMessage("%s %s", tr("Erreur chargement de l'image du clavier : "), path);
      } else {
        image.Paste(loaded, 0, 0);
        pictureCopy = loaded;
        shownPicturePath = picture.path;
        pictureLoaded = true;
      }
    }
  }
  if (!picture.text.empty()) {
    const wxString text = wxString::FromUTF8(picture.text);
    // The text position counts cells, shifted right by two columns: x 0 and y 17 give pixel 14,
    // 119. The copy gets the same text, otherwise a cell going blank would rub a hole in it.
    drawTextLines(image, text, (picture.x + 2) * 7, picture.y * 7);
    if (pictureLoaded) drawTextLines(pictureCopy, text, (picture.x + 2) * 7, picture.y * 7);
  }
  shownPictureText = picture.text;
  shownTextColumn = picture.x;
  shownTextRow = picture.y;
  canvas()->showArea(wxRect(image.GetSize()));
  drawAll();
}

// Puts back what the paste covered. The ranges are forced, because they may be unchanged while
// their pixels are gone.
void tavuClavier::drawAll() {
  drawChannelRanges(true);
  for (int channel = 0; channel < 16; ++channel)
    for (int pitch = 1; pitch < 128; ++pitch)
      for (Side side : {Side::in, Side::out})
        if (layer(side).markSign[channel][pitch] != -1 && layer(side).markColour[channel][pitch] != -1)
          drawKeyCell(side, pitch, channel);
}

// Joins the out grid's channel cells, at the left edge, for channels that form one range. The
// limit is exclusive: base 2 and limit 5 cover channels 2, 3 and 4.
void tavuClavier::drawChannelRanges(bool forced) {
  const std::array<ChannelRange, 16> ranges = getChannelExtensionRanges();
  bool changed = forced;
  for (int channel = 0; channel < 16; ++channel) {
    rangeFirst[channel] = ranges[channel].base;
    rangeLimit[channel] = ranges[channel].limit;
    changed |= rangeFirst[channel] != shownRangeFirst[channel] || rangeLimit[channel] != shownRangeLimit[channel];
  }
  if (!changed) return;
  // Noted even when no picture is loaded; once one is, drawAll forces the drawing.
  shownRangeFirst = rangeFirst;
  shownRangeLimit = rangeLimit;
  if (!pictureLoaded) return;
  wxImage& image = canvas()->image();
  // A tuning's picture may be smaller than the window: where it does not
  // reach, the gap stays as it is.
  const int right = std::min(7, pictureCopy.GetWidth() - 1);
  for (int channel = 0; channel < 16; ++channel) {
    for (int row = rangeFirst[channel]; row < rangeLimit[channel] && row < 16; ++row) {
      // Inside a range the gap takes the colour under the cells, so the
      // range reads as one block.
      const int y = 7 * (row + 1);
      // For the range 2 to 5, the gaps at y 21 and 28 copy the row below them, while the last one
      // at y 35 copies its own picture row and so still separates the range from channel 5.
      const int source = row + 1 < rangeLimit[channel] ? y + 1 : y;
      if (source >= pictureCopy.GetHeight()) continue;
      for (int x = 1; x <= right; ++x)
        image.SetRGB(x, y, pictureCopy.GetRed(x, source), pictureCopy.GetGreen(x, source),
                     pictureCopy.GetBlue(x, source));
      canvas()->showArea(wxRect(1, y, 7, 1));
    }
  }
}

// Drawing and invalidating go together here; pixels set in the image without showArea would not
// appear until something else repaints them.
void tavuClavier::drawPattern(wxPoint cell, const CellPattern& pattern, const wxColour& colour) {
  drawCellPattern(canvas()->image(), pictureLoaded ? &pictureCopy : nullptr, cell.x, cell.y, pattern, colour);
  canvas()->showArea(wxRect(cell, wxSize(7, 7)));
}

// The colour rises with the number of notes: 1 to 3 give pens[4], 4 to 7 pens[5], 8 to 11 pens[6],
// and 12 or more pens[7].
void tavuClavier::drawSummary(wxPoint cell, int value) {
  if (value > 0)
    drawPattern(cell, kFilledBody, pens[clampInt(value * 4 / 16 + 4, 4, 7)]);
  else
    drawPattern(cell, kBlankBody, pens[kBlack]);
}

void tavuClavier::drawNoteCells(Side side, int pitch, int channel) {
  drawSummary(channelCell(side, channel), layer(side).channelCount[channel]);
  drawSummary(pitchSummaryCell(side, pitch), layer(side).pitchCount[pitch]);
  drawKeyCell(side, pitch, channel);
}

// The body comes first and the mark on top, so a mark survives both the start and the end of a
// note. The pen passed with kBlankBody has no effect, as that pattern paints no pixel.
void tavuClavier::drawKeyCell(Side side, int pitch, int channel) {
  const Layer shown = layer(side);
  const int velocity = shown.velocity[channel][pitch];
  const wxPoint cell = keyCell(side, pitch, channel);
  if (velocity > 0)
    drawPattern(cell, kFilledBody, velocityColour(velocity, 127));
  else
    drawPattern(cell, kBlankBody, pens[kBlack]);
  const int sign = shown.markSign[channel][pitch];
  const int colour = shown.markColour[channel][pitch];
  // Signs 8 to 15 can be stored but have no pattern, hence the bound before indexing; colours
  // above 7 are shown as pens[7].
  if (sign >= 0 && sign < 8 && colour != -1) drawPattern(cell, kMarkSigns[sign], pens[clampInt(colour, 0, 7)]);
}

void tavuClavier::drawPedalCell(Side side, int channel) {
  const int value = layer(side).pedalValue[channel];
  if (value > 0)
    drawPattern(pedalCell(side, channel), kFilledBody, velocityColour(value, 127));
  else
    drawPattern(pedalCell(side, channel), kBlankBody, pens[kBlack]);
}

// Erase, then draw: when the same programme is sent twice, the mark is wiped and comes back. The
// mark sits one column right of the key with the programme's number, and point undoes that shift.
void tavuClavier::drawProgrammeMarks(Side side, int channel) {
  const Layer shown = layer(side);
  if (shown.previousProgram[channel] != -1)
    drawPattern(keyCell(side, shown.previousProgram[channel] + 1, channel), kProgrammeErase, pens[kBlack]);
  if (shown.program[channel] != -1)
    drawPattern(keyCell(side, shown.program[channel] + 1, channel), kProgrammeMark, pens[kRed]);
}

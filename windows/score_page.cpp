// The score window's layout and rolling page: the bands of a line from the
// window's size, the user's display settings and the music font; which
// lines the page shows; the scrollbar, the play-order bar, the position
// mark and the measure lookups.

#include <wx/dcmemory.h>
#include <wx/fontenum.h>
#include <wx/msgdlg.h>

#include "engine/numeric_helpers.h"
#include "engine/score/score_position.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "ui/label_format.h"
#include "ui/translate.h"
#include "windows/performance_canvas.h"
#include "windows/score_view.h"
#include "windows/score_window.h"
#include "windows/score_window_ids.h"

namespace {
// One value covers both a search that found nothing and an early exit, so callers test against it
// instead of a separate success flag.
const ScorePlace kNowhere{-1, -1};

wxColour toColour(const Colour& colour) { return wxColour(colour.red, colour.green, colour.blue); }

// Serves pens and brushes alike. The colour is compared before it is set, so the result is true
// only on a real change and callers can add the results up to decide on a new layout.
template <typename Tool>
bool follow(Tool& tool, const Colour& colour) {
  if (tool.GetColour() == toColour(colour)) return false;
  tool.SetColour(toColour(colour));
  return true;
}

bool follow(wxColour& colour, const Colour& wanted) {
  if (colour == toColour(wanted)) return false;
  colour = toColour(wanted);
  return true;
}

// A size of zero or less is ignored: the font keeps its current size and no change is reported.
bool follow(wxFont& font, int points) {
  if (points <= 0 || font.GetPointSize() == points) return false;
  font.SetPointSize(points);
  return true;
}

template <typename T, typename U>
bool take(T& kept, U value) {
  if (kept == static_cast<T>(value)) return false;
  kept = static_cast<T>(value);
  return true;
}

void clear(wxDC& surface, const wxColour& background) {
  surface.SetBackground(wxBrush(background));
  surface.Clear();
}
}  // namespace

// Draws into the canvas's bitmap, with position (-1, -1) telling drawScore to paint rather than
// look up a place. The bitmap is deselected before the refresh because it must not stay selected
// in this memory DC while a paint uses it. Refresh(false) skips erasing the background.
void tavuScore::redrawScore(bool full) {
  wxMemoryDC surface(canvas()->bitmap());
  drawScore(full, wxPoint(-1, -1), &surface);
  surface.SelectObject(wxNullBitmap);
  canvas()->Refresh(false);
}

// Brings pens, brushes, text colours and fonts in line with the user's settings and tells whether
// one of them differed. The results are joined with |=, which does not short-circuit, so each tool
// is updated even after an earlier one has changed.
bool tavuScore::refreshDrawingTools() {
  const TavuUtilisateur& user = *currentSolution->user;
  bool changed = false;
  changed |= follow(backgroundBrush, user.colourbackground);
  changed |= follow(backgroundPen, user.colourbackground);
  changed |= follow(barPen, user.colourbar);
  changed |= follow(systemBarPen, user.coloursystembar);
  changed |= follow(beatPen, user.colourbeat);
  changed |= follow(linePen, user.colourline);
  changed |= follow(inactiveBrush, user.colourinactive);
  changed |= follow(activeBrush, user.colouractive);
  changed |= follow(highlightBrush, user.colourhightlight);
  changed |= follow(tonePen, user.colourtone);
  changed |= follow(tonePen2, user.colourtone);
  changed |= follow(transparentPen, user.colourbackground);
  changed |= follow(textColour, user.colourtext);
  changed |= follow(systemBarColour, user.coloursystembar);
  for (int voice = 0; voice < 4; ++voice) changed |= follow(voiceBrushes[voice], user.colourvoice[voice]);
  changed |= follow(musicFont, user.fontsizenote);
  changed |= follow(musicFont2, user.fontsizenote);
  changed |= follow(italicFont, user.fontsizesong);
  changed |= follow(textFont, user.fontsizesong);
  changed |= follow(infoFont, user.fontsizeinfo);
  const wxColour background = toColour(user.colourbackground);
  if (canvas()->GetBackgroundColour() != background) {
    canvas()->SetBackgroundColour(background);
    SetBackgroundColour(background);
  }
  return changed;
}

// Copies the settings and score facts that the layout depends on into members. True means that at
// least one differs from the last painting, which makes drawScore lay the page out again.
bool tavuScore::takeDisplaySettings() {
  const TavuUtilisateur& user = *currentSolution->user;
  const TavuPartition& score = *currentSolution->score;
  bool changed = false;
  changed |= take(unitsPerLine, user.maxUnitsPerLine);
  // The lower bound of 1 also protects the division by linesPerPage in layOut and the modulo in
  // drawPage from zero.
  changed |= take(linesPerPage, clampInt(user.lineperpage, 1, kLineSlots));
  changed |= take(showBeatLines, user.displayBeatMarks != 0);
  changed |= take(showText, user.displaytext != 0);
  changed |= take(showPitchNames, user.displaypitch != 0);
  changed |= take(showChords, user.displaychord != 0);
  changed |= take(showCellNames, user.displaychordname != 0);
  changed |= take(showVoices, user.displayvoice != 0);
  changed |= take(scoreHasMarkTexts, score.markPresent[0] != 0);
  changed |= take(scoreHasOtherWords, score.markPresent[1] != 0);
  changed |= take(scoreHasGlyphs, score.markPresent[2] != 0);
  // Notation needs the music font: without it the window says so once per
  // change and draws graphically. The box waits for the drawing to end.
  auto graphical = [&](int& kept, bool& shown, bool wanted) {
    // kept holds what the user asked for and shown what is really drawn. The comparison uses the
    // wish: with the font missing the two differ, and comparing shown would repeat the message at
    // each painting.
    if (kept == static_cast<int>(wanted)) return;
    kept = wanted;
    changed = true;
    shown = wanted;
    if (!wanted && !wxFontEnumerator::IsValidFacename("sorvalinte")) {
      shown = true;
      CallAfter([] { wxMessageBox(tr("Police de caracteres solfegique non chargee"), "Message", wxOK | wxCENTRE); });
    }
  };
  graphical(userSynthesisGraphical, synthesisGraphical, user.synthesisgraphical != 0);
  graphical(userVoiceGraphical, voiceGraphical, user.voicegraphical != 0);
  bool anyBand = false;
  for (int voice = 0; voice < 4; ++voice) {
    // A voice gets a band only if the score has it active and the user displays the synthesis.
    // Turning that setting off therefore removes the four bands at once.
    changed |= take(voiceBandOn[voice], score.voiceActive[voice] && user.displaysynthesis);
    anyBand |= voiceBandOn[voice];
  }
  changed |= take(anyVoiceBand, anyBand);
  int playing = 0;
  for (int mode : score.playmode) playing += mode != 0;
  changed |= take(playModeCount, playing);
  return changed;
}

// Clears the page, measures the fonts, then shares the height of a line among its bands, the staff
// taking what is left. Returns false when a line has no scale or the bands do not fit; drawScore
// then stops before drawing any line. layoutReady is set last, once the values that the drawing
// reads are complete.
bool tavuScore::layOut(wxDC& surface) {
  const TavuUtilisateur& user = *currentSolution->user;
  const TavuPartition& score = *currentSolution->score;
  clear(surface, backgroundBrush.GetColour());
  // Lines count from 0, so -1 matches none and marks each slot as holding no line.
  slotLine.fill(-1);
  // The cleared page has no cursor left to paint over: one of the old
  // layout would leave a block where the bands used to be.
  cursorLine.fill(-2);
  const wxSize client = canvas()->GetClientSize();
  clientWidth = client.x;
  clientHeight = client.y;
  // drawScore compares this size with the current one to notice that the window was resized.
  cachedClientSize = client;
  wxCoord width, height;
  surface.GetTextExtent("Ig1", &width, &songTextHeight, nullptr, nullptr, &italicFont);
  surface.GetTextExtent("Ig1", &width, &infoTextHeight, nullptr, nullptr, &infoFont);
  surface.GetTextExtent("Ig1", &width, &chordTextHeight, nullptr, nullptr, &textFont);
  // The extents of this glyph are the base for the stem and beam sizes below, so notation scales
  // with the font size the user chose.
  surface.GetTextExtent("Y", &restWidth, &restHeight, nullptr, nullptr, &musicFont);
  surface.GetTextExtent("9", &digitWidth, &height, nullptr, nullptr, &musicFont);
  stemOffset = static_cast<int>(kFontRatios[0] * restWidth);
  stemTop = static_cast<int>(kFontRatios[1] * restHeight);
  beamSpacing = static_cast<int>(kFontRatios[2] * restHeight);
  beamThickness = static_cast<int>(kFontRatios[3] * restHeight);
  // Integer share of the height less 2 pixels: a client height of 800 with 4 lines per page gives
  // 800 / 4 - 2 = 198.
  lineHeight = clientHeight / linesPerPage - 2;
  // The 20 pixels kept free on the right hold, counted from lineWidth, the line strip at 7 to 11,
  // the position mark at 12 to 14 and the play-order bar at 15 to 19. Changing this margin means
  // changing those offsets too.
  lineWidth = clientWidth - 20;
  // A line of no units has no scale.
  if (unitsPerLine <= 0) return false;
  pixelsPerTick = static_cast<float>(lineWidth / (unitsPerLine * 960.0));
  // The band exists only if the user shows texts and the score has some, so no height is lost
  // otherwise. The product comes before the division: a text height of 15 gives 180 / 10 = 18,
  // while 12 / 10 first would give 15.
  textBand = showText && scoreHasOtherWords ? songTextHeight * 12 / 10 : 0;
  glyphBand = scoreHasGlyphs ? restHeight / 4 : (!user.synthesisgraphical ? restHeight / 8 : 0);
  chordBand = (showChords || showCellNames) && scoreHasMarkTexts ? chordTextHeight * 12 / 10 : 0;
  infoBand = infoTextHeight * 12 / 10;
  voiceBandsTotal = 0;
  for (int voice = 0; voice < 4; ++voice) {
    // The graphical band has a fixed height in pixels, while the notation band follows the music
    // font.
    voiceBand[voice] = voiceBandOn[voice] ? (user.synthesisgraphical ? 48 : restHeight / 2) : 0;
    voiceBandsTotal += voiceBand[voice];
  }
  lowerBands = glyphBand + chordBand + infoBand + voiceBandsTotal;
  allBands = lowerBands + textBand;
  // Equality is refused too, since it would leave no pixel for the staff. The message takes the
  // place of the page that was just cleared.
  if (allBands >= lineHeight) {
    surface.SetFont(italicFont);
    surface.SetTextForeground(textColour);
    surface.DrawText(tr("Fenetre trop petite pour afficher la partition"), 0, 20);
    return false;
  }
  // The bands subtracted here add up to allBands, so the check above guarantees a positive height
  // whenever the voices are shown.
  staffHeight = showVoices ? lineHeight - textBand - chordBand - glyphBand - infoBand - voiceBandsTotal : 0;
  // The floor of 12 keeps a score of few pitches from being stretched and rules out a division by
  // zero. Pitches 60 to 64 span 4, so 12 is used, and a staff of 120 pixels gives 10 pixels per
  // semitone.
  const int range = std::max(score.pitchHigh1 - score.pitchLow1, 12);
  pixelsPerSemitone = static_cast<float>(staffHeight) / range;
  signatureBase = infoBand + chordBand + glyphBand + (user.displaysynthesis && user.synthesisgraphical ? 10 : 0);
  // Lower voice numbers get the larger offsets. With voices 0 and 1 active, bands of 48 and a
  // signatureBase of 40, voice 0 gets 1 * 48 + 40 = 88 and voice 1 gets 40.
  for (int voice = 0; voice < 4; ++voice)
    if (voiceBandOn[voice])
      voiceBandOffset[voice] = (score.activeVoiceCount - voice - 1) * voiceBand[voice] + signatureBase;
  chordInfoBands = chordBand + infoBand;
  layoutReady = true;
  return true;
}

// Works in two ways. With position (-1, -1) and a surface it paints: settings are followed, the
// layout is renewed if needed, then the page, scrollbar, play-order bar and position mark are
// drawn. With another position it leaves settings and layout alone and returns the place that
// drawPage finds there, using the bands of the last layout.
ScorePlace tavuScore::drawScore(bool full, wxPoint position, wxDC* surface) {
  TavuSolution* solution = currentSolution;
  if (!solution || !solution->engineReady) return kNowhere;
  const bool painting = position == wxPoint(-1, -1) && surface;
  const TavuPartition* score = solution->score.get();
  const ScoreLayout* layout = score ? score->order.layout.get() : nullptr;
  // A score without enough systems or without an active voice has no page. A painting call still
  // blanks the surface, so that the previous score does not stay visible.
  if (!solution->user || !score || !layout || score->systems.count() < 2 || score->activeVoiceCount == 0) {
    if (painting) clear(*surface, backgroundBrush.GetColour());
    return kNowhere;
  }
  if (painting) {
    // Two separate statements, so that the display settings are taken even when a tool has already
    // changed.
    bool changed = refreshDrawingTools();
    changed |= takeDisplaySettings();
    if (changed || full || canvas()->GetClientSize() != cachedClientSize) {
      if (!layOut(*surface)) return kNowhere;
    }
  }
  // A lookup can come before the first painting, when the bands have no values yet.
  if (!layoutReady) return kNowhere;
  hoveredNote = -1;
  // Voice 0 leads the page: its current event gives the measure for the scrollbar and the position
  // mark, so without that event nothing is drawn.
  const ScoreEvent* voiceZero = getScoreEventShort(score->voiceOrder[0], score->voiceEvent[0]);
  if (!voiceZero) return kNowhere;
  const ScorePlace result = drawPage(true, position, surface);
  if (painting) {
    const int order = score->voiceOrder[0];
    // The scrollbar counts in lines: its position is the line of voice 0's measure, its thumb one
    // page, its range the whole score.
    canvas()->SetScrollbar(wxVERTICAL, layout->nrLigne[order][voiceZero->nrMesure], linesPerPage, layout->lineCount,
                           true);
    drawPlayOrderBar(*surface);
    drawPositionMark(*surface, layout->nrPremiereMesureOrdre[order] + voiceZero->nrMesure);
  }
  return result;
}

ScorePlace tavuScore::drawPage(bool force, wxPoint position, wxDC* surface) {
  const TavuPartition& score = *currentSolution->score;
  const int lines = score.order.layout->lineCount;
  const int followed = followedLine;
  if (followed < 0 || followed >= lines) return kNowhere;
  int first = std::max(followed - 1, 0);
  const int end = first + linesPerPage;
  if (end >= lines) first = std::max(first + (lines - end) - 1, 0);
  int order = score.voiceOrder[0];
  int event = score.voiceEvent[0];
  const bool painting = position == wxPoint(-1, -1) && surface;
  ScorePlace result = kNowhere;
  for (int line = first; line < end; ++line) {
    const int slot = line % linesPerPage;
    slotBaseline[slot] = (slot + 1) * lineHeight + topMargin;
    if (slotLine[slot] != line || position != wxPoint(-1, -1) || force) {
      const ScorePlace found = drawScoreLine(line, order, event, position, surface);
      if (found != kNowhere) result = found;
    }
    if (!painting) continue;
    // The newest line of the page is marked beside it.
    const wxRect strip(lineWidth + 7, slotBaseline[slot] - lineHeight, 5, lineHeight);
    if (line == end - 1) {
      surface->GradientFillLinear(strip, *wxBLACK, *wxWHITE, wxRIGHT);
    } else {
      // Slots are reused, so a strip that carried the gradient for an earlier line has to be
      // painted over.
      surface->SetPen(backgroundPen);
      surface->SetBrush(backgroundBrush);
      surface->DrawRectangle(strip);
    }
  }
  return result;
}

// Indexes repeat every 15: 0 to 13 pick from the table and 14 gives WHITE, then 15 is GREEN again.
// A negative index leaves a negative remainder and also gives WHITE, so the table is never read
// out of range.
const char* tavuScore::colourFromName(int index) {
  static constexpr const char* kColours[] = {"GREEN",  "RED",  "YELLOW",   "BLUE",       "PINK",   "BROWN", "ORANGE",
                                             "VIOLET", "GOLD", "SKY BLUE", "PALE GREEN", "PURPLE", "CYAN",  "MAGENTA"};
  const int entry = index % 15;
  return entry >= 0 && entry < 14 ? kColours[entry] : "WHITE";
}

// Also rebuilds the "go to system" submenu, so menu and bar show the same play order. Old items
// are destroyed rather than removed, because a removed item would be left to the caller to free.
// The menu is filled before the check for measures, so it is renewed even when no bar can be
// drawn.
void tavuScore::drawPlayOrderBar(wxDC& surface) {
  const TavuPartition& score = *currentSolution->score;
  const ScoreLayout& layout = *score.order.layout;
  while (goToSystemMenu->GetMenuItemCount() > 0) goToSystemMenu->Destroy(goToSystemMenu->FindItemByPosition(0));
  for (int entry = 0; entry < score.order.count; ++entry) {
    const SystemRecord* system = systemOfEntry(score, entry);
    if (!system) continue;
    // A menu item cannot go without a label: a system without a name is
    // called as its tree item is.
    const wxString name = formatNameOrDefault(system->name, "systeme");
    const int occurrence = layout.repeatIndex[entry];
    // The id carries the play-order entry, not the system number, so repeats of a system stay
    // distinct. Skipped entries leave gaps in the ids. An occurrence of 1 is the second one and is
    // labelled "#2".
    goToSystemMenu->Append(ID_SCORE_FIRST_SYSTEM + entry,
                           occurrence > 0 ? wxString::Format("%s #%d", name, occurrence + 1) : name);
  }
  const int total = layout.totalMeasures;
  if (total <= 0) return;
  surface.SetPen(*wxBLACK_PEN);
  const int x = lineWidth + 7 + 8;
  for (int entry = 0; entry < score.order.count; ++entry) {
    const SystemRecord* system = systemOfEntry(score, entry);
    if (!system) continue;
    // The product comes first to keep precision: an entry starting at measure 30 of 120 in a
    // height of 600 begins at 30 * 600 / 120 = 150.
    const int y = layout.nrPremiereMesureOrdre[entry] * clientHeight / total;
    // One measure is added so that rounding leaves no gap before the next block. At 600 pixels for
    // 120 measures, a system of 10 gets 11 * 600 / 120 = 55 pixels instead of 50.
    const int height = (system->nbMesure + 1) * clientHeight / total;
    // The colour comes from the system number, so a system repeated in the order shows the same
    // colour each time.
    surface.SetBrush(wxBrush(wxTheColourDatabase->Find(colourFromName(score.order.system[entry]))));
    surface.DrawRectangle(x, y, 5, height);
    surface.DrawLine(x, y - 1, x + 5, y - 1);
  }
  surface.SetPen(wxNullPen);
  surface.SetBrush(wxNullBrush);
}

// The mark moves on a bitmap that keeps its content, so the previous rectangle is remembered in
// positionMark and painted over first. A height of 0 means that none has been drawn yet.
void tavuScore::drawPositionMark(wxDC& surface, int measure) {
  const int total = currentSolution->score->order.layout->totalMeasures;
  if (total <= 0) return;
  surface.SetPen(transparentPen);
  if (positionMark.height > 0) {
    surface.SetBrush(backgroundBrush);
    surface.DrawRectangle(positionMark);
  }
  // Uses the same scale as the play-order bar, so the mark stands beside the block being played.
  positionMark = wxRect(lineWidth + 7 + 5, clientHeight * measure / total, 3, 3);
  surface.SetBrush(highlightBrush);
  surface.DrawRectangle(positionMark);
  surface.SetPen(wxNullPen);
  surface.SetBrush(wxNullBrush);
}

// Writes the status line. The order must be a valid entry, because the system is dereferenced
// without a check; both lookups below test it first. Measures are shown from 1: with an entry
// starting at 8, a system offset of 4 and measureInEntry 2, the brackets read [11/7].
void tavuScore::measureDescription(int order, int measureInEntry, int shownMeasure) {
  const TavuPartition& score = *currentSolution->score;
  const ScoreLayout& layout = *score.order.layout;
  const SystemRecord& system = *systemOfEntry(score, order);
  const int occurrence = layout.repeatIndex[order];
  const int alongOrder = layout.nrPremiereMesureOrdre[order] + measureInEntry + 1;
  const int inScore = system.offsetMesure + measureInEntry + 1;
  const wxString name = wxString::FromUTF8(system.name);
  const wxString text =
      occurrence > 0 ? wxString::Format("%s : [%d/%d] %d #%d ", name, alongOrder, inScore, shownMeasure, occurrence + 1)
                     : wxString::Format("%s : [%d/%d] %d", name, alongOrder, inScore, shownMeasure);
  setStatusMessage(text.utf8_string());
}

// Takes a measure counted from 0 along the play order. Entries are tried from the last, so the
// first one that starts at or before the measure is its owner: with starts 0, 8 and 16, measure 10
// skips 16 and gives entry 1, measure 2. On failure the outputs and the status line stay
// untouched.
bool tavuScore::findMeasureAlongOrder(int measure, int& order, int& measureInEntry) {
  const TavuPartition& score = *currentSolution->score;
  const ScoreLayout& layout = *score.order.layout;
  for (int entry = score.order.count - 1; entry >= 0; --entry) {
    if (layout.nrPremiereMesureOrdre[entry] > measure) continue;
    const SystemRecord* system = systemOfEntry(score, entry);
    const int within = measure - layout.nrPremiereMesureOrdre[entry];
    if (!system || within < 0 || within >= system->nbMesure) return false;
    order = entry;
    measureInEntry = within;
    measureDescription(entry, within, measure + 1);
    return true;
  }
  return false;
}

// Returns the first measure drawn on the line in the latest entry that has one there. If two
// entries share a line, the later one is chosen. On success the status line shows the measure
// number within its entry, not along the order.
bool tavuScore::findMeasureAtLine(int line, int& order, int& measureInEntry) {
  const TavuPartition& score = *currentSolution->score;
  const ScoreLayout& layout = *score.order.layout;
  for (int entry = score.order.count - 2; entry >= 0; --entry) {
    const SystemRecord* system = systemOfEntry(score, entry);
    // An entry whose first measure lies below the wanted line is skipped without going through its
    // measures.
    if (!system || layout.nrLigne[entry][0] > line) continue;
    // The bound kMaxMeasures keeps the index inside the line table, however many measures the
    // system declares.
    for (int measure = 0; measure < std::min(system->nbMesure, kMaxMeasures); ++measure) {
      if (layout.nrLigne[entry][measure] != line) continue;
      order = entry;
      measureInEntry = measure;
      measureDescription(entry, measure, measure + 1);
      return true;
    }
  }
  return false;
}

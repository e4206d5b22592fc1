// One line of the score window's page: its slot, the bar and beat lines,
// the tonic lines of the pitch area, the measure labels and the time
// signatures.

#include <climits>
#include <vector>

#include "engine/interpreter/note_names.h"
#include "engine/score/score_compiler.h"
#include "engine/solution.h"
#include "ui/translate.h"
#include "windows/score_view.h"
#include "windows/score_window.h"

namespace {
// Means that no event was hit; the caller gets it back unless drawScoreEvent reports another
// place.
const ScorePlace kNowhere{-1, -1};

// A walk through the events of the play order, the end marker left out.
struct Walk {
  // The position is a pair: an entry of the play order and an event index in that entry's system.
  // Order == entries() with event 0 is the position past the end.
  const TavuPartition* score;
  int order;
  int event;

  int entries() const { return score->order.count - 1; }
  // An entry without a system counts as having no events, so the walks in both directions step
  // over it.
  int eventsOf(int entry) const {
    const SystemRecord* system = systemOfEntry(*score, entry);
    return system ? system->events.count() : 0;
  }
  bool valid() const { return order >= 0 && order < entries() && event >= 0 && event < eventsOf(order); }
  // Needs valid() to hold, since neither the system nor the index is checked here.
  const ScoreEvent& current() const { return *systemOfEntry(*score, order)->events.at(event); }
  // INT_MAX past the end lets loops that compare lines stop there without a test of their own.
  int line() const { return valid() ? lineOfEvent(*score, order, current()) : INT_MAX; }

  // Into the real events, from wherever the position was left.
  bool settle() {
    if (order < 0) order = event = 0;
    if (order >= entries()) return false;
    if (event >= eventsOf(order)) return forward();
    if (event < 0) event = 0;
    // In an entry without events a negative index passes the count test above, as -1 is less than
    // 0; valid() then fails and the walk moves on.
    return valid() || forward();
  }
  bool forward() {
    if (event + 1 < eventsOf(order)) {
      ++event;
      return true;
    }
    for (int entry = order + 1; entry < entries(); ++entry)
      if (eventsOf(entry) > 0) {
        order = entry;
        event = 0;
        return true;
      }
    // A failed step forward parks the walk past the end, whereas a failed step backward leaves it
    // where it was.
    order = entries();
    event = 0;
    return false;
  }
  bool backward() {
    if (event > 0) {
      --event;
      return true;
    }
    for (int entry = order - 1; entry >= 0; --entry)
      if (eventsOf(entry) > 0) {
        order = entry;
        event = eventsOf(entry) - 1;
        return true;
      }
    return false;
  }
  // The first event of `aimed`; false when the line has none.
  bool findLine(int aimed) {
    // From past the end the search starts at the last real event; it gives up here when no entry
    // has any.
    if (!settle()) {
      order = score->order.count - 1;
      event = 0;
      if (!backward()) return false;
    }
    while (line() > aimed && backward()) {
    }
    // A copy looks one event back, and the walk follows it just while that event is still on the
    // aimed line.
    for (Walk before = *this; before.backward() && before.line() == aimed; before = *this) *this = before;
    while (line() < aimed)
      if (!forward()) return false;
    return line() == aimed;
  }
};

int truncated(double value) { return static_cast<int>(value); }
}  // namespace

// Draws the line, or finds the event under `position`, by the same path. On entry `order` and
// `event` are a starting guess; after a full pass they hold the first event beyond this line,
// ready for the next call.
ScorePlace tavuScore::drawScoreLine(int line, int& order, int& event, wxPoint position, wxDC* surface) {
  const TavuPartition& score = *currentSolution->score;
  const TavuUtilisateur& user = *currentSolution->user;
  const ScoreLayout& layout = *score.order.layout;
  const int slot = line % linesPerPage;
  const int baseline = slotBaseline[slot];
  const int top = baseline - lineHeight;
  // showScorePosition and drawNotationBand compare this record with their line before they draw
  // into the slot.
  slotLine[slot] = line;
  // The position (-1, -1) asks for drawing; with another one the pass is a hit test and the
  // surface may be null.
  const bool drawing = position == wxPoint(-1, -1) && surface;
  const wxRect slotRect(leftMargin, top, lineWidth, lineHeight);
  auto blank = [&](const wxRect& area) {
    surface->SetPen(backgroundPen);
    surface->SetBrush(backgroundBrush);
    surface->DrawRectangle(area);
  };
  // Drawing a line that notes of the line before run into starts there.
  const int aimed = drawing && layout.Debordement[line] && line > 0 ? line - 1 : line;
  Walk walk{&score, order, event};
  // If the line before has no event of its own, the search goes on for this line. When that fails
  // too, the position is left past the end and the slot is blank.
  if (!walk.findLine(aimed) && !(aimed < line && walk.findLine(line))) {
    order = score.order.count;
    event = 0;
    if (drawing) blank(slotRect);
    return kNowhere;
  }
  if (drawing) {
    blank(slotRect);
    surface->SetPen(linePen);
    if (slot != linesPerPage - 1) surface->DrawLine(leftMargin, baseline, lineWidth, baseline);
    if (showVoices) {
      const int bottom = baseline - allBands;
      const int staffTop = bottom - staffHeight;
      surface->DrawLine(2, staffTop + 5, 2, bottom - 5);
      surface->DrawLine(2, staffTop + 5, 7, staffTop);
      surface->DrawLine(2, bottom - 5, 7, bottom);
    }
    surface->SetPen(wxNullPen);
    surface->SetBrush(wxNullBrush);
  } else if (!slotRect.Contains(position)) {
    return kNowhere;
  }
  std::vector<ScorePlace> events;
  int lastEnd = leftMargin;
  // Lower than any x, so the first label is never held back by an earlier one.
  int labelEnd = INT_MIN;
  int shownOrder = -1;
  int shownMeasure = -1;
  bool enteredEntry = walk.event == 0 && walk.order > 0;
  while (walk.line() <= line) {
    const ScoreEvent& current = walk.current();
    if (walk.line() < line) {
      // Of the line before: drawn again only when it runs into this one.
      const int lastMeasure = std::min(current.nrMesure + current.nbDebordementMesureEvenement, kMaxMeasures - 1);
      if (layout.nrLigne[walk.order][lastMeasure] != walk.line()) events.push_back({walk.order, walk.event});
    } else {
      events.push_back({walk.order, walk.event});
    }
    // The first event met in each measure triggers its bar, beat lines and label.
    if (drawing && walk.line() == line && (current.nrMesure != shownMeasure || walk.order != shownOrder)) {
      shownOrder = walk.order;
      shownMeasure = current.nrMesure;
      const SystemRecord& system = *systemOfEntry(score, walk.order);
      const TempoRecord& metre = compiledBeat(current.chord.tuning.tempo);
      const int beats = metre.beatsPerMeasure;
      const int unit = layout.nrUnite[walk.order][current.nrMesure];
      // Units are 960 ticks long: at 0.1 pixel per tick, unit 4 starts 384 pixels right of the
      // margin.
      const int x0 = truncated(leftMargin + unit * 960 * pixelsPerTick);
      const int xEnd = truncated(x0 + beats * 960 * pixelsPerTick);
      wxColour labelColour = textColour;
      if (showBeatLines) {
        surface->SetPen(beatPen);
        const int lineTop = synthesisGraphical ? baseline - infoBand : baseline - allBands;
        // The fraction is dropped at every step: from x0 10 with 50.6 pixels a beat, the lines
        // fall at 60, 110 and 160 before the shift by 2.
        double xb = truncated(x0 + 960 * pixelsPerTick);
        for (int beat = 1; beat < beats; ++beat, xb = truncated(xb + 960 * pixelsPerTick))
          surface->DrawLine(truncated(xb) - 2, lineTop, truncated(xb) - 2, top + 2);
      }
      if (unit != 0) {
        surface->SetPen(enteredEntry ? systemBarPen : barPen);
        surface->DrawLine(x0 - 2, baseline - 6, x0 - 2, top + 2);
      }
      if (showVoices) {
        const int low = score.pitchLow1;
        const int high = score.pitchHigh1;
        surface->SetPen(tonePen);
        // Mode 1 moves the lines three semitones down. The remainder may be negative: -3 leads on
        // to 9, 21 and so forth, and pitches outside the shown range are skipped.
        for (int pitch = (user.transpose + system.ton - (system.mode == 1 ? 3 : 0)) % 12; pitch < 128; pitch += 12) {
          if (pitch < low || pitch > high) continue;
          // Half a semitone is added downward: 12 semitones above the lowest pitch at 4 pixels
          // each gives 48 up and 2 down.
          const int y =
              truncated((baseline - truncated((pitch - low) * pixelsPerSemitone) - allBands) + pixelsPerSemitone * 0.5);
          surface->DrawLine(x0, y, xEnd - 2, y);
        }
      }
      wxString label = wxString::Format("[%d] ", layout.nrPremiereMesureOrdre[walk.order] + current.nrMesure + 1);
      const bool signatureShown = layout.timeSignatureShown[walk.order][current.nrMesure] != 0;
      if (signatureShown) {
        if (!synthesisGraphical) drawTimeSignature(*surface, metre, x0, baseline - voiceBandsTotal - signatureBase);
        label += wxString::FromUTF8(formatMeasureSignature(metre)) + " ";
        labelColour = systemBarColour;
      }
      if (current.nrMesure == 0) {
        labelColour = systemBarColour;
        const int occurrence = layout.repeatIndex[walk.order];
        label += wxString::FromUTF8(chordDegreeName(user.transpose + system.ton, user.nomnote)) +
                 tr(system.mode == 0 ? "M " : "m ") + " " + wxString::FromUTF8(system.name) +
                 (occurrence > 0 ? wxString::Format("  (#%d) ", occurrence + 1) : wxString(" "));
      }
      wxCoord labelWidth, labelHeight;
      // The font is passed in because the surface may still hold the music font from
      // drawTimeSignature.
      surface->GetTextExtent(label, &labelWidth, &labelHeight, nullptr, nullptr, &infoFont);
      const int y = baseline - infoTextHeight * 11 / 10;
      // A label that would run into the one before is left out, unless it carries a time
      // signature; then it clears its own area and is drawn on top.
      const bool overPrevious = signatureShown && labelEnd > x0;
      if (overPrevious) blank(wxRect(x0 - 3, y, labelWidth + 6, labelHeight));
      if (labelEnd < x0 || overPrevious) {
        surface->SetFont(infoFont);
        surface->SetTextForeground(labelColour);
        surface->DrawText(label, x0, y);
        labelEnd = std::max(labelEnd, x0 + labelWidth);
      }
      lastEnd = xEnd;
    }
    const int before = walk.order;
    const bool more = walk.forward();
    // Also true after the last event, because the walk then moves to the end position; the closing
    // bar gets the system pen.
    enteredEntry = walk.order != before;
    if (!more) break;
  }
  order = walk.order;
  event = walk.event;
  if (drawing) {
    slotLineEnd[slot] = lastEnd;
    surface->SetPen(enteredEntry ? systemBarPen : barPen);
    surface->DrawLine(lastEnd - 2, baseline - 6, lastEnd - 2, top + 2);
    blank(wxRect(lastEnd + 1, top, leftMargin + lineWidth - lastEnd - 1, lineHeight));
    surface->SetPen(wxNullPen);
    surface->SetBrush(wxNullBrush);
  }
  ScorePlace result = kNowhere;
  // Events come last, since the blanking for labels and right of the closing bar could wipe out
  // parts of them. In a hit test the last hit wins.
  for (const auto& [eventOrder, eventIndex] : events) {
    const ScorePlace found = drawScoreEvent(eventOrder, eventIndex, false, false, false, false, position, surface);
    if (found != kNowhere) result = found;
  }
  return result;
}

std::vector<wxString> timeSignatureTexts(const TempoRecord& metre, bool shortBeat) {
  const int upper = metre.shownNumerator;
  const int lower = metre.shownDenominator;
  if (shortBeat && lower == 4 && upper == 4) return {";"};
  if (shortBeat && lower == 2 && upper == 2) return {":"};
  const wxString lowerText(wxUniChar(106 + lower));
  // One glyph per number: 3/4 gives codes 99 and 110. Larger sums use two digits, so 12 gives 97
  // and 98, with a space before the lower number.
  if (metre.numeratorSum <= 9) return {wxString(wxUniChar(96 + upper)), lowerText};
  return {wxString::Format("%c%c", 96 + upper / 10, 96 + upper % 10), " " + lowerText};
}

void tavuScore::drawTimeSignature(wxDC& surface, const TempoRecord& metre, int x, int y) {
  surface.SetFont(musicFont);
  surface.SetTextForeground(textColour);
  // The font places the upper and the lower number itself.
  for (const wxString& text : timeSignatureTexts(metre, currentSolution->user->shortbeat != 0))
    surface.DrawText(text, x, y);
}

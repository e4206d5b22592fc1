// One event of the score window's page: its rhythm bar in its voice's
// band, its voice's cursor, its notes in the pitch area and its texts; or,
// given a position, whether the position falls on it.

#include <array>

#include "engine/interpreter/note_names.h"
#include "engine/score/score_marks.h"
#include "engine/solution.h"
#include "windows/score_view.h"
#include "windows/score_window.h"

namespace {
// Stands for "no event here"; in drawing mode it is also what drawScoreEvent returns.
const ScorePlace kNowhere{-1, -1};

int truncated(double value) { return static_cast<int>(value); }

// The triangles cut out of a bar: marcato at its start, tenuto at its end.
const std::array<wxPoint, 3> kCursorShapeA{wxPoint(0, 0), wxPoint(4, 4), wxPoint(0, 4)};
const std::array<wxPoint, 3> kCursorShapeB{wxPoint(0, 0), wxPoint(4, 0), wxPoint(4, 4)};
}  // namespace

// Gives 0 to 3, or -1 for a track outside 0 to 15 or one without a voice. The track is checked
// before it indexes the table, and a current solution must exist.
int tavuScore::voiceOfEvent(const ScoreEvent& event) const {
  const int track = event.params.track.effective;
  if (track < 0 || track > 15) return -1;
  const int voice = currentSolution->score->voice[track];
  return voice >= 0 && voice <= 3 ? voice : -1;
}

// Works in two modes with the same geometry, so what is drawn and what can be pointed at agree.
// With position (-1, -1) and a surface it draws; otherwise it only tests the position and returns
// the event's place or kNowhere. None of the four flags set means a full drawing, with texts and
// pitch names.
ScorePlace tavuScore::drawScoreEvent(int order, int eventIndex, bool update, bool playing, bool moved, bool mark,
                                     wxPoint position, wxDC* surface) {
  TavuSolution* solution = currentSolution;
  if (!layoutReady || !solution || !solution->engineReady) return kNowhere;
  const TavuPartition& score = *solution->score;
  // The last entry of the order is not accepted, so the valid entries run from 0 to count - 2.
  if (order < 0 || order >= score.order.count - 1) return kNowhere;
  const SystemRecord* system = systemOfEntry(score, order);
  const ScoreEvent* event = system ? system->events.at(eventIndex) : nullptr;
  if (!event) return kNowhere;
  const ScoreLayout& layout = *score.order.layout;
  const int line = lineOfEvent(score, order, *event);
  if (line < 0) return kNowhere;
  const int slot = line % linesPerPage;
  if (slotLine[slot] != line) return kNowhere;
  const bool full = !update && !playing && !moved && !mark;
  const int nextSlot = (line + 1) % linesPerPage;
  // The following line may sit in a slot higher up or still be unshown; a bar is carried over only
  // when it is really there.
  const bool nextShown = slotLine[nextSlot] == line + 1;
  const int baseline = slotBaseline[slot];
  const bool drawing = position == wxPoint(-1, -1) && surface;
  const int unit = layout.nrUnite[order][event->nrMesure];
  // Position in ticks from the start of the line, at 960 per unit: unit 2 and tick 480 make 2400
  // ticks, which at 0.05 pixels each is 120 pixels right of the margin.
  const int eventX = truncated((unit * 960 + event->nrTickDebutMesure) * pixelsPerTick) + leftMargin;
  const std::uint8_t articulation = event->markFlags;
  ScorePlace result = kNowhere;
  // The first area that contains the position wins, and later calls leave the result alone. While
  // drawing it never records anything.
  auto hit = [&](const wxRect& area) {
    if (!drawing && result == kNowhere && area.Contains(position)) result = {order, eventIndex};
    return result != kNowhere;
  };

  std::string bracketText, braceText, otherWords, glyphText;
  // The dynamic and pedal glyphs come only with their mark and pedal asked
  // for; with play 0 they act on nothing.
  int markIndex = -1, pedal = -1;
  if (drawing)
    parseEventMarks(event, order, 0, false, &bracketText, &braceText, &otherWords, &glyphText, nullptr, &markIndex,
                    &pedal, nullptr, nullptr);

  const int voice = voiceOfEvent(*event);
  // Stays -1 unless a bar or a first note is placed; the texts then use the event's own x and are
  // told there is no rhythm.
  int textX = -1;
  if (voice >= 0 && voiceBandOn[voice] && event->premierNrIndex == 1) {
    drawnOrder[voice] = order;
    drawnEvent[voice] = eventIndex;
    const bool active = update && playing;
    const wxColour colour = active ? activeBrush.GetColour() : voiceBrushes[voice].GetColour();
    if (synthesisGraphical) {
      const wxBrush& brush = active ? activeBrush : inactiveBrush;
      if (drawing) {
        surface->SetPen(transparentPen);
        surface->SetBrush(brush);
      }
      // Graphical: a bar as long as the rhythm, cut at the line's end and
      // carried on to the next line when that one shows.
      int width = truncated(event->nbTickSynthese * pixelsPerTick);
      // Staccato halves the bar; otherwise 3 pixels are taken off so that neighbouring bars stay
      // apart. A length of 40 pixels becomes 20 or 37.
      width = articulation & kStaccato ? width / 2 : width - 3;
      const int y = baseline - voiceBandOffset[voice] + 4;
      wxRect bar(eventX, y, width, 4);
      wxRect rest;
      if (bar.GetRight() + 1 > slotLineEnd[slot]) {
        // A bar at x 700, 137 wide, on a line ending at 780 keeps 80 pixels and has 54 left for
        // the next line. An excess of 3 pixels or less is dropped.
        const int overhang = bar.x + width - slotLineEnd[slot] - 3;
        bar.width = slotLineEnd[slot] - bar.x;
        if (nextShown && overhang > 0) {
          const int nextBaseline = slotBaseline[nextSlot];
          // Limited to the next line's length; the bar does not go on to a third line.
          rest = wxRect(leftMargin, nextBaseline - voiceBandOffset[voice] + 4,
                        std::min(overhang, slotLineEnd[nextSlot] - leftMargin), 4);
        }
      }
      textX = bar.x;
      hit(bar);
      if (!rest.IsEmpty()) hit(rest);
      // The end marks belong where the sound ends, so they go on the continued piece when there is
      // one.
      const wxRect last = rest.IsEmpty() ? bar : rest;
      const wxPoint end(last.GetRight() + 1, last.y);
      if (drawing) {
        surface->DrawRectangle(bar);
        if (!rest.IsEmpty()) surface->DrawRectangle(rest);
        surface->SetBrush(backgroundBrush);
        // Clears a gap behind the bar, taller than the bar itself; a slur then bridges its lower
        // part in the bar's own colour.
        surface->DrawRectangle(end.x, end.y - 6, 3, 12);
        if (articulation & kUnderSlur) {
          surface->SetBrush(brush);
          surface->DrawRectangle(end.x, end.y + 2, 3, 2);
        }
        // Set again because the slur may have changed the brush. The articulations are cut out of
        // the bar in the background colour, so they must follow the bar's drawing.
        surface->SetBrush(backgroundBrush);
        if (articulation & kTenuto) surface->DrawPolygon(3, kCursorShapeB.data(), end.x - 4, end.y);
        // The bar is 4 pixels high: a fermata removes the lower half of its last 8 pixels, a pause
        // the upper half.
        if (articulation & kFermata) surface->DrawRectangle(end.x - 8, end.y + 2, 8, 2);
        if (articulation & kPause) surface->DrawRectangle(end.x - 8, end.y, 8, 2);
        if (articulation & kMarcato) surface->DrawPolygon(3, kCursorShapeA.data(), bar.x, bar.y);
      }
      // The cursor lies just above the bar, 8 pixels wide over a bar of 16 or more and half as
      // wide as a shorter one: 10 gives 5. It never gets narrower than 1.
      const wxRect cursor(bar.x, bar.y - 4, bar.width >= 16 ? 8 : std::max(bar.width / 2, 1), 4);
      hit(cursor);
      if (drawing) drawCursor(*surface, voice, line, cursor, order, eventIndex, update, playing, moved);

    } else {
      if (drawing) {
        surface->SetPen(transparentPen);
        surface->SetBrush(wxBrush(colour));
        surface->SetTextForeground(colour);
      }
      wxPoint firstNote(-1, -1);
      // Also takes part in the hit test through result, and hands back where the first note
      // stands. If firstNote keeps its -1, there is no cursor to place.
      drawNotationBand(score, order, eventIndex, *event, voice, update, playing, full, position, surface, result,
                       firstNote);
      if (firstNote.x >= 0) {
        textX = firstNote.x;
        const wxRect cursor(firstNote.x - 4, firstNote.y + 7 * restHeight / 16, 2, restHeight / 8);
        hit(cursor);
        if (drawing) drawCursor(*surface, voice, line, cursor, order, eventIndex, update, playing, moved);
      }
    }
  }

  // Traditional notation of the pitch area is not drawn: its bars stand in.
  if (showVoices && !mark && shownInPitchArea(score, *event)) {
    const int barWidth = truncated(event->nbTickEvenement * pixelsPerTick) - 3;
    // At least 4 pixels high, so that both halves of the two-coloured note remain visible.
    const int barHeight = std::max(truncated(pixelsPerSemitone), 4);
    // A track without a voice band borrows the first voice's colour for the body.
    const wxBrush& body = voiceBrushes[voice >= 0 ? voice : 0];
    const int track = event->params.track.effective;
    // The upper half tells tracks apart by their number modulo 4, so tracks 2 and 6 look alike; it
    // is also the half that lights up during playing.
    const wxBrush& upper = update && playing ? activeBrush : voiceBrushes[((track % 4) + 4) % 4];
    for (int n = 0; n < event->chord.listenote.count(); ++n) {
      const int pitch = event->chord.listenote.at(n)->pitch;
      // Higher pitches have a smaller y. With 3 pixels per semitone and pitchLow1 at 36, pitch 60
      // lies 72 pixels above the bottom of the pitch area.
      const int y = baseline - truncated((pitch - score.pitchLow1) * pixelsPerSemitone) - allBands;
      wxRect note(eventX, y, barWidth, barHeight);
      wxRect rest;
      if (note.GetRight() + 1 > slotLineEnd[slot]) {
        const int overhang = note.x + barWidth - slotLineEnd[slot] - 3;
        note.width = slotLineEnd[slot] - note.x;
        if (nextShown && overhang > 0)
          rest = wxRect(leftMargin, y - baseline + slotBaseline[nextSlot], overhang, barHeight);
      }
      // hoveredNote tells which note of the chord was hit. A hit in the rhythm band came earlier
      // and leaves it untouched.
      if (!drawing && result == kNowhere && (note.Contains(position) || rest.Contains(position))) {
        result = {order, eventIndex};
        hoveredNote = n;
      }
      if (!drawing) continue;
      for (const wxRect& piece : {note, rest}) {
        if (piece.IsEmpty()) continue;
        surface->SetPen(transparentPen);
        surface->SetBrush(body);
        surface->DrawRectangle(piece);
        surface->SetBrush(upper);
        surface->DrawRectangle(piece.x, piece.y, piece.width, piece.height / 2);
      }
      // Names are left to full drawings, so that updates during playing do not write them over
      // themselves.
      if (showPitchNames && full) drawPitchName(*surface, score, *event, pitch, note.x, note.y + barHeight);
    }
  }

  if (drawing && full)
    drawEventTexts(*surface, baseline, textX < 0 ? eventX : textX, textX < 0, bracketText, braceText, otherWords,
                   glyphText);
  if (drawing) {
    // Selecting the null pen and brush takes this event's own ones out of the DC again.
    surface->SetPen(wxNullPen);
    surface->SetBrush(wxNullBrush);
  }
  return result;
}

// The track is checked before it indexes display. drawPitchName relies on this test, as it indexes
// the same table unchecked.
bool tavuScore::shownInPitchArea(const TavuPartition& score, const ScoreEvent& event) const {
  const int track = event.params.track.effective;
  if (track < 0 || track > 15) return false;
  const int display = score.display[track];
  return display >= 0 && display <= 5 && event.chord.listenote.count() > 0 && event.nbTickEvenement >= 1 &&
         event.selectionne;
}

// A moved update wipes the old cursor and places a new one, which takes the sounding colour when
// playing. An update without a move recolours only while playing. A full drawing places the cursor
// if the voice stands on this event, and otherwise fills its area with the idle colour.
void tavuScore::drawCursor(wxDC& surface, int voice, int line, const wxRect& cursor, int order, int eventIndex,
                           bool update, bool playing, bool moved) {
  const wxBrush& idle = synthesisGraphical ? voiceBrushes[voice] : backgroundBrush;
  const wxBrush& sounding = synthesisGraphical ? activeBrush : backgroundBrush;
  auto fill = [&](const wxRect& area, const wxBrush& brush) {
    surface.SetPen(transparentPen);
    surface.SetBrush(brush);
    surface.DrawRectangle(area);
  };
  auto moveHere = [&] {
    const int old = cursorLine[voice];
    // The old cursor is wiped only while its line is still in its slot; otherwise the fill would
    // damage another line drawn there since.
    if (old >= 0 && slotLine[old % linesPerPage] == old) fill(voiceCursorRect[voice], idle);
    cursorLine[voice] = line;
    voiceCursorRect[voice] = cursor;
    cursorOrder[voice] = order;
    cursorEvent[voice] = eventIndex;
    fill(cursor, highlightBrush);
  };
  const TavuPartition& score = *currentSolution->score;
  if (update && moved) {
    moveHere();
    // Comes after moveHere, so the sounding colour covers the highlight.
    if (playing) fill(cursor, sounding);
  } else if (update) {
    if (playing) fill(cursor, sounding);
  } else if (!playing && !moved && score.voiceOrder[voice] == order && score.voiceEvent[voice] == eventIndex) {
    moveHere();
  } else {
    fill(cursor, idle);
  }
}

void tavuScore::drawPitchName(wxDC& surface, const TavuPartition& score, const ScoreEvent& event, int pitch, int x,
                              int y) {
  const TavuUtilisateur& user = *currentSolution->user;
  const SystemRecord* system = score.systems.at(event.nrSysteme);
  // Pitch and key are shifted by the same amounts, so the note is spelled for the key in which it
  // is shown. Without a system the key starts from 0.
  int shown = pitch + user.transpose;
  int key = (system ? system->ton : 0) + user.transpose;
  if (score.display[event.params.track.effective] >= 0) {
    shown -= score.keyshift[0];
    key -= score.keyshift[0];
  }
  surface.SetFont(fixedFont);
  surface.SetTextForeground(textColour);
  surface.DrawText(wxString::FromUTF8(noteNameTable(shown, user.nomnote, key)), x, y);
}

void tavuScore::drawEventTexts(wxDC& surface, int baseline, int x, bool noRhythm, const std::string& bracketText,
                               const std::string& braceText, const std::string& otherWords,
                               const std::string& glyphText) {
  surface.SetTextForeground(textColour);
  if (showText && !otherWords.empty()) {
    surface.SetFont(italicFont);
    // Drawn from the voice bands' top down, the words ran over the tuplet
    // marks; they stand on it instead, inside their own band.
    surface.DrawText(wxString::FromUTF8(otherWords), x, baseline - lowerBands - songTextHeight);
  }
  if (scoreHasGlyphs && !glyphText.empty()) {
    surface.SetFont(musicFont2);
    // With no bar or first note to align on, the glyph moves right by half a rest's width.
    surface.DrawText(wxString::FromUTF8(glyphText), x + (noRhythm ? restWidth / 2 : 0),
                     baseline - restHeight / 4 - glyphBand - chordInfoBands);
  }
  if ((showChords || showCellNames) && (!bracketText.empty() || !braceText.empty())) {
    // Chord and cell names share one line, chords first, each under its own setting; with one
    // setting off, the string may end up empty.
    std::string text;
    if (showChords) text += bracketText;
    if (showCellNames) text += braceText;
    surface.SetFont(textFont);
    surface.DrawText(wxString::FromUTF8(text), x, baseline - infoBand - chordTextHeight);
  }
}

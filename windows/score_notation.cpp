// The rhythm of an event in music-font notation: its note and rest values
// spaced by what each measure holds, with dots, beams, ties, slurs, tuplet
// marks and articulations.

#include <algorithm>

#include "engine/score/score_compiler.h"
#include "engine/score/score_marks.h"
#include "engine/score/score_slots.h"
#include "engine/solution.h"
#include "windows/score_view.h"
#include "windows/score_window.h"

namespace {
// One row of the table that noteGlyphCodes reads; the letters are characters of the music font.
struct ValueGlyphs {
  char note;
  char rest;
  const char* after;   // dots
  const char* tuplet;  // written over the note
};
// By duration code 0-29; code 28 draws nothing.
constexpr ValueGlyphs kValueGlyphs[] = {
    {'P', 'W', "^^", ""}, {'P', 'W', "^", ""},  {'P', 'W', "", ""},  {'Q', 'X', "^^", ""}, {'Q', 'X', "^", ""},
    {'Q', 'X', "", ""},   {'R', 'Y', "^^", ""}, {'R', 'Y', "^", ""}, {'Q', 'X', "", "w"},  {'R', 'Y', "", ""},
    {'S', 'Z', "^^", ""}, {'S', 'Z', "^", ""},  {'R', 'Y', "", "w"}, {'S', 'Z', "", ""},   {'T', '[', "^^", ""},
    {'T', '[', "^", ""},  {'S', 'Z', "", "w"},  {'T', '[', "", ""},  {'T', '[', "", "y"},  {'U', '\\', "^", ""},
    {'T', '[', "", "w"},  {'T', '[', "", "{"},  {'U', '\\', "", ""}, {'U', '\\', "", "}"}, {'U', '\\', "", "ut"},
    {'U', '\\', "", "w"}, {'V', ']', "", ""},   {'V', ']', "", "w"}, {0, 0, "", ""},       {'H', 'H', "", ""},
};

int truncated(double value) { return static_cast<int>(value); }
}  // namespace

// Both texts are cleared first, so a code outside the table, or code 28, leaves them empty and
// nothing is drawn.
void noteGlyphCodes(const ScoreEventPiece& piece, wxString& head, wxString& tuplet) {
  head.clear();
  tuplet.clear();
  if (piece.valueCode < 0 || piece.valueCode > 29 || piece.valueCode == 28) return;
  const ValueGlyphs& glyphs = kValueGlyphs[piece.valueCode];
  char symbol = piece.isRest ? glyphs.rest : glyphs.note;
  // A beamed note draws as a quarter: its flags are the beams.
  const bool beamed = piece.beamsToNext[0] != 0 || piece.beamsFromPrevious[0] != 0;
  // Codes 6, 7 and 9 to 27 change to the quarter's glyph, so a beamed code 13 turns from S into R.
  // The dots and the tuplet text still come from the row.
  if (!piece.isRest && beamed &&
      (piece.valueCode == 6 || piece.valueCode == 7 || (piece.valueCode >= 9 && piece.valueCode <= 27)))
    symbol = 'R';
  head = wxString(symbol) + glyphs.after;
  tuplet = glyphs.tuplet;
}

// Places each piece of the event by its weight in the measure, then draws it or tests it against
// `position`. `firstNote` receives the place of the first piece that is not a rest, in both modes.
void tavuScore::drawNotationBand(const TavuPartition& score, int order, int eventIndex, const ScoreEvent& event,
                                 int voice, bool update, bool playing, bool full, wxPoint position, wxDC* surface,
                                 ScorePlace& result, wxPoint& firstNote) {
  const ScoreEventGroup* group = event.voiceGroup.get();
  if (!group) return;
  const ScoreLayout& layout = *score.order.layout;
  const int line = lineOfEvent(score, order, event);
  const int beats = compiledBeat(event.chord.tuning.tempo).beatsPerMeasure;
  const int measureLength = beats * 960;
  const bool drawing = position == wxPoint(-1, -1) && surface;
  const int proportionality = currentSolution->user->proportionality;
  // An event updated by itself must not join its beams to stems left over from earlier drawing.
  if (update) beamStemX[voice].fill(0);
  bool firstNoteDrawn = false;
  for (int i = 0; i < group->count; ++i) {
    const ScoreEventPiece& piece = group->pieces[i];
    if (update && playing && piece.isRest) continue;
    const int measure = event.nrMesure + piece.measureIndex;
    if (measure < 0 || measure >= kMaxMeasures) break;
    const int pieceLine = layout.nrLigne[order][measure];
    // Records past the shown lines end the event's drawing.
    if (pieceLine != line && !(pieceLine == line + 1 && slotLine[(line + 1) % linesPerPage] == line + 1)) break;
    const int slot = pieceLine % linesPerPage;
    const int baseline = slotBaseline[slot];
    const int unit = layout.nrUnite[order][measure];
    const int pad = layout.timeSignatureShown[order][measure] ? 2 * digitWidth + 10 : restWidth / 2;
    int measureX = truncated(unit * 960 * pixelsPerTick) + leftMargin + pad;
    const int usable = truncated(beats * 960 * pixelsPerTick) - restWidth - (measure == event.nrMesure ? pad : 2 * pad);
    SlotPosition where;
    const int weight = findScoreEventInGroup(piece.pieceStart, event.nrSysteme, measure, where, measureLength, score);
    // Skips pieces without a place in the measure and keeps the divisions below from dividing by
    // zero.
    if (where.total <= 0 || where.count <= 0) continue;
    // Higher values push the notes right. If the last slot's width is 4, usable is 240 and total
    // is 16, the base is 20 pixels; a setting of 25 shifts by 10.
    if (proportionality > 1 && event.nrSysteme >= 0 && event.nrSysteme < kMaxSystems) {
      const CompiledSlot* slots = layout.slots[event.nrSysteme][measure].get();
      if (slots && slots->count > 0)
        measureX +=
            truncated(truncated(slots->width[slots->count - 1] * usable / (3.0 * where.total)) * proportionality / 50);
    }
    // Every slot gets one rest width and the remainder is shared by weight. With usable 240,
    // restWidth 20 and 4 slots, spread is 160; offset 4 of 16 at index 1 lies 60 pixels in, and
    // weight 4 makes it 60 wide.
    const int spread = usable - restWidth * where.count;
    const int x = measureX + spread * where.offset / where.total + restWidth * where.index;
    const int width = spread * weight / where.total + restWidth;
    const int y = baseline - voiceBand[voice] - voiceBandOffset[voice];
    if (!piece.isRest && !firstNoteDrawn) {
      firstNoteDrawn = true;
      firstNote = {x, y};
      // The middle half of the glyph's height reacts: at a height of 40, the 20 pixels from y +
      // 10. A place already found is kept.
      const wxRect hitArea(x, y + restHeight / 4, restWidth, restHeight / 2);
      if (!drawing && result == ScorePlace(-1, -1) && hitArea.Contains(position)) result = {order, eventIndex};
    }
    // A hit test ends here for each piece, before the surface is used.
    if (!drawing) continue;
    wxString head, tuplet;
    noteGlyphCodes(piece, head, tuplet);
    surface->SetFont(musicFont);
    surface->DrawText(head, x, y);
    drawNoteDecorations(*surface, wxRect(x, y, width, restHeight), tuplet, piece, i, voice, event, full, measureX,
                        slotLineEnd[slot]);
  }
}

// Beams, ties and slurs link notes through per-voice memory of the last stem or start, so the
// events of a voice must be drawn in playing order. Without `full`, beams and slurs take nothing
// from their neighbours.
void tavuScore::drawNoteDecorations(wxDC& surface, const wxRect& note, const wxString& tuplet,
                                    const ScoreEventPiece& piece, int index, int voice, const ScoreEvent& event,
                                    bool full, int measureX, int lineEnd) {
  const int x = note.x;
  const int y = note.y;
  const int width = note.width;
  const int stemX = x + stemOffset;
  const int stemY = y + stemTop;
  const int step = restHeight / 24;
  // Moves each further mark down by one step so that marks under the same note do not overlap.
  int offset = 0;
  int half = (width - stemOffset) / 2;
  // A half beam shorter than a rest width is lengthened: width 40 with stemOffset 10 gives 15, and
  // for a restWidth of 20 it becomes 28.
  if (half < restWidth) half = width - stemOffset - 2;
  surface.SetPen(transparentPen);
  for (int level = 0; level < 4; ++level) {
    const int right = piece.beamsToNext[level];
    const int left = piece.beamsFromPrevious[level];
    const int beamY = stemY + level * beamSpacing;
    if (right == 2) surface.DrawRectangle(stemX, beamY, width - stemOffset, beamThickness);
    // A beam reaching the previous note already marks this level, so the short one is dropped; the
    // line below mirrors this.
    if (right == 1 && left != 2) surface.DrawRectangle(stemX, beamY, half, beamThickness);
    if (left == 1 && right != 2) surface.DrawRectangle(stemX - half, beamY, half, beamThickness);
    // Reaches back to the remembered stem, closing the gap between unevenly spaced notes; with no
    // stem known, a short stub is drawn.
    if (left == 2) {
      const int from = beamStemX[voice][level];
      if (full && from > 0)
        surface.DrawRectangle(from + 1, beamY, stemX - from - 1, beamThickness);
      else
        surface.DrawRectangle(stemX - stemOffset - 5, beamY, stemOffset + 6, beamThickness);
    }
    // Zero marks a level with no beam open to the next note.
    beamStemX[voice][level] = right != 0 && full ? stemX : 0;
  }
  // A tie or a slur: an arc under the notes, split in two across lines.
  auto arc = [&](const NoteStart& start, const wxPen& pen) {
    surface.SetBrush(transparentBrush);
    surface.SetPen(pen);
    const int arcY = y + restHeight / 2;
    // The y depends on the slot and voice, so equal values mean that both notes are on the same
    // line.
    if (start.y == y) {
      const int from = start.x + restWidth / 4;
      surface.DrawEllipticArc(from, arcY, x - restWidth / 4 - start.x, restHeight / 10, 180, 360);
    } else {
      // Half of an ellipse about twice as wide is drawn, so the arc leaves the first note and is
      // at its lowest near the line's end. The second half starts near measureX and rises to this
      // note.
      surface.DrawEllipticArc(start.x + restWidth / 4, start.y + restHeight / 2, 2 * (start.lineEnd - start.x) - 10,
                              restHeight / 10, 180, 270);
      surface.DrawEllipticArc(2 * measureX - x - 3 * restWidth / 4, arcY, restWidth + 2 * (x - measureX),
                              restHeight / 10, 270, 360);
    }
  };
  if (piece.tieMark == 1) {
    tieStart[voice] = {stemX, y, lineEnd};
    offset = step;
  } else if (piece.tieMark >= 2) {
    // The arc has to be drawn before the start is overwritten; this note then becomes the start of
    // a possible further tie.
    arc(tieStart[voice], blackPen);
    tieStart[voice] = {stemX, y, lineEnd};
    offset += step;
  }
  if (event.slurTicks > 0) {
    if (full) {
      slurStart[voice] = {stemX, y, lineEnd};
      offset += step;
    } else {
      slurStart[voice] = {};
    }
  }
  // The slur closes at an event without kUnderSlur. Clearing the start afterwards matters, because
  // x 0 means that no slur is open.
  if (!(event.markFlags & kUnderSlur) && full && slurStart[voice].x != 0) {
    arc(slurStart[voice], tonePen2);
    offset += step;
    slurStart[voice] = {};
  }
  surface.SetFont(musicFont);
  if (!tuplet.empty()) {
    surface.DrawText(tuplet, x, y + offset);
    offset += step;
  }
  // Articulations belong to the event as a whole, so its later pieces go without them.
  if (index != 0) return;
  const std::uint8_t articulation = event.markFlags;
  if (articulation & kStaccato) {
    surface.DrawText("E", x, y + offset);
    offset += step;
  }
  if (articulation & kTenuto) {
    surface.DrawText("F", x, y + offset);
    offset += step;
  }
  // Adds no step, as nothing is stacked below it; the fermata and the pause are drawn at the
  // note's own y.
  if (articulation & kMarcato) surface.DrawText("D", x, y + offset);
  if (articulation & kFermata) surface.DrawText("I", x, y);
  if (articulation & kPause) surface.DrawText("G", x, y);
}

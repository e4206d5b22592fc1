// The score window's mouse and scrollbar, and the engine's position
// reports: hovering names an event, a click moves the voices there, the
// right button plays it, a double click edits it, and each voice's cursor
// follows what the engine says it plays.

#include <wx/dcmemory.h>
#include <wx/filefn.h>

#include <mutex>

#include "engine/engine_locks.h"
#include "engine/interpreter/chord_playing.h"
#include "engine/interpreter/note_names.h"
#include "engine/records/document_kind.h"
#include "engine/score/score_commands.h"
#include "engine/score/score_position.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "ui/chord_audition.h"
#include "ui/document_files.h"
#include "ui/shell_services.h"
#include "ui/translate.h"
#include "windows/performance_canvas.h"
#include "windows/score_view.h"
#include "windows/score_window.h"

namespace {
const ScorePlace kNowhere{-1, -1};
constexpr int kStripWidth = 8;

// A solution whose score has a system besides its end marker.
TavuPartition* realScore() {
  // The solution keeps ownership, so the pointer must be fetched again after a reload, as
  // onLeftDown does.
  TavuSolution* solution = currentSolution;
  if (!solution || !solution->score || solution->score->systems.count() < 2) return nullptr;
  return solution->score.get();
}

// Reports may give an index as -2 - index.
int decoded(int index) { return index < 0 ? -2 - index : index; }

// Shows two measure numbers, along the play order and within the score. With 12 measures before
// the entry, offsetMesure 4 and nrMesure 1, the text holds [14/6] 2. A repeated system also gets
// its occurrence, from #2 on.
wxString positionText(const TavuPartition& score, int order, const ScoreEvent& event) {
  const ScoreLayout& layout = *score.order.layout;
  const SystemRecord& system = *systemOfEntry(score, order);
  const int occurrence = layout.repeatIndex[order];
  const wxString name = wxString::FromUTF8(system.name);
  const int alongOrder = layout.nrPremiereMesureOrdre[order] + event.nrMesure + 1;
  const int inScore = system.offsetMesure + event.nrMesure + 1;
  if (occurrence > 0)
    return wxString::Format("%s : [%d/%d] %d/%d.%d #%d ", name, alongOrder, inScore, event.nrMesure + 1,
                            event.nrUnite + 1, event.nrTick, occurrence + 1);
  return wxString::Format("%s : [%d/%d] %d/%d.%d", name, alongOrder, inScore, event.nrMesure + 1, event.nrUnite + 1,
                          event.nrTick);
}

// The first event of the entry's system in the measure or after it; the
// system's event count when there is none.
int firstEventOfMeasure(const TavuPartition& score, int order, int measure) {
  // The scan relies on the events being sorted by measure.
  const SystemRecord* system = systemOfEntry(score, order);
  if (!system) return 0;
  int index = 0;
  while (index < system->events.count() && system->events.at(index)->nrMesure < measure) ++index;
  return index;
}

// Takes engineMutex itself, so the callers here enter without holding it. The index is shared by
// the moved voices and can be one past the system's last event.
void moveActiveVoicesToMeasure(TavuPartition& score, int order, int measure) {
  std::lock_guard lock(engineMutex);
  const int event = firstEventOfMeasure(score, order, measure);
  for (int voice = 0; voice < 4; ++voice) {
    // Inactive voices keep their position.
    if (!score.voiceActive[voice]) continue;
    score.voiceOrder[voice] = order;
    score.voiceEvent[voice] = event;
  }
  // Runs once, after the last position is written and still under the lock.
  resyncScoreVoices();
}
}  // namespace

// Drawing goes to the canvas's bitmap and reaches the screen through the refresh, so several
// changes made in one call appear together.
void tavuScore::drawOnPage(const std::function<void(wxDC&)>& draw) {
  wxMemoryDC surface(canvas()->bitmap());
  draw(surface);
  surface.SetPen(wxNullPen);
  surface.SetBrush(wxNullBrush);
  // A bitmap should be in one device context at a time, so it is released before the canvas is
  // asked to repaint.
  surface.SelectObject(wxNullBitmap);
  canvas()->Refresh(false);
}

// Keeps the status text, the scrollbar and the position mark in step. The scrollbar counts in
// lines, the mark in measures along the play order.
void tavuScore::showPosition(const TavuPartition& score, int order, const ScoreEvent& event) {
  const ScoreLayout& layout = *score.order.layout;
  setStatusMessage(positionText(score, order, event).utf8_string());
  canvas()->SetScrollPos(wxVERTICAL, lineOfEvent(score, order, event), true);
  drawOnPage([&](wxDC& surface) { drawPositionMark(surface, layout.nrPremiereMesureOrdre[order] + event.nrMesure); });
}

// Handles one report for one voice. `waiting` just stores what comes next, `playing` or `moved`
// draws the event as current, and a report with none of them redraws an event that has ended.
void tavuScore::showScorePosition(int order, int eventIndex, bool playing, bool moved, bool waiting) {
  TavuSolution* solution = currentSolution;
  if (!solution || !solution->built || !solution->engineReady || !solution->user || !solution->score || !layoutReady)
    return;
  const TavuPartition& score = *solution->score;
  // A coded -2 gives 0 and -5 gives 3, while -1 stays -1 and is turned away by the range test.
  const int o = decoded(order);
  if (o < 0 || o >= score.order.count) return;
  const SystemRecord* system = systemOfEntry(score, o);
  // Taken from the raw index, because decoding loses the sign; it matters just for an event that
  // has ended.
  const bool marked = eventIndex < 0;
  const int e = decoded(eventIndex);
  if (!system || e < 0 || e >= system->events.count()) return;
  const ScoreEvent& event = *system->events.at(e);
  const int line = lineOfEvent(score, o, event);
  const int voice = voiceOfEvent(event);
  if (line < 0 || voice < 0) return;
  const int slot = line % linesPerPage;
  // Along with the next position, the event drawn now is remembered, so the switch can happen when
  // that very event is reported as ended.
  if (waiting) {
    waitOrder[voice] = o;
    waitEvent[voice] = e;
    waitFromOrder[voice] = drawnOrder[voice];
    waitFromEvent[voice] = drawnEvent[voice];
    return;
  }
  if (moved) showPosition(score, o, event);
  if (playing || moved) {
    // A move that is not playback cancels the announced position; a negative order means none is
    // pending.
    if (!playing) waitOrder[voice] = -2;
    drawOnPage([&](wxDC& surface) {
      // The page is redrawn when the slot holds another line or the followed line changes. Further
      // reports on the same line draw just their event.
      if (slotLine[slot] != line || followedLine != line) {
        followedLine = line;
        drawPage(false, wxPoint(-1, -1), &surface);
      }
      drawScoreEvent(o, e, true, playing, moved, false, wxPoint(-1, -1), &surface);
    });
    return;
  }
  // The slot may have passed to another line since the event began; drawing then would put it on
  // top of that line.
  drawOnPage([&](wxDC& surface) {
    if (slotLine[slot] == line) drawScoreEvent(o, e, true, false, false, marked, wxPoint(-1, -1), &surface);
  });
  // The announced next position shows once the event it waited for ends.
  if (waitOrder[voice] >= 0 && waitFromOrder[voice] == o && waitFromEvent[voice] == e) {
    // Copied before the pending entry is cleared, so the drawing below still has the indices.
    const int nextOrder = waitOrder[voice];
    const int nextEvent = waitEvent[voice];
    waitOrder[voice] = -2;
    drawOnPage([&](wxDC& surface) {
      drawScoreEvent(nextOrder, nextEvent, true, false, true, false, wxPoint(-1, -1), &surface);
    });
    // The announced index came with an earlier report, so it is checked against the system's event
    // count before being read.
    const SystemRecord* next = systemOfEntry(score, nextOrder);
    if (next && nextEvent < next->events.count()) showPosition(score, nextOrder, *next->events.at(nextEvent));
  }
}

// With a client width of 800 the strip begins at x 793.
bool tavuScore::inPositionStrip(int x) const { return x > clientWidth - kStripWidth; }

// Maps the height linearly onto the measures: with 200 measures, y 300 of 600 gives 100. The
// height must not be zero, which both callers test first; the wide type keeps the product from
// overflowing.
int tavuScore::stripMeasure(int y) const {
  const int total = currentSolution->score->order.layout->totalMeasures;
  return static_cast<int>(static_cast<long long>(total) * y / cachedClientSize.y);
}

void tavuScore::onMotion(wxMouseEvent& event) {
  TavuPartition* score = realScore();
  if (!score || !score->order.layout) return;
  if (inPositionStrip(event.GetX())) {
    int order, measure;
    if (cachedClientSize.y > 0) findMeasureAlongOrder(stripMeasure(event.GetY()), order, measure);
    return;
  }
  lockScoreMutex();
  // A null surface turns the drawing pass into a hit test. The result is kept for the click
  // handlers, which use it instead of their own coordinates.
  hoveredEvent = drawScore(false, event.GetPosition(), nullptr);
  unlockScoreMutex();
  // The status text is rebuilt just when the pointer reaches another event, not on each movement.
  if (hoveredEvent == lastHoveredEvent) return;
  lastHoveredEvent = hoveredEvent;
  if (hoveredEvent == kNowhere) return setStatusMessage(std::string());
  const ScoreEvent* hovered = getScoreEventShort(hoveredEvent.first, hoveredEvent.second);
  if (!hovered) return;
  const TavuUtilisateur& user = *currentSolution->user;
  std::string notes;
  formatChordNotes(notes, hovered->chord, user.nomnote, user.transpose);
  // A translation has to keep the four numbers and three texts in this order. The beat is shown
  // from 1, so nrUnite 2 with nrTick 480 reads 3.480.
  setStatusMessage(wxString::Format(tr("temps%d.%d dureed%d.%d %s %s %s"), hovered->nrUnite + 1, hovered->nrTick,
                                    hovered->nbUnite, hovered->nbTick,
                                    wxString::FromUTF8(formatTrackName(hovered->params.track.effective)),
                                    wxString::FromUTF8(hovered->chord.name), wxString::FromUTF8(notes))
                       .utf8_string());
}

void tavuScore::onLeftDown(wxMouseEvent& event) {
  // Lets the default handling of the click go on, such as taking the focus.
  event.Skip();
  TavuPartition* score = realScore();
  TavuSolution* solution = currentSolution;
  if (!score) return;
  // A score changed on disk comes back, unless the loaded one holds
  // changes of its own that the reload would lose.
  const std::int64_t onDisk = fileModificationTime(solution->filescore);
  if (onDisk != kNoFileTime && onDisk > solution->scoreFileTime && !isDocumentModified(*solution, scoreDocument)) {
    if (shell().mainWindow()) {
      shell().reloadScore();
      setStatusMessage(tr("Fichier partition mis a jour").utf8_string());
    }
    // The reload can replace the score, so the earlier pointer must not be used any more.
    score = realScore();
    if (!score) return;
  }
  if (!score->order.layout) return;
  // The strip moves the active voices to a measure, while a click on the page moves them to the
  // event last hovered.
  if (inPositionStrip(event.GetX())) {
    int order, measure;
    if (cachedClientSize.y > 0 && findMeasureAlongOrder(stripMeasure(event.GetY()), order, measure))
      moveActiveVoicesToMeasure(*score, order, measure);
    return;
  }
  if (hoveredEvent == kNowhere) return;
  std::lock_guard lock(engineMutex);
  moveScoreVoicesTo(hoveredEvent.first, hoveredEvent.second);
}

void tavuScore::onRightDown(wxMouseEvent&) {
  if (!realScore() || hoveredEvent == kNowhere) return;
  ScoreEvent* hovered = getScoreEventShort(hoveredEvent.first, hoveredEvent.second);
  if (!hovered) return;
  // A negative note index means no single note is under the pointer, so the whole chord sounds.
  if (hoveredNote < 0) return auditionChord(hovered->chord, 1000);
  NoteRecord* note = hovered->chord.listenote.at(hoveredNote);
  if (!note) return;
  // A quarter note at the current tempo after the note's own end.
  std::lock_guard lock(engineMutex);
  playChordNote(*note, 64, 64, 0, 1, hovered->chord.listenote.count(), 0, false, 960, -1, -1, false);
}

void tavuScore::onLeftDoubleClick(wxMouseEvent&) {
  if (!realScore() || !getScoreEventShort(hoveredEvent.first, hoveredEvent.second)) return;
  shell().selectPlayedEvent(hoveredEvent.first, hoveredEvent.second, hoveredNote);
}

// Each wheel event moves by one measure, however large its rotation; a negative rotation, toward
// the user, goes forward.
void tavuScore::onMouseWheel(wxMouseEvent& event) {
  if (!realScore()) return;
  std::lock_guard lock(engineMutex);
  if (event.GetWheelRotation() < 0)
    scoreNextMeasure();
  else
    scorePreviousMeasure();
}

// While the thumb is dragged just the mark follows; the voices stay put until
// onScrollThumbRelease. The thumb's position is a line number, turned into an entry and a measure
// within it.
void tavuScore::onScrollThumbTrack(wxScrollWinEvent& event) {
  TavuPartition* score = realScore();
  int order, measure;
  if (!score || !score->order.layout || !findMeasureAtLine(event.GetPosition(), order, measure)) return;
  const int alongOrder = score->order.layout->nrPremiereMesureOrdre[order] + measure;
  drawOnPage([&](wxDC& surface) { drawPositionMark(surface, alongOrder); });
}

// Looks the measure up again from the final thumb position, then moves the voices under the
// engine's lock.
void tavuScore::onScrollThumbRelease(wxScrollWinEvent& event) {
  TavuPartition* score = realScore();
  int order, measure;
  if (!score || !score->order.layout || !findMeasureAtLine(event.GetPosition(), order, measure)) return;
  moveActiveVoicesToMeasure(*score, order, measure);
}

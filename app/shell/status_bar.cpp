/*
 * Keeps the status fields in step with the engine: each refresh compares the current values with
 * those last shown and writes a field only when they differ. The last shown values live partly in
 * the main frame and partly in statics here. The activity mark is stored under logMutex and copied
 * out before it is shown. The same pass watches for channels that become muted or audible and
 * renews the score window's title.
 */
#include "app/shell/status_bar.h"

#include <wx/frame.h>
#include <wx/statusbr.h>

#include <mutex>

#include "app/shell/main_frame.h"
#include "app/shell/window_globals.h"
#include "app/shell/window_titles.h"
#include "engine/engine_locks.h"
#include "engine/interpreter/note_names.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "ui/translate.h"
#include "windows/control_surface.h"
#include "windows/monitor.h"
#include "windows/score_window.h"

namespace {
// The values are the field numbers given to SetStatusText, so they must match the order of the
// fields in each bar.
enum StatusField { kMessage = 0, kTransposition = 1, kActivity = 2, kTempo = 3 };

std::string activityMark;  // under logMutex
// What refreshStatusBar last showed. No lock guards these three, so they must stay on the GUI
// thread.
std::string shownStatusMessage;
std::string shownActivityMark;
wxString shownScoreWindowTitle;

std::string sharedActivityMark() {
  std::lock_guard lock(logMutex);
  return activityMark;
}

// The main window always, the monitor and the score window when shown.
void showInField(tavuDurmelin& frame, int field, const wxString& text) {
  frame.SetStatusText(text, field);
  for (wxFrame* window : {static_cast<wxFrame*>(static_cast<tavuClavier*>(monitorWindow)),
                          static_cast<wxFrame*>(static_cast<tavuScore*>(scoreWindow))})
    if (window && window->IsShown()) window->SetStatusText(text, field);
}

// Volumes 0 and 1 both count as muted: going from 0 to 1 changes nothing, from 1 to 2 does.
bool muted(int volume) { return volume <= 1; }

const char* transpositionFormat(int transposition) {
  return transposition >= -1 && transposition <= 1 ? "Transposition %d demi-ton (%s-M / %s-m) Vol=%d"
                                                   : "Transposition %d demi-tons (%s-M / %s-m) Vol=%d";
}
}  // namespace

void setActivityMark(const std::string& text) {
  std::lock_guard lock(logMutex);
  activityMark = text;
}

void showTransposition(tavuDurmelin& frame) {
  const TavuSolution* solution = currentSolution;
  if (!solution || !solution->user) return;
  const TavuUtilisateur& user = *solution->user;
  const int transposition = user.transpose;
  // The names follow the sum, the number shown is the transposition alone. With transpose 2 and
  // keyOffset 1 the text says 2, the major name is that of 3 and the minor name that of 0, three
  // semitones lower.
  const int sum = transposition + user.keyOffset;
  const int volume = user.maitre;
  showInField(frame, kTransposition,
              wxString::Format(tr(transpositionFormat(transposition)), transposition,
                               wxString::FromUTF8(chordDegreeName(sum, user.nomnote)),
                               wxString::FromUTF8(chordDegreeName(sum - 3, user.nomnote)), volume));
  // Remembered here, so a direct call leaves nothing for the next refresh to repeat.
  frame.shownTranspositionSum = sum;
  frame.shownMasterVolume = volume;
  frame.shownNoteNaming = user.nomnote;
}

// The sample takes the plural format, a signed two-digit transposition and a three-digit volume,
// so that shorter values fit as well.
int transpositionFieldWidth(const wxStatusBar& bar) {
  // "Sol#" is the widest note name; the margin is the field's frame.
  const wxString widest = wxString::Format(tr(transpositionFormat(-12)), -12, "Sol#", "Sol#", 127);
  return bar.GetTextExtent(widest).x + 4 * bar.GetBorderX() + 12;
}

void refreshStatusBar(tavuDurmelin& frame) {
  TavuSolution* solution = currentSolution;
  if (!solution || !solution->built || !solution->user || !solution->hardware || !controlSurfaceWindow ||
      !monitorWindow || !scoreWindow)
    return;
  TavuUtilisateur& user = *solution->user;
  if (user.transpose + user.keyOffset != frame.shownTranspositionSum || user.maitre != frame.shownMasterVolume ||
      user.nomnote != frame.shownNoteNaming)
    showTransposition(frame);
  const int tempo = tempoMsPerBeat;
  // The test for a positive tempo also protects the division below: 500 ms per beat gives 120, and
  // 700 gives 85, as the fraction is dropped.
  if (tempo > 0 && tempo != frame.shownTempo) {
    wxString label = tr("Tempo");
    if (solution->hardware->clockin) label += tr(" In");
    if (solution->hardware->clockout) label += tr(" Out");
    showInField(frame, kTempo, wxString::Format("%s %d%s", label, 60000 / tempo, tr("/min.")));
    frame.shownTempo = tempo;
  }
  const std::string message = statusMessage();
  if (message != shownStatusMessage) {
    shownStatusMessage = message;
    showInField(frame, kMessage, wxString::FromUTF8(message));
  }
  const std::string mark = sharedActivityMark();
  if (mark != shownActivityMark) {
    shownActivityMark = mark;
    showInField(frame, kActivity, wxString::FromUTF8(mark));
  }
  bool crossed = false;
  for (int channel = 0; channel < 16; ++channel) {
    const int now = user.trackVolume[channel];
    int& shown = frame.shownChannelVolumes[channel];
    if (now == shown) continue;
    // Only a change of muted state counts: 5 to 3 just updates the shown value, 2 to 1 also sets
    // crossed.
    crossed |= muted(now) != muted(shown);
    shown = now;
  }
  // A muted channel changes what the voices can play.
  if (crossed) {
    // Nothing is changed between the two calls; the pair is there for what unlockEngine does with
    // its arguments. It runs once, however many channels crossed.
    lockEngine();
    unlockEngine(true, false);
  }
  tavuScore* score = scoreWindow;
  const wxString title = scoreWindowTitle();
  // The title is remembered only once it is set, so one that changes while the window is hidden is
  // applied after it is shown.
  if (score->IsShown() && title != shownScoreWindowTitle) {
    score->SetTitle(title);
    shownScoreWindowTitle = title;
  }
}

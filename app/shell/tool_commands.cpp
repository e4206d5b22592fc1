// The "Voir" and "Outils" commands that act on the performance windows and
// the running engine: show a window, collect the logs, play the selected
// item, a test tone, record the audio output, restart the hardware and
// transpose.

#include <wx/log.h>
#include <wx/utils.h>

#include <mutex>

#include "app/shell/main_frame.h"
#include "app/shell/performance_windows.h"
#include "app/shell/tab_titles.h"
#include "app/shell/window_globals.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_recorder.h"
#include "engine/engine_locks.h"
#include "engine/hardware_startup.h"
#include "engine/interpreter/chord_playing.h"
#include "engine/interpreter/event_dispatcher.h"
#include "engine/interpreter/pending_notes.h"
#include "engine/interpreter/tuning_application.h"
#include "engine/midi/channel_extensions.h"
#include "engine/midi/channel_messages.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/port_numbers.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "ui/chord_audition.h"
#include "ui/translate.h"
#include "windows/score_window.h"

namespace {
// How long "Joue l'item" lets a note or a chord sound.
constexpr int kPlayItemMs = 500;

// The channel extensions that are not the plain one or two channels of a
// logical channel.
void logChannelExtensions() {
  const std::array<ChannelRange, 16> ranges = getChannelExtensionRanges();
  bool any = false;
  for (int channel = 1; channel <= 16; ++channel) {
    const ChannelRange& range = ranges[channel - 1];
    const int span = range.limit - range.base;
    if (range.base == channel - 1 && span <= 2) continue;
    any = true;
    if (span > 1)
      wxLogMessage(tr("Extension canal Midi-out %d : [%d..%d]"), channel, range.base + 1, range.limit);
    else if (span == 1 && range.base + 1 != 16)
      wxLogMessage(tr("Extension canal Midi-out %d : [%d]"), channel, range.base + 1);
    else
      wxLogMessage(tr("Extension canal Midi-out %d : [non utilisable]"), channel);
  }
  if (!any) wxLogMessage("%s", tr("Pas d'extension de canal Midi-out"));
}
}  // namespace

void tavuDurmelin::onViewWindow(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_VIEW_KEYBOARD:
      return showMonitorWindow(true);
    case ID_VIEW_MOUSE:
      return showMouseSurface(true);
    case ID_VIEW_SCORE:
      return showScoreWindow(true);
    case ID_VIEW_VST:
      return showVstWindows(true);
    default:
      break;
  }
}

void tavuDurmelin::onToggleLogs(wxCommandEvent& event) {
  const bool collect = event.IsChecked();
  if (collect) {
    wxLog::Suspend();
    logChannelExtensions();
  } else {
    wxLog::Resume();
    wxLog::FlushActive();
  }
  // The engine writes its MIDI traces only in verbose mode.
  wxLog::SetVerbose(collect);
}

namespace {
// A command that plays something says so when nothing can sound: no MIDI
// device and no audio output is open. Under the engine mutex.
void sayWhenNoOutputIsOpen() {
  for (int port = 0; port < kMidiOutDevices; ++port)
    if (isMidiOutPortOpen(port)) return;
  if (audioOutput().device) return;
  setStatusMessage(
      tr("Aucune sortie n'est ouverte : ni port Midi-Out ni sortie audio (voir le materiel)").utf8_string());
}
}  // namespace

void tavuDurmelin::onPlayItem(wxCommandEvent&) {
  void* record = selectedRecord;
  if (!record) return;
  {
    std::lock_guard lock(engineMutex);
    sayWhenNoOutputIsOpen();
  }
  switch (selectedKind) {
    case kindProgramme: {
      std::lock_guard lock(engineMutex);
      applyProgramme(*static_cast<ProgrammeRecord*>(record), -1);
      return;
    }
    case kindSetting: {
      std::lock_guard lock(engineMutex);
      applyTuning(static_cast<Tuning*>(record), -1);
      return;
    }
    case kindNote: {
      NoteRecord& note = *static_cast<NoteRecord*>(record);
      {
        std::lock_guard lock(engineMutex);
        playChordNote(note, 64, 64, 0, 1, 1, 0, false, 0, -1, -1, false);
      }
      // MIDI input goes on while the note sounds.
      wxMilliSleep(kPlayItemMs);
      std::lock_guard lock(engineMutex);
      stopChordNote(note);
      releasePendingNotes(0, 64, 0, 0, 0, 0);
      return;
    }
    case kindChord:
    case kindOwnedChord: {
      auditionChord(*static_cast<ChordRecord*>(record), kPlayItemMs);
      return;
    }
    default:
      return;
  }
}

void tavuDurmelin::onTestSound(wxCommandEvent&) {
  std::lock_guard lock(engineMutex);
  sayWhenNoOutputIsOpen();
  const int channel = sendNoteOnEntry(69, 100, 0, 0);
  if (channel >= 0) sendNoteOffEntry(69, 0, channel, 500);
}

void tavuDurmelin::onRecordAudio(wxCommandEvent& event) {
  if (!event.IsChecked()) {
    startAudioRecording(false);
    return;
  }
  GetMenuBar()->Check(ID_RECORD_AUDIO, startAudioRecording(true));
}

void tavuDurmelin::onRestartHardware(wxCommandEvent&) {
  wxBusyCursor busy;
  // What failed is in the log already; the outcome is said last.
  if (!restartHardware())
    wxLogError("%s", tr("Initialisation materiel incomplete : un peripherique au moins n'a pas demarre."));
}

void tavuDurmelin::transposePlay(int step) {
  TavuSolution* solution = currentSolution;
  if (!solution) return;
  solution->user->modified = 1;
  updateTabTitles(*notebook);
  for (int tool : {int(wxID_SAVE), int(ID_SAVE_ALL_TABS)}) GetToolBar()->EnableTool(tool, true);
  setTransposition(solution->user->transpose + step, true);
}

void tavuDurmelin::onTransposeUp(wxCommandEvent&) { transposePlay(1); }
void tavuDurmelin::onTransposeDown(wxCommandEvent&) { transposePlay(-1); }

void tavuDurmelin::onAllNotesOff(wxCommandEvent& event) {
  if (tavuScore* score = scoreWindow) score->onAllNotesOff(event);
}

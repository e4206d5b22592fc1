// The window-message pump: what the engine's threads push into the window
// ring wakes the main window, which drains it on the GUI thread into the
// monitor, the score window, the status bar and the trees.

#include <wx/utils.h>

#include <mutex>

#include "app/shell/main_frame.h"
#include "app/shell/status_bar.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/item_labels.h"
#include "app/trees/tree_relabels.h"
#include "engine/audio/plugin_trust.h"
#include "engine/audio/vst_slots.h"
#include "engine/engine_locks.h"
#include "engine/hardware_startup.h"
#include "engine/interpreter/note_names.h"
#include "engine/jack_server_stop.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/midi/key_mark_table.h"
#include "engine/midi/midi_input.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "panel/settings_panel.h"
#include "platform/midi/midi_ports.h"
#include "ui/translate.h"
#include "windows/control_surface.h"
#include "windows/monitor.h"
#include "windows/score_window.h"

wxDEFINE_EVENT(engineNotifyEvent, wxCommandEvent);

namespace {
constexpr int kMarkTicks = 3;

// The pump works only once the documents and the three windows are there.
bool pumpReady() {
  TavuSolution* solution = currentSolution;
  return solution && solution->user && solution->hardware && controlSurfaceWindow && monitorWindow && scoreWindow;
}

void refreshTreeLabels(tavuTree* tree) {
  if (tree) refreshLabelsRecursive(*tree, tree->GetRootItem());
}
}  // namespace

void wakeMainFrame() {
  // Any thread: only the published frame is read (the documents are swapped
  // on the GUI thread, so readiness is judged by the drain), and the
  // toolkit's queue takes the event.
  tavuDurmelin* frame = mainFrame;
  if (!frame) return;
  auto* event = new wxCommandEvent(engineNotifyEvent, frame->GetId());
  event->SetEventObject(frame);
  // Not through the virtual call: a window that goes without its close
  // stays published while a class derived from it is torn down.
  frame->wxEvtHandler::QueueEvent(event);
}

void tavuDurmelin::onEngineEvent(wxCommandEvent&) { drainEngineMessages(); }

void tavuDurmelin::followNoteNames() {
  const TavuSolution* solution = currentSolution;
  if (!solution || !solution->user) return;
  const TavuUtilisateur& user = *solution->user;
  if (user.nomnote == labelledNoteNaming && user.offsetprog == labelledProgrammeNumbering) return;
  labelledNoteNaming = user.nomnote;
  labelledProgrammeNumbering = user.offsetprog;
  for (tavuTree* tree : {static_cast<tavuTree*>(hardwareTreeCtrl.get()), static_cast<tavuTree*>(userTreeCtrl.get()),
                         static_cast<tavuTree*>(translatorTreeCtrl.get()), static_cast<tavuTree*>(scoreTreeCtrl.get())})
    if (tree) refreshNoteNameLabels(*tree);
  showTransposition(*this);
  if (tavuScore* score = scoreWindow; score && score->IsShown()) {
    lockScoreMutex();
    score->redrawScore(true);
    unlockScoreMutex();
  }
}

namespace {
// A note played while the page's pitch field learns is written into it,
// whose change marks the page.
void learnPitch(int pitch) {
  const TavuUtilisateur* user = currentSolution->user.get();
  if (!pitchLearnField || !pitchLearnActive || !user) return;
  pitchLearnField->SetValue(
      wxString::FromUTF8(formatNote(pitch, user->nomnote, user->transpose, user->offsetprog, true, true)));
}

void showKeyMarks(tavuClavier& monitor) {
  keyMarkTable.take([&monitor](KeyMarkTable::Side side, int channel, int pitch, int look) {
    side == KeyMarkTable::marked ? monitor.setKeyMarkIn(pitch, channel, look)
                                 : monitor.setKeyMarkOut(pitch, channel, look);
  });
}

// The open mixer shows what the engine set; no event, so the page neither
// changes nor writes the volume back.
void followVolume(wxSlider* slider, int volume) {
  if (slider && slider->GetValue() != volume) slider->SetValue(volume);
}
}  // namespace

void tavuDurmelin::drainEngineMessages() {
  if (!pumpReady()) return;
  tavuClavier& monitor = *monitorWindow;
  tavuScore& score = *scoreWindow;
  GuiMessage message;
  while (popGuiMessage(message)) {
    const bool monitorShown = monitor.IsShown();
    const bool scoreShown = score.IsShown();
    countActivity(message.code);
    const int kind = message.kind;
    const int pitch = message.data1;
    const int channel = message.channel;
    switch (message.code) {
      case GUI_MIDI_IN:
      case GUI_MIDI_OUT: {
        const bool in = message.code == GUI_MIDI_IN;
        if (kind == kindAllNotesOff) {
          if (monitorDirty) {
            monitorDirty = false;
            monitor.redrawIfDirty();
          }
          break;
        }
        if (kind != kindNoteOn && kind != kindNoteOff && kind != kindProgramChange && kind != kindDamper) break;
        if (in && kind == kindNoteOn) learnPitch(pitch);
        const bool note = kind == kindNoteOn || kind == kindNoteOff;
        if (!in && note && scoreShown && message.a != -1)
          score.showScorePosition(message.a, message.b, kind == kindNoteOn, false, false);
        if (monitorShown && (in || !note || pitch > 0)) {
          if (kind == kindNoteOn)
            in ? monitor.showInNoteOn(pitch, channel, message.data2)
               : monitor.showOutNoteOn(pitch, channel, message.data2);
          if (kind == kindNoteOff) in ? monitor.showInNoteOff(pitch, channel) : monitor.showOutNoteOff(pitch, channel);
          if (kind == kindProgramChange)
            in ? monitor.showInProgram(pitch, channel) : monitor.showOutProgram(pitch, channel);
          if (kind == kindDamper)
            in ? monitor.showInPedal(pitch, channel, message.data2)
               : monitor.showOutPedal(pitch, channel, message.data2);
        }
        monitorDirty = true;
        break;
      }
      case GUI_CHANNEL_VOLUME: {
        if (channel < 0 || channel >= 16) break;
        const int volume = currentSolution->user->trackVolume[channel];
        followVolume(mixerSliderCtrls[channel], volume);
        setStatusMessage(
            wxString::Format(tr("Volume %s = %d"), wxString::FromUTF8(formatTrackName(channel)), volume).utf8_string());
        break;
      }
      case GUI_MASTER_VOLUME:
        followVolume(masterSliderCtrl, currentSolution->user->maitre);
        break;
      case GUI_KEY_MARKS:
        showKeyMarks(monitor);
        break;
      case GUI_KEYBOARD_PICTURE:
        monitor.redrawKeyboard(false);
        break;
      case GUI_KEYBOARD_RESET:
        monitor.redrawKeyboard(true);
        break;
      case GUI_TICK:
        reportFailedVstPlugins();
        reportJackServerStop();
        // Asked outside the pump: the question's own event loop would
        // drain the ring from inside this one.
        if (pluginQuestion)
          if (std::vector<std::string> refused = takeRefusedPlugins(); !refused.empty())
            CallAfter([this, refused] { pluginQuestion(refused); });
        // A keyboard unplugged lets go of its keys: at once when the MIDI
        // system tells of it, else found within a second.
        if (platform::midi::takeDeviceDeparture() || platform::msUntil(lastDeviceCheck, platform::nowMs()) >= 1000) {
          lastDeviceCheck = platform::nowMs();
          releaseVanishedMidiInputs();
        }
        break;
      case GUI_SHOW_SCORE:
        score.Raise();
        break;
      case GUI_TRANSPOSITION:
        refreshTreeLabels(userTreeCtrl);
        refreshTreeLabels(translatorTreeCtrl);
        refreshTreeLabels(scoreTreeCtrl);
        break;
      case GUI_SCORE_RESYNC:
        if (scoreShown && message.a != -1) {
          lockScoreMutex();
          score.redrawScore(true);
          unlockScoreMutex();
        }
        break;
      case GUI_RESTART_HARDWARE: {
        wxBusyCursor busy;
        restartHardware();
        break;
      }
      case GUI_LOAD_SCORE: {
        // The files' command loads it, with the question a replace asks.
        wxCommandEvent load(wxEVT_MENU, ID_LOAD_ASKED_SCORE);
        load.SetEventObject(this);
        ProcessWindowEvent(load);
        break;
      }
      default:
        if (message.code >= GUI_VOICE_PLAYING && message.code < GUI_SCORE_RESYNC && scoreShown && message.a != -1) {
          const int report = (message.code - GUI_VOICE_PLAYING) / 4;  // playing, moved, next
          lockScoreMutex();
          score.showScorePosition(message.a, message.b, report == 0, report <= 1, report == 2);
          unlockScoreMutex();
        }
        break;
    }
  }
  // Marks whose message a full ring dropped are shown all the same.
  showKeyMarks(monitor);
}

void tavuDurmelin::countActivity(int code) {
  if (code == GUI_TRIGGER) {
    triggerMarkCount = kMarkTicks;
    return;
  }
  if (code != GUI_TICK) {
    trafficMarkCount = kMarkTicks;
    return;
  }
  if (triggerMarkCount > 0) {
    if (triggerMarkCount == kMarkTicks) {
      setActivityMark("O");
      activityMarkBlank = false;
    }
    --triggerMarkCount;
    trafficMarkCount = 0;
  } else if (trafficMarkCount > 0) {
    if (trafficMarkCount == kMarkTicks) {
      setActivityMark("+");
      activityMarkBlank = false;
    }
    --trafficMarkCount;
  } else if (!activityMarkBlank) {
    setActivityMark("");
    activityMarkBlank = true;
  }
  refreshStatusBar(*this);
}

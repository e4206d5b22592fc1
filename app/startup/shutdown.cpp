#include "app/startup/shutdown.h"

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include "app/edit/item_clipboard.h"
#include "app/files/document_loading.h"
#include "app/help/help_book.h"
#include "app/shell/main_frame.h"
#include "app/shell/performance_windows.h"
#include "app/shell/window_globals.h"
#include "app/startup/run_marker.h"
#include "engine/audio/audio_recorder.h"
#include "engine/audio/background_playback.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "ui/config_store.h"
#include "ui/document_files.h"
#include "ui/panel_pages.h"
#include "ui/stored_sash.h"
#include "ui/translate.h"
#include "ui/window_place.h"
#include "windows/control_surface.h"
#include "windows/monitor.h"
#include "windows/score_window.h"
#include "windows/vst_frame.h"

namespace {
// The question, with the saves a Yes asks for; false keeps the program open.
bool askToClose(tavuDurmelin& frame) {
  TavuSolution& solution = *currentSolution;
  bool anyModified = false;
  for (int kind = 0; kind < 4; ++kind) anyModified = anyModified || isDocumentModified(solution, kind);
  if (!anyModified) return wxMessageBox(tr("quitter?"), tr("Sorvalinte"), wxYES_NO | wxICON_QUESTION, &frame) == wxYES;
  // A save that did not happen keeps the program open rather than lose the
  // changes.
  return askToSaveBeforeReplacing(frame, {userDocument, scoreDocument, translatorDocument, hardwareDocument});
}

void stopEngineThreads(tavuDurmelin& frame) {
  // The event processor leaves its wait on the entry this pushes.
  wakeConsumers();
  if (frame.eventProcessorThread) frame.eventProcessorThread->stop();
  frame.eventProcessorThread.reset();
  clockThread = nullptr;
  if (frame.clockTimer) frame.clockTimer->stop();
  frame.clockTimer.reset();
}

// Where the user left the window; a minimised one, or one never on the
// screen in this run, keeps the place the last run stored.
void storePlace(wxConfigBase& config, const wxString& name, wxTopLevelWindow* window, bool withSize) {
  wxRect place;
  if (window && !window->IsIconized() && leftPlace(*window, place)) writeWindowRect(config, name, place, withSize);
}

void writeConfiguration(tavuDurmelin& frame) {
  wxConfigBase& config = *frame.configStore;
  wxMenuBar& menus = *frame.GetMenuBar();
  config.Write("info/detectversion", menus.IsChecked(ID_DETECT_UPDATES));
  tavuClavier* monitor = monitorWindow;
  tavuSouris* surface = controlSurfaceWindow;
  tavuScore* score = scoreWindow;
  config.Write("view/keyboard", monitor && monitor->IsShown());
  config.Write("view/mouse", surface && surface->IsShown());
  config.Write("view/score", score && score->IsShown());
  if (tavuVst* firstVst = firstVstWindow()) config.Write("view/vst", firstVst->IsShown());
  config.Write("log/verbose", menus.IsChecked(ID_COLLECT_LOGS));
  config.Write("view/pad", frame.notebook->GetSelection());
  config.Write("fic/solution", frame.solutionFileName);
  config.Write("fic/hardware", wxString::FromUTF8(currentSolution->filehardware));
  config.Write("fic/mapper", wxString::FromUTF8(currentSolution->filemapper));
  config.Write("fic/user", wxString::FromUTF8(currentSolution->fileuser));
  config.Write("fic/score", wxString::FromUTF8(currentSolution->filescore));
  if (frame.fileHistory) frame.fileHistory->Save(config);
  if (!frame.IsIconized()) {
    storePlace(config, "main", &frame, true);
    config.Write("view/maxmain", frame.IsMaximized());
    // A sash that only followed the window's sizes keeps the last choice.
    if (sashDragged(*frame.mainSplitter)) config.Write("view/vsashmain", frame.mainSplitter->GetSashPosition());
    if (sashDragged(*frame.rightSplitter)) config.Write("view/hsashmain", frame.rightSplitter->GetSashPosition());
  }
  storePlace(config, "keyboard", monitor, false);
  storePlace(config, "mouse", surface, true);
  storePlace(config, "score", score, true);
}

void onClose(tavuDurmelin& frame, wxCloseEvent& event) {
  if (event.CanVeto() && currentSolution && !askToClose(frame)) {
    event.Veto();
    return;
  }
  if (currentSolution) {
    stopEngineThreads(frame);
    clearPage();
    writeConfiguration(frame);
    frame.fileHistory.reset();
    // Stored before any device stops: a device that hangs in its close no
    // longer loses it.
    frame.configStore->Flush();
    frame.itemClipboard->clear();
    frame.helpController.reset();
    {
      wxLogNull quiet;  // what the closes report no longer reaches anyone
      destroyMouseWindow();
      destroyScoreWindow();
      destroyVstWindows();
      destroyMonitorWindow();
      closeAllPorts();
      // Threads of the engine's own that static destruction must not meet.
      stopBackgroundPlaybackThreads();
      waitForAudioRecordings();
      frame.configStore->Flush();
      frame.configStore.reset();
      freeSolution(currentSolution.exchange(nullptr));
    }
  }
  removeRunMark(userDataFolder());
  mainFrame = nullptr;
  frame.Destroy();
}
}  // namespace

void bindClose(tavuDurmelin& frame) {
  frame.Bind(wxEVT_CLOSE_WINDOW, [&frame](wxCloseEvent& event) { onClose(frame, event); });
  frame.Bind(
      wxEVT_MENU, [&frame](wxCommandEvent&) { frame.Close(); }, wxID_EXIT);
}

bool storeConfiguration(tavuDurmelin& frame) {
  if (!currentSolution || !frame.configStore) return false;
  writeConfiguration(frame);
  return frame.configStore->Flush();
}

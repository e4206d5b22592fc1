// The main window's close: the questions, then the engine stopped, the
// configuration stored and everything torn down in order.

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include "app/edit/item_clipboard.h"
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
#include "windows/control_surface.h"
#include "windows/monitor.h"
#include "windows/score_window.h"
#include "windows/vst_frame.h"

bool tavuDurmelin::askToClose() {
  TavuSolution& solution = *currentSolution;
  bool anyModified = false;
  for (int kind = 0; kind < 4; ++kind) anyModified = anyModified || isDocumentModified(solution, kind);
  if (!anyModified) return wxMessageBox(tr("quitter?"), tr("Sorvalinte"), wxYES_NO | wxICON_QUESTION, this) == wxYES;
  // A save that did not happen keeps the program open rather than lose the
  // changes.
  return askToSaveBeforeReplacing({userDocument, scoreDocument, translatorDocument, hardwareDocument});
}

void tavuDurmelin::onClose(wxCloseEvent& event) {
  if (event.CanVeto() && currentSolution && !askToClose()) {
    event.Veto();
    return;
  }
  if (currentSolution) {
    stopEngineThreads();
    clearPage();
    writeConfiguration();
    fileHistory.reset();
    // Stored before any device stops: a device that hangs in its close no
    // longer loses it.
    configStore->Flush();
    itemClipboard->clear();
    helpController.reset();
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
      configStore->Flush();
      configStore.reset();
      freeSolution(currentSolution.exchange(nullptr));
    }
  }
  removeRunMark(userDataFolder());
  mainFrame = nullptr;
  Destroy();
}

void tavuDurmelin::stopEngineThreads() {
  // The event processor leaves its wait on the entry this pushes.
  wakeConsumers();
  if (eventProcessorThread) eventProcessorThread->stop();
  eventProcessorThread.reset();
  clockThread = nullptr;
  if (clockTimer) clockTimer->stop();
  clockTimer.reset();
}

bool tavuDurmelin::storeConfiguration() {
  if (!currentSolution || !configStore) return false;
  writeConfiguration();
  return configStore->Flush();
}

void tavuDurmelin::writeConfiguration() {
  wxConfigBase& config = *configStore;
  wxMenuBar& menus = *GetMenuBar();
  config.Write("info/detectversion", menus.IsChecked(ID_DETECT_UPDATES));
  tavuClavier* monitor = monitorWindow;
  tavuSouris* surface = controlSurfaceWindow;
  tavuScore* score = scoreWindow;
  config.Write("view/keyboard", monitor && monitor->IsShown());
  config.Write("view/mouse", surface && surface->IsShown());
  config.Write("view/score", score && score->IsShown());
  if (tavuVst* firstVst = firstVstWindow()) config.Write("view/vst", firstVst->IsShown());
  config.Write("log/verbose", menus.IsChecked(ID_COLLECT_LOGS));
  config.Write("view/pad", notebook->GetSelection());
  config.Write("fic/solution", solutionFileName);
  config.Write("fic/hardware", wxString::FromUTF8(currentSolution->filehardware));
  config.Write("fic/mapper", wxString::FromUTF8(currentSolution->filemapper));
  config.Write("fic/user", wxString::FromUTF8(currentSolution->fileuser));
  config.Write("fic/score", wxString::FromUTF8(currentSolution->filescore));
  if (fileHistory) fileHistory->Save(config);
  if (!IsIconized()) {
    writeWindowRect(config, "main", GetRect(), true);
    // A sash that only followed the window's sizes keeps the last choice.
    if (sashDragged(*mainSplitter)) config.Write("view/vsashmain", mainSplitter->GetSashPosition());
    if (sashDragged(*rightSplitter)) config.Write("view/hsashmain", rightSplitter->GetSashPosition());
  }
  // A hidden window keeps the place it had.
  if (monitor && !monitor->IsIconized()) writeWindowRect(config, "keyboard", monitor->GetRect(), false);
  if (surface && !surface->IsIconized()) writeWindowRect(config, "mouse", surface->GetRect(), true);
  if (score && !score->IsIconized()) writeWindowRect(config, "score", score->GetRect(), true);
}

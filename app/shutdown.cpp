// The main window's close: the questions, then the engine stopped, the
// configuration stored and everything torn down in order.

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include "app/config_store.h"
#include "app/document_files.h"
#include "app/help_book.h"
#include "app/main_frame.h"
#include "app/panel_pages.h"
#include "app/performance_windows.h"
#include "app/run_marker.h"
#include "app/translate.h"
#include "app/window_globals.h"
#include "engine/audio/audio_recorder.h"
#include "engine/audio/background_playback.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/solution.h"
#include "windows/control_surface.h"
#include "windows/monitor.h"
#include "windows/score_window.h"
#include "windows/vst_frame.h"

namespace {
// User, score, translator, hardware: the order of the question and of its
// saves.
constexpr int kCloseOrder[] = {2, 1, 0, 3};

// The names of the modified documents, each followed by a space, in the
// order of the question; empty when none is modified.
wxString modifiedDocumentNames(TavuSolution& solution) {
  wxString names;
  for (int kind : kCloseOrder)
    if (isDocumentModified(solution, kind)) names << tr(documentFile(kind).tabTitle) << " ";
  return names;
}
}  // namespace

bool tavuDurmelin::askToClose() {
  TavuSolution& solution = *currentSolution;
  const wxString modified = modifiedDocumentNames(solution);
  if (modified.empty())
    return wxMessageBox(tr("quitter?"), tr("Sorvalinte"), wxYES_NO | wxICON_QUESTION, this) == wxYES;
  const wxString question = modified + " : " + tr("Sauvegarder avant de fermer ?");
  const int answer = wxMessageBox(question, tr("Modification"), wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
  if (answer == wxCANCEL) return false;
  if (answer != wxYES) return true;
  // Each only while still modified.
  for (int kind : kCloseOrder)
    if (isDocumentModified(solution, kind)) saveDocument(kind, false);
  // A save that did not happen (a cancelled chooser, a failed write) keeps
  // the program open rather than lose the changes.
  for (int kind : kCloseOrder)
    if (isDocumentModified(solution, kind)) return false;
  return true;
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
    // Stored before any device stops: a device that hangs in its close no
    // longer loses it.
    configStore->Flush();
    freeClipboardItem();
    helpController.reset();
    clipboardKind = -1;
    clipboardRecord = nullptr;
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
  fileHistory.reset();
  if (!IsIconized()) {
    writeWindowRect(config, "main", GetRect(), true);
    config.Write("view/vsashmain", mainSplitter->GetSashPosition());
    config.Write("view/hsashmain", rightSplitter->GetSashPosition());
  }
  // A hidden window keeps the place it had.
  if (monitor && !monitor->IsIconized()) writeWindowRect(config, "keyboard", monitor->GetRect(), false);
  if (surface && !surface->IsIconized()) writeWindowRect(config, "mouse", surface->GetRect(), true);
  if (score && !score->IsIconized()) writeWindowRect(config, "score", score->GetRect(), true);
}

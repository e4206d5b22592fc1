/*
 * Ties the main window's menu ids to the functions that carry them out, handing each the window.
 * Commands on the front document take its kind from currentTab when they run, and the tab change
 * bound here has showFrontTab keep that number up to date. Undo and redo share one function, told
 * apart by its third argument. The functions called do the asking, loading and saving themselves.
 */
#include "app/files/file_commands.h"

#include <wx/notebook.h>

#include "app/files/document_loading.h"
#include "app/files/document_saving.h"
#include "app/files/solution_commands.h"
#include "app/files/undo_history.h"
#include "app/shell/main_frame.h"
#include "engine/records/document_kind.h"

namespace {
bool tabIsDocument(const tavuDurmelin& frame) { return frame.currentTab >= 0 && frame.currentTab < 4; }
}  // namespace

void bindFileCommands(tavuDurmelin& frame) {
  // The command is copied into the handler, while the window is held by reference: the handler is
  // bound on that same window and so does not outlive it.
  const auto bind = [&frame](int id, auto command) {
    frame.Bind(
        wxEVT_MENU, [&frame, command](wxCommandEvent&) { command(frame); }, id);
  };
  bind(ID_OPEN_TRANSLATOR, [](tavuDurmelin& window) { openDocument(window, translatorDocument); });
  bind(ID_OPEN_SCORE, [](tavuDurmelin& window) { openDocument(window, scoreDocument); });
  bind(ID_OPEN_USER, [](tavuDurmelin& window) { openDocument(window, userDocument); });
  bind(ID_OPEN_HARDWARE, [](tavuDurmelin& window) { openDocument(window, hardwareDocument); });
  bind(wxID_OPEN, [](tavuDurmelin& window) {
    if (tabIsDocument(window)) openDocument(window, window.currentTab);
  });
  bind(ID_NEW_DOCUMENT, [](tavuDurmelin& window) {
    if (tabIsDocument(window)) newDocument(window, window.currentTab);
  });
  bind(wxID_SAVE, [](tavuDurmelin& window) { saveDocument(window, window.currentTab, false); });
  bind(wxID_SAVEAS, [](tavuDurmelin& window) {
    if (chooseDocumentFile(window, window.currentTab)) saveDocument(window, window.currentTab, false);
  });
  bind(ID_EXPORT_XML, [](tavuDurmelin& window) {
    if (chooseDocumentFile(window, window.currentTab)) saveDocument(window, window.currentTab, true);
  });
  bind(ID_SAVE_ALL_TABS, saveAllDocuments);
  bind(ID_SAVE_SOLUTION, saveSolutionAndReport);
  bind(ID_SAVE_SOLUTION_AS, saveSolutionUnderNewName);
  bind(ID_OPEN_SOLUTION, chooseAndOpenSolution);
  bind(ID_NEW_SOLUTION, startNewSolution);
  bind(ID_IMPORT_MIDI, chooseAndImportMidi);
  bind(ID_LOAD_ASKED_SCORE, loadScoreAskedByTuning);
  // The selected item, shown again from the restored document, is the page.
  bind(wxID_UNDO, [](tavuDurmelin& window) { updateUndoHistory(window, false, true, window.currentTab); });
  bind(wxID_REDO, [](tavuDurmelin& window) { updateUndoHistory(window, false, false, window.currentTab); });
  // One binding covers the nine recent-file ids, and the subtraction turns an id into a list
  // position: wxID_FILE1 gives 0, wxID_FILE3 gives 2.
  frame.Bind(
      wxEVT_MENU, [&frame](wxCommandEvent& event) { openRecentEntry(frame, event.GetId() - wxID_FILE1); }, wxID_FILE1,
      wxID_FILE9);
  frame.Bind(
      wxEVT_NOTEBOOK_PAGE_CHANGED, [&frame](wxBookCtrlEvent&) { showFrontTab(frame); }, ID_NOTEBOOK);
}

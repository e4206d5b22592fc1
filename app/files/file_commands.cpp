#include "app/files/file_commands.h"

#include <wx/notebook.h>

#include "app/shell/main_frame.h"
#include "engine/records/document_kind.h"

namespace {
bool tabIsDocument(const tavuDurmelin& frame) { return frame.currentTab >= 0 && frame.currentTab < 4; }
}  // namespace

void bindFileCommands(tavuDurmelin& frame) {
  const auto bind = [&frame](int id, auto command) {
    frame.Bind(wxEVT_MENU, [&frame, command](wxCommandEvent&) { command(frame); }, id);
  };
  bind(ID_OPEN_TRANSLATOR, [](tavuDurmelin& window) { window.openDocument(translatorDocument); });
  bind(ID_OPEN_SCORE, [](tavuDurmelin& window) { window.openDocument(scoreDocument); });
  bind(ID_OPEN_USER, [](tavuDurmelin& window) { window.openDocument(userDocument); });
  bind(ID_OPEN_HARDWARE, [](tavuDurmelin& window) { window.openDocument(hardwareDocument); });
  bind(wxID_OPEN, [](tavuDurmelin& window) {
    if (tabIsDocument(window)) window.openDocument(window.currentTab);
  });
  bind(ID_NEW_DOCUMENT, [](tavuDurmelin& window) {
    if (tabIsDocument(window)) window.newDocument(window.currentTab);
  });
  bind(wxID_SAVE, [](tavuDurmelin& window) { window.saveDocument(window.currentTab, false); });
  bind(wxID_SAVEAS, [](tavuDurmelin& window) {
    if (window.chooseDocumentFile(window.currentTab)) window.saveDocument(window.currentTab, false);
  });
  bind(ID_EXPORT_XML, [](tavuDurmelin& window) {
    if (window.chooseDocumentFile(window.currentTab)) window.saveDocument(window.currentTab, true);
  });
  bind(ID_SAVE_ALL_TABS, saveAllDocuments);
  bind(ID_SAVE_SOLUTION, [](tavuDurmelin& window) { window.saveSolutionAndReport(); });
  bind(ID_SAVE_SOLUTION_AS, saveSolutionUnderNewName);
  bind(ID_OPEN_SOLUTION, chooseAndOpenSolution);
  bind(ID_NEW_SOLUTION, startNewSolution);
  bind(ID_IMPORT_MIDI, chooseAndImportMidi);
  // The selected item, shown again from the restored document, is the page.
  bind(wxID_UNDO, [](tavuDurmelin& window) { window.updateUndoHistory(false, true, window.currentTab); });
  bind(wxID_REDO, [](tavuDurmelin& window) { window.updateUndoHistory(false, false, window.currentTab); });
  frame.Bind(
      wxEVT_MENU, [&frame](wxCommandEvent& event) { openRecentEntry(frame, event.GetId() - wxID_FILE1); }, wxID_FILE1,
      wxID_FILE9);
  frame.Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [&frame](wxBookCtrlEvent&) { frame.showFrontTab(); }, ID_NOTEBOOK);
}

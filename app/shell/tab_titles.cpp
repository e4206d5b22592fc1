/*
 * Derives the titles of pages 0 to 3 from the current solution, with an asterisk on a modified
 * document, and passes the score's own name, marked likewise, to the stored score window title.
 */
#include "app/shell/tab_titles.h"

#include "app/shell/window_titles.h"
#include "engine/solution.h"
#include "ui/document_files.h"
#include "ui/translate.h"

namespace {
// The tab's text, replaced only when it changes.
void setTabTitle(wxNotebook& notebook, TavuSolution& solution, int kind) {
  // kind is both page index and document number, so pages must stand in document order. The cast
  // also turns away a negative kind.
  if (static_cast<size_t>(kind) >= notebook.GetPageCount()) return;
  const wxString name = tr(documentFile(kind).tabTitle);
  const wxString title = isDocumentModified(solution, kind) ? wxString::Format("%s*", name) : name;
  if (notebook.GetPageText(kind) != title) notebook.SetPageText(kind, title);
}
}  // namespace

void updateTabTitles(wxNotebook& notebook) {
  TavuSolution* solution = currentSolution;
  if (!solution) return;
  setTabTitle(notebook, *solution, 0);
  setTabTitle(notebook, *solution, 1);
  if (solution->score) {
    const wxString name = trStored(solution->score->name);
    updateScoreTitle(solution->score->modified ? wxString::Format("%s *", name) : name);
  }
  setTabTitle(notebook, *solution, 2);
  setTabTitle(notebook, *solution, 3);
}

/*
 * Stars the notebook tabs of modified documents and hands the score's name, starred likewise, to
 * updateScoreTitle. Nothing here watches the flags: updateTabTitles must be called again after one
 * changes.
 */
#include "app/tab_titles.h"

#include <wx/translation.h>

#include "app/window_titles.h"
#include "engine/solution.h"

namespace {
// The tab's text, replaced only when it changes.
void setTabTitle(wxNotebook& notebook, int tab, const char* kindName, bool modified) {
  // Skips a page the notebook does not have; the cast makes a negative index huge, so it is
  // skipped too.
  if (static_cast<size_t>(tab) >= notebook.GetPageCount()) return;
  const wxString name = wxGetTranslation(kindName);
  const wxString title = modified ? wxString::Format("%s*", name) : name;
  if (notebook.GetPageText(tab) != title) notebook.SetPageText(tab, title);
}
}  // namespace

void updateTabTitles(wxNotebook& notebook) {
  TavuSolution* solution = currentSolution;
  if (!solution) return;
  setTabTitle(notebook, 0, "Translateur", solution->translator && solution->translator->modified);
  setTabTitle(notebook, 1, "Partition", solution->score && solution->score->modified);
  if (solution->score) {
    const wxString name = wxString::FromUTF8(solution->score->name);
    // A modified score named "Suite" gives "Suite *", with a space that the tabs leave out.
    updateScoreTitle(solution->score->modified ? wxString::Format("%s *", name) : name);
  }
  setTabTitle(notebook, 2, "Utilisateur", solution->user && solution->user->modified);
  setTabTitle(notebook, 3, "Materiel", solution->hardware && solution->hardware->modified);
}

/*
 * Composes the window titles from translated words. The score title is only stored here, and
 * scoreWindowTitle hands out a copy for the caller to apply.
 */
#include "app/shell/window_titles.h"

#include <wx/translation.h>

#include <mutex>

#include "engine/engine_locks.h"

namespace {
wxString wantedScoreTitle;  // under logMutex
}

void updateScoreTitle(const wxString& scoreName) {
  const wxString title =
      wxString::Format("%s / %s : %s", wxGetTranslation("Sorvalinte"), wxGetTranslation("Partition"), scoreName);
  // The text is built before the lock, which then covers just the assignment.
  std::lock_guard lock(logMutex);
  wantedScoreTitle = title;
}

wxString scoreWindowTitle() {
  std::lock_guard lock(logMutex);
  return wantedScoreTitle;
}

void updateFrameTitle(wxFrame& frame) {
  const wxString title =
      wxString::Format("%s / %s", wxGetTranslation("Sorvalinte"), wxGetTranslation("Fenetre principale"));
  if (frame.GetTitle() != title) frame.SetTitle(title);
}

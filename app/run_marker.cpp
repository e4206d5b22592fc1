#include "app/run_marker.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace {
// Not the first-start marker "start.tmp", which the start-up removes.
wxString markFile(const wxString& userDataDir) { return wxFileName(userDataDir, "running.tmp").GetFullPath(); }
}  // namespace

bool markRunStart(const wxString& userDataDir) {
  const wxString mark = markFile(userDataDir);
  const bool left = wxFileExists(mark);
  wxLogNull quiet;  // a run without its mark is only the less protected
  wxFFile(mark, "w");
  return left;
}

void removeRunMark(const wxString& userDataDir) {
  wxLogNull quiet;
  wxRemoveFile(markFile(userDataDir));
}

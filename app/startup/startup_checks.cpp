/*
 * Turns a leftover marker file into the setting that makes the assistant run, then moves an export
 * script out of the user data folder. startUp calls runStartupChecks once the configuration is
 * open and before it reads "view/intro", so the marker takes effect in the same start.
 */
#include "app/startup/startup_checks.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <vector>

wxString exportScriptFolder() {
  wxFileName folder = wxFileName::DirName(wxStandardPaths::Get().GetDocumentsDir());
  for (const char* part : {"Myriad Documents", "Settings", "Scripts", "File", "Export"}) folder.AppendDir(part);
  return folder.GetPath();
}

void runStartupChecks(wxConfigBase& config, const wxString& userDataDir) {
  const wxString marker = wxFileName(userDataDir, "start.tmp").GetFullPath();
  if (wxFileExists(marker)) {
    config.Write("view/intro", true);
    wxLogNull quiet;  // a marker that stays only means the assistant runs again
    wxRemoveFile(marker);
  }
  const wxString scripts = exportScriptFolder();
  // The folder is not created here: until it exists, the script stays in the user data folder and
  // each start tries again.
  if (wxDirExists(scripts)) copyFolder(userDataDir, "exportSorvalinte.mys", scripts);
}

void copyFolder(const wxString& source, const wxString& pattern, const wxString& destination) {
  wxDir dir;
  {
    wxLogNull quiet;  // the toolkit's own message would come before ours
    dir.Open(source);
  }
  if (!dir.IsOpened()) {
    wxLogError("Error read dir %s", source);
    return;
  }
  std::vector<wxString> names;
  wxString name;
  // Names are gathered first, since removing files during the enumeration could disturb it.
  for (bool more = dir.GetFirst(&name, pattern, wxDIR_FILES); more; more = dir.GetNext(&name)) names.push_back(name);
  for (const wxString& file : names) {
    const wxString from = wxFileName(source, file).GetFullPath();
    const wxString to = wxFileName(destination, file).GetFullPath();
    // An existing file of that name is replaced. The source goes only after a successful copy, so
    // a failure never loses it.
    if (!wxCopyFile(from, to, true)) {
      wxLogError("Error copy %s to %s", from, to);
    } else if (!wxRemoveFile(from)) {
      wxLogError("Error remove %s", from);
    }
  }
}

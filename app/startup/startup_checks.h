#pragma once
// What the start-up looks for in the per-user data folder: the first-start
// marker and the export script of an outside score editor.

#include <wx/confbase.h>
#include <wx/string.h>

// The folder where the outside score editor reads its export scripts.
wxString exportScriptFolder();

void runStartupChecks(wxConfigBase& config, const wxString& userDataDir);

// Moves every file of `source` (not its folders) whose name matches
// `pattern` into `destination`; a file that cannot be copied stays.
void copyFolder(const wxString& source, const wxString& pattern, const wxString& destination);

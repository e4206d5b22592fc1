#pragma once
// A toolkit assertion that fails in a release build goes to the log: the
// toolkit's own dialog would stop the performance until someone answers it.

#include <wx/string.h>

// A handler for wxSetAssertHandler; any thread.
void logToolkitAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                         const wxString& message);

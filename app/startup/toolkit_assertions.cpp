#include "app/startup/toolkit_assertions.h"

#include <wx/log.h>

void logToolkitAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                         const wxString& message) {
  // At the debug level the log writes to the standard error and never
  // opens a window of its own.
  wxLogDebug("%s", wxString::Format("Toolkit assertion \"%s\" failed in %s (%s:%d): %s", condition, function, file,
                                    line, message));
}

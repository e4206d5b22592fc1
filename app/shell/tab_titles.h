#pragma once
// The notebook's tab titles, which mark a document with unsaved changes.

#include <wx/notebook.h>

// Also refreshes the score window's title. Nothing without a solution.
void updateTabTitles(wxNotebook& notebook);

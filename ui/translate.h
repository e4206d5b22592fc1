#pragma once
// The program's texts are French message ids, translated where they show.

#include <wx/translation.h>

inline wxString tr(const char* id) { return wxGetTranslation(id); }

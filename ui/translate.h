#pragma once
// The program's texts are French message ids, translated where they show.

#include <wx/translation.h>

#include <string>

inline wxString tr(const char* id) { return wxGetTranslation(id); }

// A text stored in a file the program ships (an example score's title or
// description), shown in the user's language when the catalogues have it.
inline wxString trStored(const std::string& text) {
  return text.empty() ? wxString() : wxGetTranslation(wxString::FromUTF8(text));
}

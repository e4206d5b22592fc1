#pragma once
// A number typed beyond a spin's range is brought back within it by the
// spin itself, without a word: what the help area says of it.

#include <wx/spinctrl.h>
#include <wx/string.h>

#include <map>
#include <string>

class SpinCorrections {
 public:
  // The note on the number the spin holds: the value it keeps and why, while
  // the typed number is out of range and once the spin has kept that value;
  // empty otherwise.
  wxString noteFor(const wxSpinCtrl& spin);
  void clear() { notes_.clear(); }

 private:
  struct Note {
    int kept;
    wxString text;
  };
  std::map<std::string, Note> notes_;
};

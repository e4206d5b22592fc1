#pragma once
// The small modal dialog in which the user types the key combination of a
// computer-keyboard shortcut; the settings page reads it back afterwards.

#include <wx/dialog.h>

#include <cstdint>

class tavuBouton : public wxDialog {
 public:
  tavuBouton(wxWindow* parent, wxWindowID id);

  void onKeyDown(wxKeyEvent& event);
  void onOk(wxCommandEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};

// The last combination typed in a dialog; -1 from its opening until a key.
std::int32_t getCapturedKeyCode();
std::int32_t getCapturedKeyModifiers();

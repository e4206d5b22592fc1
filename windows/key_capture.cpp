/*
 * A modal dialog that records the last key combination typed. The result lives in two file-level
 * values that outlast the dialog, so the caller reads it through the getters after closing; there
 * is one result for the whole program.
 */
#include "windows/key_capture.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/translate.h"
#include "windows/shortcut_keys.h"

namespace {
std::int32_t capturedKeyCode = -1;
std::int32_t capturedKeyModifiers = -1;
}  // namespace

// The only child is a button, which would take the keys first: the dialog
// looks at them before any child does.
// clang-format off
wxBEGIN_EVENT_TABLE(tavuBouton, wxDialog)
  EVT_CHAR_HOOK(tavuBouton::onKeyDown)
  EVT_BUTTON(wxID_OK, tavuBouton::onOk)
wxEND_EVENT_TABLE()
    // clang-format on

    tavuBouton::tavuBouton(wxWindow* parent, wxWindowID id)
    : wxDialog(parent, id, "MIDI bouton", wxPoint(200, 200), wxSize(200, 200), wxDEFAULT_DIALOG_STYLE, "dialog") {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, tr("Tapez la combinaison de touche,\npuis cliquer sur OK"),
                              wxDefaultPosition, wxDefaultSize, 0, "staticText"),
             0, wxALL | wxEXPAND, 5);
  auto* ok = new wxButton(this, wxID_OK, tr("OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  ok->SetToolTip(tr("Cliquer apres la saisie de la combinaison de touches."));
  sizer->Add(ok, 0, wxALL | wxEXPAND, 5);
  // Forgets the previous dialog's keys: -1 in both means none was typed.
  capturedKeyCode = -1;
  capturedKeyModifiers = -1;
  SetSizerAndFit(sizer);
}

// Each key replaces the one before. The event is not skipped, so Enter, Space and Escape are
// captured too and neither press the button nor close the dialog.
void tavuBouton::onKeyDown(wxKeyEvent& event) {
  capturedKeyCode = static_cast<std::int32_t>(shortcutKeyCode(event));
  capturedKeyModifiers = keyModifierMask(event);
}

void tavuBouton::onOk(wxCommandEvent&) { EndModal(wxID_OK); }

// Also holds what was typed when the dialog was closed without OK; only the dialog's result tells
// the two apart.
std::int32_t getCapturedKeyCode() { return capturedKeyCode; }
std::int32_t getCapturedKeyModifiers() { return capturedKeyModifiers; }

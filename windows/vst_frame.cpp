/*
 * Shows a plug-in's own editor inside a frame, with a menu to load and save its settings as FXP
 * files. openEditor embeds the editor in a child window, fits the frame to it and shows it.
 * Visibility depends on two flags, whether the editor is open and whether the window is wanted,
 * and closing the window clears just the second. The editor itself is let go when the frame is
 * destroyed.
 */
#include "windows/vst_frame.h"

#include <wx/icon.h>
#include <wx/menu.h>

#include <string>

#include "engine/audio/vst_slots.h"
#include "ui/file_chooser.h"
#include "ui/pictures.h"
#include "ui/translate.h"
#include "windows/x11_window.h"

namespace {
// Both spellings of the extension are listed because file names may be case-sensitive.
constexpr const char* kFxpFiles = "FXP (*.fxp)|*.fxp;*.FXP";

// The chosen file, or an empty path when the user cancelled.
std::string chooseFxp(wxWindow* parent, const char* title, bool save) {
  const FileChoice choice{tr(title), tr(kFxpFiles), wxEmptyString, wxEmptyString, save};
  wxString path;
  // Callers take an empty path as cancelled and do nothing.
  if (!fileChooser().choose(parent, choice, path)) return {};
  return path.utf8_string();
}
}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(tavuVst, wxFrame)
  EVT_CLOSE(tavuVst::onClose)
  EVT_MENU(wxID_OPEN, tavuVst::onLoadFxp)
  EVT_MENU(wxID_SAVE, tavuVst::onSaveFxp)
wxEND_EVENT_TABLE()
    // clang-format on

    tavuVst::tavuVst(wxWindow* parent, int slot, const wxString& titlePrefix)
    : wxFrame(parent, wxID_ANY, tr("VST"), wxDefaultPosition, wxSize(600, 600),
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN, "frame"),
      vstSlot(slot),
      editorHost(new wxWindow(this, wxID_ANY, wxPoint(0, 0), wxSize(500, 500), 0, "w")),
      titlePrefix(titlePrefix) {
  editorHost->Show();
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(drawFrameIcon()));
  SetIcon(icon);
  SetTitle(wxString::Format("%s / %s", tr("Sorvalinte"), tr("VST")));
  auto* fileMenu = new wxMenu;
  fileMenu->Append(wxID_OPEN, tr("Ouvrir FXP..."), tr("Charge des reglages au format FXP"));
  fileMenu->Append(wxID_SAVE, tr("Enregistrer FXP..."), tr("Enregister les reglages au format FXP"));
  auto* menus = new wxMenuBar;
  menus->Append(fileMenu, tr("&Fichier"));
  SetMenuBar(menus);
  // Keeps the frame hidden until openEditor succeeds.
  setWanted(false);
}

tavuVst::~tavuVst() {
  // The editor's window is a child of the host's: the plug-in must let it
  // go before the host's goes.
  if (editorOpen) closeVstEditor(vstSlot);
}

// Returns false when embedding fails, leaving title and size as they were.
bool tavuVst::openEditor() {
  int width = 0;
  int height = 0;
  std::string name;
  editorOpen = embedVstEditor(x11WindowOf(*editorHost), vstSlot, width, height, name);
  if (!editorOpen) return false;
  if (width > 0 && height > 0) {
    editorHost->SetSize(width, height);
    // Sizes the area inside the title bar and menu, so an editor of 800 by 300 fits exactly.
    // Without a reported size the editor's host fills the existing area instead.
    SetClientSize(width, height);
  } else {
    editorHost->SetSize(GetClientSize());
  }
  SetTitle(wxString::Format("%s %s", titlePrefix, wxString::FromUTF8(name)));
  // Comes after editorOpen is set, since setWanted shows the frame only when both flags are true.
  setWanted(true);
  return true;
}

// Opening does not show the window by itself; that takes setWanted. Closing hides it but keeps the
// wanted flag.
void tavuVst::setEditorOpen(bool open) {
  editorOpen = open;
  if (!open) Hide();
}

void tavuVst::setWanted(bool wanted) {
  this->wanted = wanted;
  Show(wanted && editorOpen);
}

void tavuVst::onClose(wxCloseEvent& event) {
  if (!event.CanVeto()) {
    Destroy();
    return;
  }
  event.Veto();
  // editorOpen is untouched, so a later setWanted(true) brings the same editor back without
  // embedding it again.
  setWanted(false);
}

void tavuVst::onLoadFxp(wxCommandEvent&) {
  const std::string path = chooseFxp(this, "Selectionner un fichier contenant des parametres.", false);
  if (!path.empty()) loadVstSettingsFromEditor(path, vstSlot);
}

void tavuVst::onSaveFxp(wxCommandEvent&) {
  const std::string path = chooseFxp(this, "Selectionner un fichier pour sauvegarder les paametres.", true);
  if (!path.empty()) saveVstSettingsFromEditor(path, vstSlot);
}

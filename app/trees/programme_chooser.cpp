/*
 * Lets the player pick a programme from a tree of preset lists in a modal dialog. The tree fills
 * itself from the current solution when constructed, and showProgrammeChooser fills it again if it
 * is marked stale before running the dialog. The OK button follows the selection, and both the
 * button and the activation of an item end in onOk. Ending the dialog only hides it, so the choice
 * can still be read with getSelectedProgramme.
 */
#include "app/trees/programme_chooser.h"

#include <wx/sizer.h>

#include "app/trees/tree_item_kinds.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/solution.h"
#include "ui/translate.h"

wxIMPLEMENT_DYNAMIC_CLASS(tavuDialogProg, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(tavuDialogProg, wxDialog)
  EVT_BUTTON(wxID_OK, tavuDialogProg::onOk)
  EVT_BUTTON(wxID_CANCEL, tavuDialogProg::onCancel)
  EVT_TREE_ITEM_ACTIVATED(tavuDialogProg::kTreeId, tavuDialogProg::onActivated)
  EVT_TREE_SEL_CHANGED(tavuDialogProg::kTreeId, tavuDialogProg::onSelChanged)
wxEND_EVENT_TABLE()
    // clang-format on

    tavuTreeProg::tavuTreeProg(wxWindow* parent, wxWindowID id)
    : tavuTree(parent, id) {
  buildProgrammeTree();
}

void tavuTreeProg::buildProgrammeTree() {
  TavuSolution* solution = currentSolution;
  if (!solution) return;
  removeAllItems();
  const wxTreeItemId root = AddRoot(tr("Liste personnalisable des programmes MIDI du materiel"));
  if (!solution->hardware) return;
  std::string name;
  // Called for its return value, the number of devices; the name it fills in is overwritten later.
  const int devices = getMidiOutDeviceName(0, name);
  const TavuMateriel& hardware = *solution->hardware;
  auto portText = [&](int port) {
    // A port with no device, or with a number past the devices present, is named by its place
    // counted from 1: port 2 shows 3.
    const int device = hardware.midiOutDevice[port];
    if (device >= 0 && device < devices) {
      getMidiOutDeviceName(device, name);
      return wxString::FromUTF8(name);
    }
    return wxString::Format("%s %d", tr("Port "), port + 1);
  };
  struct Folder {
    PresetList* list;
    wxString text;
  };
  // The lists belong to the solution and are only pointed to. Absent ones are null here, and the
  // loop below skips them along with the empty ones.
  std::vector<Folder> folders = {
      {solution->user ? &solution->user->progs : nullptr, tr("Utilisateur")},
      {solution->presetListGeneralMidi.get(), tr("General Midi")},
      {solution->presetListSoundfont.get(), tr("Dozidariv Ozeri SF2")},
  };
  for (int port = 0; port < kOutputPorts; ++port)
    folders.push_back({&solution->hardware->portPresets[port], port == kSynthPort ? tr("SF2") : portText(port)});
  for (const Folder& folder : folders) {
    if (!folder.list || folder.list->empty()) continue;
    // The item is made first, then its text is replaced by the folder's title.
    SetItemText(addPresetListItem(root, folder.list, indexOf(this)), folder.text);
  }
  Expand(root);
}

tavuDialogProg::tavuDialogProg(wxWindow* parent, wxWindowID id)
    : wxDialog(parent, id, tr("Programmes"), wxDefaultPosition, wxSize(450, 400), wxDEFAULT_DIALOG_STYLE, "dialog") {
  SetTitle(tr("Programmes (cf. configuration materielle et utilisateur)"));
  programmeTree = new tavuTreeProg(this, kTreeId);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(programmeTree, 1, wxEXPAND | wxALL, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(
      new wxButton(this, wxID_CANCEL, tr("Annuler"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button"),
      0, wxALL, 10);
  buttons->AddStretchSpacer(1);
  chooserOkButton =
      new wxButton(this, wxID_OK, tr("OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  chooserOkButton->Disable();
  buttons->Add(chooserOkButton, 0, wxALL, 10);
  sizer->Add(buttons, 0, wxEXPAND);
  SetSizer(sizer);
  // The tree was already filled by its constructor, but the first showing fills it again to match
  // the documents of that moment. Later showings reuse it unless the flag is set again.
  programmeTreeStale = true;
}

int tavuDialogProg::showProgrammeChooser() {
  if (programmeTreeStale) {
    programmeTreeStale = false;
    rebuildProgrammeTree();
  }
  return ShowModal();
}

void tavuDialogProg::rebuildProgrammeTree() {
  programmeTree->buildProgrammeTree();
  // Refilling removes the items, and the selection with them, so the button's state is worked out
  // afresh.
  chooserOkButton->Enable(getSelectedProgramme() != nullptr);
}

ProgrammeRecord* tavuDialogProg::getSelectedProgramme() const {
  const wxTreeItemId item = programmeTree->GetSelection();
  // The kind is tested before the record is fetched, because other items carry records of other
  // types.
  if (!item.IsOk() || programmeTree->getItemKind(item) != kindProgramme) return nullptr;
  return programmeTree->itemRecord<ProgrammeRecord>(item);
}

void tavuDialogProg::onOk(wxCommandEvent&) {
  // Needed even though the button is disabled without a programme: activating a folder arrives
  // here through onActivated.
  if (!getSelectedProgramme()) return;
  EndModal(wxID_OK);  // which hides it
}

void tavuDialogProg::onCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void tavuDialogProg::onActivated(wxTreeEvent&) {
  wxCommandEvent ok;
  onOk(ok);
}

void tavuDialogProg::onSelChanged(wxTreeEvent&) { chooserOkButton->Enable(getSelectedProgramme() != nullptr); }

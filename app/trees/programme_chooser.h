#pragma once
// The programme chooser: every list of programmes the system knows (the
// user's presets, the two built-in lists and each output port's presets)
// in a tree, from which the player picks one programme.

#include <wx/button.h>
#include <wx/dialog.h>

#include "app/trees/settings_tree.h"

class tavuTreeProg : public tavuTree {
 public:
  tavuTreeProg(wxWindow* parent, wxWindowID id);
  void buildProgrammeTree();
};

class tavuDialogProg : public wxDialog {
 public:
  static constexpr int kTreeId = 5000;

  tavuDialogProg(wxWindow* parent, wxWindowID id);

  // wxID_OK when a programme was chosen, wxID_CANCEL otherwise.
  int showProgrammeChooser();
  void rebuildProgrammeTree();
  // The selected programme; null for no selection, a folder or a set.
  ProgrammeRecord* getSelectedProgramme() const;

  void onOk(wxCommandEvent& event);
  void onCancel(wxCommandEvent& event);
  void onActivated(wxTreeEvent& event);
  void onSelChanged(wxTreeEvent& event);

  tavuTreeProg* programmeTree;
  wxButton* chooserOkButton;
  bool programmeTreeStale = true;

 private:
  wxDECLARE_DYNAMIC_CLASS_NO_COPY(tavuDialogProg);
  wxDECLARE_EVENT_TABLE();
  tavuDialogProg() = default;
};

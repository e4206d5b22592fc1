#pragma once
// The frame of one plug-in slot, into which the plug-in's own editor is
// embedded. It shows only while the user wants it and an editor is open;
// its menu loads and saves the plug-in's settings as FXP files.

#include <wx/frame.h>

class tavuVst : public wxFrame {
 public:
  // The prefix is the slot's, translated: the title puts the plug-in's
  // name after it.
  tavuVst(wxWindow* parent, int slot, const wxString& titlePrefix);
  ~tavuVst() override;

  // GUI thread; the hardware start calls both inside the engine lock.
  // openEditor embeds the slot's editor and shows the frame at its size;
  // false when the plug-in has no editor or it could not be embedded.
  bool openEditor();
  void setEditorOpen(bool open);
  void setWanted(bool wanted);

  bool editorOpen = false;
  int vstSlot;
  wxWindow* editorHost;
  bool wanted = false;
  wxString titlePrefix;

 private:
  void onClose(wxCloseEvent& event);
  void onLoadFxp(wxCommandEvent& event);
  void onSaveFxp(wxCommandEvent& event);

  wxDECLARE_EVENT_TABLE();
};

#pragma once
// The settings panel in the real main window, with the user's items
// selected as a click selects them and its controls driven as the user
// drives them.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "app/files/undo_history.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "engine/engine_locks.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "panel/settings_panel.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/tree_find.h"

class SettingsPanel : public MainWindowTest {
 protected:
  void SetUp() override {
    installSettingsPanelPages();
    open();
    settle();
  }
  ~SettingsPanel() override { installPanelPages(PanelPages{}); }
  tavuPanel& panel() { return *settingsPanel; }
  TavuUtilisateur& user() { return *currentSolution->user; }
  template <typename Control>
  Control* control(const char* name) {
    auto* found = dynamic_cast<Control*>(panel().pageControl(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  TavuMateriel& hardware() { return *currentSolution->hardware; }
  static tavuTree& treeOf(int document) {
    switch (document) {
      case hardwareDocument:
        return *hardwareTreeCtrl;
      case scoreDocument:
        return *scoreTreeCtrl;
      case translatorDocument:
        return *translatorTreeCtrl;
      default:
        return *userTreeCtrl;
    }
  }
  // The item of a record in the tree of its document, clicked.
  wxTreeItemId select(int kind, const void* record, int document = userDocument) {
    frame->notebook->SetSelection(document);
    settle(20);
    tavuTree& tree = treeOf(document);
    const wxTreeItemId item = findTreeItem(tree, kind, record);
    EXPECT_TRUE(item.IsOk()) << kind;
    tree.SelectItem(item);
    settle(20);
    return item;
  }
  // A change of the user's documents that Undo goes back to; the step's
  // layout compiles it as an edit's does.
  template <typename Change>
  void changeUser(Change&& change) {
    lockEngine();
    change(user());
    updateUndoHistory(*frame, true, true, userDocument);
    unlockEngine(false, false);
    userTreeCtrl->buildUserTree();
    settle(20);
  }
  // A change of the hardware document, its tree built again.
  template <typename Change>
  void changeHardware(Change&& change) {
    lockEngine();
    change(hardware());
    unlockEngine(false, false);
    hardwareTreeCtrl->buildHardwareTree();
    settle(20);
  }
  // Whether another thread could take the engine lock now: a question the
  // panel asks must come once it is free, or MIDI input waits on it.
  // The engine thread takes it now and then itself: free once in a while
  // is free; held by the caller, never.
  static bool engineLockFree() {
    return std::async(std::launch::async,
                      [] {
                        for (int attempt = 0; attempt < 200; ++attempt) {
                          if (engineMutex.try_lock()) {
                            engineMutex.unlock();
                            return true;
                          }
                          std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        }
                        return false;
                      })
        .get();
  }
  static void slide(wxSlider* slider, int value) {
    slider->SetValue(value);
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetEventObject(slider);
    event.SetInt(value);
    slider->ProcessWindowEvent(event);
  }
  static void setState(wxCheckBox* box, wxCheckBoxState state) {
    box->Set3StateValue(state);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(state);
    box->ProcessWindowEvent(event);
  }
  static void pick(wxFilePickerCtrl* picker, const std::string& path) {
    picker->SetPath(path);
    wxFileDirPickerEvent event(wxEVT_FILEPICKER_CHANGED, picker, picker->GetId(), path);
    picker->ProcessWindowEvent(event);
  }
  static void tick(wxCheckBox* box, bool ticked) {
    box->SetValue(ticked);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(ticked);
    box->ProcessWindowEvent(event);
  }
  // An entry picked from the list: a read-only combo reports it as a text
  // change.
  static void choose(wxComboBox* combo, int entry) {
    combo->SetSelection(entry);
    wxCommandEvent event(wxEVT_TEXT, combo->GetId());
    event.SetEventObject(combo);
    event.SetString(combo->GetValue());
    combo->ProcessWindowEvent(event);
  }
  static void type(wxSpinCtrl* spin, int value) {
    spin->SetValue(value);
    wxCommandEvent event(wxEVT_SPINCTRL, spin->GetId());
    event.SetEventObject(spin);
    event.SetInt(value);
    spin->ProcessWindowEvent(event);
  }
  void press(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
    settle(20);
  }
  bool okEnabled() const { return frame->okButton->IsEnabled(); }
  bool cancelEnabled() const { return frame->cancelButton->IsEnabled(); }
  bool documentCommandsEnabled() const { return frame->GetMenuBar()->IsEnabled(wxID_SAVEAS); }
};

#pragma once
// The main window with a file chooser that answers from a script, and its
// menu commands sent as the menus send them.

#include <memory>

#include "tests/app/main_window_fixture.h"
#include "tests/app/scripted_chooser.h"

class DocumentCommandTest : public MainWindowTest {
 protected:
  DocumentCommandTest() {
    auto owned = std::make_unique<ScriptedChooser>();
    chooser = owned.get();
    installFileChooser(std::move(owned));
  }
  ~DocumentCommandTest() override { installFileChooser(nullptr); }
  void command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame->ProcessWindowEvent(event);
  }

  ScriptedChooser* chooser = nullptr;
};

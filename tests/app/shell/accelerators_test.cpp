// The main window's accelerators, pressed on the keyboard: each reaches its
// command while the item is enabled and nothing while it is not.

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/uiaction.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "tests/app/main_window_fixture.h"

namespace {
// Stands in front of the window's own handlers and keeps every command.
class CommandRecorder : public wxEvtHandler {
 public:
  CommandRecorder() {
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { ids.push_back(event.GetId()); });
  }
  std::vector<int> ids;
};

class Accelerators : public MainWindowTest {
 protected:
  void SetUp() override {
    open();
    frame->PushEventHandler(&recorder);
    // Without a window manager the keyboard follows the pointer.
    const wxRect tree = frame->notebook->GetScreenRect();
    keyboard.MouseMove(tree.GetPosition() + wxPoint(tree.width / 2, tree.height / 2));
    frame->notebook->GetCurrentPage()->SetFocus();
    settle(100);
  }
  void TearDown() override { frame->PopEventHandler(); }

  // The commands that one press brought: waited for when one is expected,
  // since a loaded machine may take a while to deliver it.
  std::vector<int> press(int key, int modifiers, bool expected) {
    recorder.ids.clear();
    // Another test's window may have taken the keyboard meanwhile.
    frame->Raise();
    settle(20);
    keyboard.Char(key, modifiers);
    for (int waited = 0; waited < (expected ? 3000 : 300) && (!expected || recorder.ids.empty()); waited += 20)
      settle(20);
    return recorder.ids;
  }

  CommandRecorder recorder;
  wxUIActionSimulator keyboard;
};

TEST_F(Accelerators, EachReachesItsCommandOnlyWhileEnabled) {
  struct Case {
    int key;
    int modifiers;
    int id;
  };
  const Case cases[] = {
      {'Z', wxMOD_CONTROL, wxID_UNDO},           {'Y', wxMOD_CONTROL, wxID_REDO},
      {'C', wxMOD_CONTROL, wxID_COPY},           {'X', wxMOD_CONTROL, wxID_CUT},
      {'A', wxMOD_CONTROL, ID_PASTE_ITEM},       {'N', wxMOD_CONTROL, ID_ADD_CHILD},
      {'B', wxMOD_CONTROL, ID_ADD_SIBLING},      {'U', wxMOD_CONTROL, ID_NOTE_DEGREE_UP},
      {'I', wxMOD_CONTROL, ID_NOTE_SEMITONE_UP}, {'J', wxMOD_CONTROL, ID_NOTE_SEMITONE_DOWN},
      {'H', wxMOD_CONTROL, ID_NOTE_DEGREE_DOWN}, {'O', wxMOD_CONTROL, ID_TRANSPOSE_UP},
      {'K', wxMOD_CONTROL, ID_TRANSPOSE_DOWN},   {'P', wxMOD_CONTROL, ID_PLAY_ITEM},
      {'T', wxMOD_CONTROL, ID_TEST_SOUND},       {'R', wxMOD_CONTROL, ID_RECORD_AUDIO},
      {'N', wxMOD_ALT, ID_NEW_SOLUTION},         {'X', wxMOD_ALT, wxID_EXIT},
      {'A', wxMOD_ALT, ID_ALL_NOTES_OFF},        {WXK_F1, wxMOD_NONE, wxID_HELP},
  };
  wxMenuBar& menus = *frame->GetMenuBar();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.id);
    menus.Enable(c.id, true);
    EXPECT_EQ(press(c.key, c.modifiers, true), std::vector<int>{c.id});
    menus.Enable(c.id, false);
    EXPECT_EQ(press(c.key, c.modifiers, false), std::vector<int>{});
    menus.Enable(c.id, true);
  }
}

// Each key runs one command, and the item that shows it is that command's:
// a standard item without a key of its own gets the toolkit's stock one.
TEST_F(Accelerators, NoTwoItemsShareAKey) {
  std::map<std::pair<int, int>, wxString> owners;
  std::function<void(wxMenu&)> walk = [&](wxMenu& menu) {
    for (wxMenuItem* item : menu.GetMenuItems()) {
      if (wxMenu* sub = item->GetSubMenu()) walk(*sub);
      std::unique_ptr<wxAcceleratorEntry> own(item->GetAccel());
      const wxAcceleratorEntry stock = wxGetStockAccelerator(item->GetId());
      const wxAcceleratorEntry* key = own ? own.get() : (stock.IsOk() ? &stock : nullptr);
      if (!key) continue;
      const auto [at, first] = owners.emplace(std::pair{key->GetFlags(), key->GetKeyCode()}, item->GetItemLabelText());
      EXPECT_TRUE(first) << key->ToString() << " on \"" << at->second << "\" and \"" << item->GetItemLabelText()
                         << "\"";
    }
  };
  wxMenuBar& menus = *frame->GetMenuBar();
  for (size_t i = 0; i < menus.GetMenuCount(); ++i) walk(*menus.GetMenu(i));
  EXPECT_GT(owners.size(), 10u) << "the menus were walked";
}

TEST_F(Accelerators, PastingTextReachesNothing) {
  EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(wxID_PASTE));
  EXPECT_EQ(press('V', wxMOD_CONTROL, false), std::vector<int>{});
  // Enabled, its command finds no handler in the window.
  wxCommandEvent paste(wxEVT_MENU, wxID_PASTE);
  frame->PopEventHandler();
  EXPECT_FALSE(frame->ProcessWindowEvent(paste));
  frame->PushEventHandler(&recorder);
}

TEST_F(Accelerators, TheEditCommandsStartWithdrawn) {
  // Nothing selected, nothing to undo yet.
  wxMenuBar& menus = *frame->GetMenuBar();
  for (int id : {int(wxID_UNDO), int(wxID_REDO), int(wxID_COPY), int(wxID_CUT), int(wxID_PASTE), int(ID_PASTE_ITEM),
                 int(ID_ADD_CHILD), int(ID_ADD_SIBLING), int(ID_PLAY_ITEM)}) {
    EXPECT_FALSE(menus.IsEnabled(id)) << id;
  }
  for (int id :
       {int(wxID_COPY), int(wxID_CUT), int(ID_PASTE_ITEM), int(ID_ADD_CHILD), int(ID_ADD_SIBLING), int(ID_PLAY_ITEM)})
    EXPECT_FALSE(frame->toolBar->GetToolEnabled(id)) << id;
  for (int id : {int(ID_OPEN_SCORE), int(ID_TRANSPOSE_DOWN), int(ID_TRANSPOSE_UP), int(ID_ALL_NOTES_OFF)})
    EXPECT_TRUE(frame->toolBar->GetToolEnabled(id)) << id;
  // The settings panel starts with every document unmodified: nothing to save.
  for (int id : {int(wxID_SAVE), int(ID_SAVE_ALL_TABS)}) EXPECT_FALSE(frame->toolBar->GetToolEnabled(id)) << id;
}
}  // namespace

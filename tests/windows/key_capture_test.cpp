// The key-capture dialog run modally, as the settings page runs it: keys
// typed into it by the display or made by hand, then its OK button clicked.

#include "windows/key_capture.h"

#include <gtest/gtest.h>
#include <wx/button.h>

#include <functional>
#include <vector>

#include "tests/windows/performance_window_fixture.h"

namespace {
struct Key {
  int code;
  int modifiers = wxMOD_NONE;
  // Set: an event made by hand with this X key code, for the keys the
  // display's layout has not.
  int hardwareCode = -1;
};

// Only the fixture's display helpers: the dialog opens no performance window.
class KeyCapture : public PerformanceWindowTest<tavuBouton> {
 protected:
  struct Result {
    int answer;
    std::int32_t code, modifiers;
  };

  // A new dialog run modally: the keys typed, then OK clicked.
  Result run(const std::vector<Key>& keys) {
    tavuBouton dialog(nullptr, wxID_ANY);
    dialog.CallAfter([&] {
      wxWindow* ok = dialog.FindWindow(wxID_OK);
      const wxRect button = ok->GetScreenRect();
      simulator.MouseMove(button.GetPosition() + button.GetSize() / 2);
      dialog.Raise();
      ok->SetFocus();
      settle(100);
      for (const Key& key : keys) type(dialog, key);
      EXPECT_TRUE(dialog.IsModal()) << "a key closed the dialog";
      simulator.MouseClick();
      for (int i = 0; i < 100 && dialog.IsModal(); ++i) settle(10);
      if (!dialog.IsModal()) return;
      ADD_FAILURE() << "OK left the dialog open";
      dialog.EndModal(wxID_CANCEL);
    });
    const int answer = dialog.ShowModal();
    return {answer, getCapturedKeyCode(), getCapturedKeyModifiers()};
  }

 private:
  void type(tavuBouton& dialog, const Key& key) {
    if (key.hardwareCode < 0) {
      simulator.KeyDown(key.code, key.modifiers);
      settle(20);
      simulator.KeyUp(key.code, key.modifiers);
      settle(20);
      return;
    }
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.SetEventObject(&dialog);
    event.m_keyCode = key.code;
    event.m_rawFlags = static_cast<wxUint32>(key.hardwareCode);
    event.m_altDown = (key.modifiers & wxMOD_ALT) != 0;
    event.m_controlDown = (key.modifiers & wxMOD_CONTROL) != 0;
    event.m_shiftDown = (key.modifiers & wxMOD_SHIFT) != 0;
    event.m_metaDown = (key.modifiers & wxMOD_META) != 0;
    dialog.GetEventHandler()->ProcessEvent(event);
  }
};

TEST_F(KeyCapture, TheLastKeyTypedIsKeptWithItsModifiers) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::int32_t code, modifiers;
  } cases[] = {
      {"Shift+Control+F5", {{WXK_F5, wxMOD_SHIFT | wxMOD_CONTROL}}, WXK_F5, 6},
      {"A, then Alt+B", {{'a'}, {'b', wxMOD_ALT}}, 'B', 1},
      {"Return stays in the dialog", {{WXK_RETURN}}, WXK_RETURN, 0},
      {"Space does not press OK", {{WXK_SPACE}}, WXK_SPACE, 0},
      {"Escape does not cancel", {{WXK_ESCAPE}}, WXK_ESCAPE, 0},
      {"a code the documents store remapped", {{38, wxMOD_NONE, 0}}, '1', 0},
      {"a French digit-row key", {{233, wxMOD_NONE, 11}}, '2', 0},
      {"the digit row's last key", {{224, wxMOD_NONE, 19}}, '0', 0},
      {"the key before the row", {{WXK_ESCAPE, wxMOD_NONE, 9}}, WXK_ESCAPE, 0},
      {"the key after the row", {{41, wxMOD_NONE, 20}}, 41, 0},
      {"Alt and Meta", {{'K', wxMOD_ALT | wxMOD_META, 0}}, 'K', 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = run(c.keys);
    EXPECT_EQ(result.answer, wxID_OK);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.modifiers, c.modifiers);
  }
}

TEST_F(KeyCapture, OkWithoutAKeyGivesNoCombination) {
  ASSERT_EQ(run({{'a'}}).code, 'A');
  const Result result = run({});
  EXPECT_EQ(result.answer, wxID_OK);
  EXPECT_EQ(result.code, -1) << "the last dialog's key";
  EXPECT_EQ(result.modifiers, -1);
}
}  // namespace

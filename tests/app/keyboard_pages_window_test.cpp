// The computer keyboard pages in the real main window: a key captured
// through its dialog and played from the monitor, shortcut files imported
// and exported, and a balance learnt from the notes of its own port.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <memory>
#include <string>

#include "app/shell/window_globals.h"
#include "app/trees/tree_item_kinds.h"
#include "documents/shortcut_elements.h"
#include "engine/hardware_startup.h"
#include "engine/interpreter/note_names.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_options.h"
#include "engine/records/materiel.h"
#include "engine/records/processor_balance.h"
#include "panel/drawn_area.h"
#include "panel/keyboard_pages.h"
#include "tests/app/scripted_chooser.h"
#include "tests/app/settings_panel_fixture.h"
#include "ui/file_chooser.h"
#include "windows/key_capture.h"
#include "windows/monitor.h"

namespace {
// The chooser is installed in the constructor and removed in the destructor, so it is in place
// before SetUp and still there during TearDown. Tests that play notes call startDevices() first,
// then compare what goes into the loopback keyboard with what the expander receives.
class KeyboardPagesWindow : public SettingsPanel {
 protected:
  KeyboardPagesWindow() {
    auto owned = std::make_unique<ScriptedChooser>();
    chooser = owned.get();
    installFileChooser(std::move(owned));
  }
  ~KeyboardPagesWindow() override { installFileChooser(nullptr); }

  // The loopback keyboard on MIDI-in port 0, the expander on output 0.
  void startDevices() {
    changeHardware([](TavuMateriel& hw) {
      hw.midiInDevice[0] = 0;
      hw.midiOutDevice[0] = 0;
    });
    // The engine lock is held over the restart and the change of the running option that follows
    // it.
    lockEngine();
    ASSERT_TRUE(restartHardware());
    // This comes after the restart so that it has the last word over any value the restart puts
    // there.
    doubleNoteOff = false;
    unlockEngine(false, false);
    // Input is enabled some time after the restart while events run, so this waits up to 100 times
    // 20 ms, and the next line fails the test if it never happens.
    for (int i = 0; i < 100 && !midiInputEnabled; ++i) settle(20);
    ASSERT_TRUE(midiInputEnabled);
  }
  // The velocity the expander heard for a note-on of `pitch`; -1 none.
  int heard(int pitch) {
    // The list of sent messages is searched from its start on every round, for about a second at
    // most. The first match wins, so callers clear the list before playing.
    for (int i = 0; i < 100; ++i) {
      settle(10);
      for (const auto& message : loopback->sent())
        if (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[1] == pitch &&
            message.bytes[2] > 0)
          return message.bytes[2];
    }
    return -1;
  }
  // A note played on the keyboard of port 0, let go at once.
  void playOnKeyboard(int pitch, int velocity) {
    // A short message is packed with the status in the low byte, then pitch, then velocity: pitch
    // 60 at velocity 30 gives 0x1E3C90.
    loopback->injectShort(0, 0x90 | (pitch << 8) | (velocity << 16));
    loopback->injectShort(0, 0x80 | (pitch << 8));
    // Delivery by the backend comes first; the pause after it lets the window handle what arrived.
    EXPECT_TRUE(loopback->waitUntilDelivered());
    settle(50);
  }
  // The key-capture dialog, when it opens, takes `code` with Control held
  // and is confirmed.
  void typeInCaptureDialog(int code) {
    // The code is captured by value because this function returns before the dialog opens. The
    // handler then runs while the dialog is being asked and finds it among the top-level windows.
    dialogs.onAsk = [code] {
      for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<tavuBouton*>(window)) {
          wxKeyEvent key(wxEVT_CHAR_HOOK);
          key.m_keyCode = code;
          key.m_controlDown = true;
          dialog->onKeyDown(key);
        }
    };
    dialogs.give({wxID_OK});
  }
  ShortcutRecord& addShortcut() {
    ShortcutRecord* shortcut = nullptr;
    // Position -1 appends the record. The reference returned points into the hardware's own list,
    // so its address also identifies the tree item, and it must not outlive a replacement of that
    // list.
    changeHardware([&](TavuMateriel& hw) { shortcut = hw.shortcuts.insert(nullptr, -1); });
    return *shortcut;
  }

  ScriptedChooser* chooser = nullptr;
};

TEST_F(KeyboardPagesWindow, ACapturedKeyIsStoredAtOnceAndPlaysFromTheMonitor) {
  startDevices();
  ShortcutRecord& shortcut = addShortcut();
  select(kindShortcut, &shortcut, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageComputerKey);

  // A dialog ended otherwise changes nothing.
  dialogs.give({wxID_CANCEL});
  press(control<wxButton>(kCaptureKeyButton));
  // A key of -1 means that none has been captured yet.
  EXPECT_EQ(shortcut.key, -1);
  EXPECT_FALSE(okEnabled());

  typeInCaptureDialog('Q');
  press(control<wxButton>(kCaptureKeyButton));
  // The handler is removed so that a later dialog does not receive the key as well.
  dialogs.onAsk = nullptr;
  EXPECT_EQ(shortcut.modifier, 2) << "Control";
  EXPECT_NE(shortcut.key, -1);
  EXPECT_EQ(control<wxTextCtrl>("txtkey")->GetValue().utf8_string(), formatKeyName(shortcut));
  EXPECT_TRUE(okEnabled());

  tick(control<wxCheckBox>("cxpitch"), true);
  // The page turns the name into a number. The test does not assume which one, only that it is not
  // negative, and listens for shortcut.pitch at the end.
  control<wxTextCtrl>("txtpitch")->SetValue("C4");
  type(control<wxSpinCtrl>("velo"), 77);
  press(frame->okButton);
  ASSERT_GE(shortcut.pitch, 0);
  EXPECT_EQ(shortcut.velo, 77);

  loopback->clearSent();
  wxKeyEvent down(wxEVT_KEY_DOWN);
  down.m_keyCode = 'Q';
  down.m_controlDown = true;
  // The handler is called directly, so the test does not depend on which window has the keyboard
  // focus.
  monitorWindow->onKeyDown(down);
  wxKeyEvent up(wxEVT_KEY_UP);
  // The key-up carries no Control, as when Control is let go before the letter.
  up.m_keyCode = 'Q';
  monitorWindow->onKeyUp(up);
  EXPECT_EQ(heard(shortcut.pitch), 77);
}

TEST_F(KeyboardPagesWindow, AnImportReplacesTheListAndOkKeepsItsValues) {
  ShortcutRecord& old = addShortcut();
  old.pitch = 40;
  changeHardware([](TavuMateriel& hw) {
    // These values differ from those in the file, so each check below can tell which side a value
    // came from.
    hw.veloamplifier = 120;
    hw.veloduration = 100;
  });
  const std::string path = home.file("keys.xml");
  ShortcutSet set;
  for (int pitch : {60, 62}) set.shortcuts.insert(nullptr, -1)->pitch = pitch;
  set.veloamplifier = 170;
  set.veloduration = 250;
  ASSERT_TRUE(saveShortcutsXml(path, set));

  select(kindComputerKeyboard, &hardware().shortcuts, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageComputerKeyboard);
  // The list is counted rather than taken to hold one entry, so the test does not depend on what
  // the hardware held before.
  const int held = hardware().shortcuts.count();

  // A file that cannot be read changes nothing.
  chooser->answers.push_back(wxString(home.file("missing.xml")));
  press(control<wxButton>(kImportShortcutsButton));
  EXPECT_GE(log->count(wxLOG_Error, wxGetTranslation(kImportFailed).utf8_string()), 1);
  ASSERT_EQ(hardware().shortcuts.count(), held);
  // Comparing addresses shows that the failed import left the very same record in place, not an
  // equal copy.
  EXPECT_EQ(hardware().shortcuts.at(held - 1), &old);
  EXPECT_EQ(hardware().veloamplifier, 120);
  EXPECT_EQ(control<wxSpinCtrl>("cbvelo")->GetValue(), 120);

  chooser->answers.push_back(wxString(path));
  press(control<wxButton>(kImportShortcutsButton));
  EXPECT_TRUE(engineLockFree());
  // The count is exactly that of the file, so the import replaces and does not append. The
  // reference to the old shortcut is of no use from here on.
  ASSERT_EQ(hardware().shortcuts.count(), 2);
  EXPECT_EQ(hardware().shortcuts.at(1)->pitch, 62);
  EXPECT_EQ(hardware().veloamplifier, 170);
  EXPECT_EQ(hardware().veloduration, 250);
  EXPECT_TRUE(findTreeItem(*hardwareTreeCtrl, kindShortcut, hardware().shortcuts.at(1)).IsOk())
      << "the tree shows the new list";
  ASSERT_EQ(panel().shownPage(), pageComputerKeyboard);
  EXPECT_EQ(control<wxSpinCtrl>("cbvelo")->GetValue(), 170) << "the page shows the imported values";

  // Only the duration is edited, but OK also stores the other field. Had the page not been
  // refilled after the import, it would write the old 120 over the imported 170.
  type(control<wxSpinCtrl>("cbduree"), 260);
  press(frame->okButton);
  EXPECT_EQ(hardware().veloamplifier, 170);
  EXPECT_EQ(hardware().veloduration, 260);

  // The export writes the list now held, with its values.
  const std::string exported = home.file("out.xml");
  chooser->answers.push_back(wxString(exported));
  press(control<wxButton>(kExportShortcutsButton));
  // The two zeros passed here differ from 260, so the duration read back can only have come from
  // the file.
  std::unique_ptr<ShortcutSet> back = loadShortcutsXml(exported, 0, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->shortcuts.count(), 2);
  EXPECT_EQ(back->veloduration, 260);
}

TEST_F(KeyboardPagesWindow, ABalanceLearnsFromItsPortAndShapesLaterNotes) {
  startDevices();
  BalanceRecord* balance = nullptr;
  changeHardware([&](TavuMateriel& hw) { balance = hw.balanceLists[0].insert(nullptr, -1); });
  select(kindBalance, balance, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageKeyboardBalance);
  auto* area = control<DrawnArea>(kBalanceDrawing);
  // The picture is kept from before any note, for the pixel comparison further down.
  const wxBitmap before = area->snapshot();

  // Another port's note (the program's own source) learns nothing.
  injectMidiMessage(makeMidiMsg(0x90, 60, 20));
  injectMidiMessage(makeMidiMsg(0x80, 60, 0));
  settle(50);
  EXPECT_FALSE(okEnabled());

  // The softer note sets the minimum and the louder one the maximum: 30 and 100 for pitch 60.
  playOnKeyboard(60, 30);
  playOnKeyboard(60, 100);
  EXPECT_TRUE(okEnabled());
  EXPECT_EQ(balance->minimum[60], 1) << "the record waits for OK";
  const wxImage learnt = area->snapshot().ConvertToImage();
  // The drawing gives each pitch three pixels of width and puts higher velocities higher up, so
  // pitch 60 at velocity 100 is the point x 180, y 31.
  EXPECT_NE(learnt.GetRed(3 * 60, 131 - 100), before.ConvertToImage().GetRed(3 * 60, 131 - 100))
      << "the red point moved up";

  dialogs.give({wxID_NO});  // no restart asked for
  press(frame->okButton);
  EXPECT_EQ(balance->minimum[60], 30);
  EXPECT_EQ(balance->maximum[60], 100);
  // The neighbouring pitch keeps its starting minimum, so a note teaches only its own pitch.
  EXPECT_EQ(balance->minimum[59], 1);

  loopback->clearSent();
  playOnKeyboard(60, 65);
  // The learnt range 30 to 100 is stretched over 1 to 126: 35 * 125 / 70 is 62 in whole numbers,
  // plus 1 gives 63. The ends 30 and 100 would come out as 1 and 126.
  EXPECT_EQ(heard(60), (65 - 30) * 125 / 70 + 1);

  // The reset counts as a change and OK stores it.
  press(control<wxButton>(kResetBalanceButton));
  EXPECT_TRUE(okEnabled());
  dialogs.give({wxID_NO});
  press(frame->okButton);
  // With the full range 1 to 126 back, the same formula gives each velocity in it unchanged.
  EXPECT_EQ(balance->minimum[60], 1);
  EXPECT_EQ(balance->maximum[60], 126);
}

// How the marks are learnt stands in the help area as the page opens and
// after each of its buttons.
TEST_F(KeyboardPagesWindow, TheBalancePageSaysHowItsMarksAreLearnt) {
  BalanceRecord* balance = nullptr;
  changeHardware([&](TavuMateriel& hw) { balance = hw.balanceLists[0].insert(nullptr, -1); });
  const auto helpOf = [this](const char* name) { return control<wxWindow>(name)->GetToolTip()->GetTip(); };
  select(kindBalance, balance, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageKeyboardBalance);
  // An empty help text would make the comparison below pass without showing anything.
  EXPECT_FALSE(helpOf(kBalanceDrawing).empty());
  EXPECT_EQ(helpTextCtrl->GetValue(), helpOf(kBalanceDrawing)) << "as it opens";
  for (const char* button : {kRedrawBalanceButton, kResetBalanceButton}) {
    // The area is emptied first so that text left by the page or the previous button cannot pass
    // for this button's.
    helpTextCtrl->Clear();
    press(control<wxButton>(button));
    EXPECT_EQ(helpTextCtrl->GetValue(), helpOf(button)) << button;
  }
  EXPECT_NE(helpOf(kRedrawBalanceButton), helpOf(kResetBalanceButton));
}
}  // namespace

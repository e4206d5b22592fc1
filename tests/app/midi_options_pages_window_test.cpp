// The MIDI options and MIDI processor pages in the real main window: the
// options page hands the double note-off to the running layer and asks
// for the restart once the engine lock is free; a processor edited on its
// page rewrites the next message between the loopback ports, with no
// restart.

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>

#include <future>
#include <string>
#include <utility>
#include <vector>

#include "app/trees/tree_item_kinds.h"
#include "engine/hardware_startup.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_options.h"
#include "engine/records/materiel.h"
#include "tests/app/settings_panel_fixture.h"

namespace {
// strike() drives a note from the loopback input to its output, so a processor is judged by the
// velocities that come out. The tests that use it must have restarted the hardware with both ports
// assigned.
class MidiOptionsPagesWindow : public SettingsPanel {
 protected:
  // A key struck on the "Keyboard" input; the velocities of the note-ons
  // of that pitch the "Expander" output was sent for it.
  std::vector<int> strike(int pitch) {
    // Messages of earlier strikes are dropped, so the velocities collected belong to this key
    // alone.
    loopback->clearSent();
    loopback->injectShort(0, 0x90 | (pitch << 8) | (100 << 16));
    EXPECT_TRUE(loopback->waitUntilDelivered());
    std::vector<int> velocities;
    // The wait lasts about half a second at most and ends with the first round that finds a
    // note-on. An empty result means nothing reached the output in that time.
    for (int i = 0; i < 50 && velocities.empty(); ++i) {
      settle(10);
      for (const auto& sent : loopback->sent())
        if (sent.device == 0 && sent.bytes.size() == 3 && (sent.bytes[0] & 0xF0) == 0x90 && sent.bytes[1] == pitch &&
            sent.bytes[2] != 0)
          velocities.push_back(sent.bytes[2]);
    }
    // The key is let go only after the reading, so no note stays held into the next strike.
    loopback->injectShort(0, 0x80 | (pitch << 8));
    EXPECT_TRUE(loopback->waitUntilDelivered());
    settle(20);
    return velocities;
  }
  static void typeText(wxComboBox* combo, const wxString& text) {
    // An editable combo raises its text event as the user types.
    combo->SetValue(text);
  }
};
}  // namespace

TEST_F(MidiOptionsPagesWindow, OptionsSaveHandsTheDoubleNoteOffOnAndAsksForTheRestart) {
  changeHardware([](TavuMateriel& hw) {
    hw.doublenoteoff = 0;
    hw.delaylegato = 12;
    hw.clockresolution = 9;
    hw.clockout = 1;
  });
  // The running layer starts with the same values as the record, so a difference seen after OK
  // comes from the save.
  setDoubleNoteOff(false);
  setLegatoDelay(12);
  select(kindMidiOptionsHeading, nullptr, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageMidiOptions);
  auto* doubled = control<wxCheckBox>("doublenoteoff");
  auto* legato = control<wxSpinCtrl>("delayLegato");
  auto* resolution = control<wxSpinCtrl>("cbtemporesolution");
  auto* clockOut = control<wxCheckBox>("tempoOut");
  // The controls are looked up by name, and all four must exist before any is used.
  ASSERT_TRUE(doubled && legato && resolution && clockOut);
  EXPECT_FALSE(doubled->GetValue());
  EXPECT_EQ(legato->GetValue(), 12);
  EXPECT_EQ(resolution->GetValue(), 9);
  EXPECT_TRUE(clockOut->GetValue());
  EXPECT_FALSE(okEnabled()) << "a fill is no change";

  tick(doubled, true);
  type(legato, 40);
  tick(clockOut, false);
  EXPECT_TRUE(okEnabled());
  // The answer No keeps the restart from running, which is what separates the two options below:
  // one is handed over by the save, the other keeps its old running value.
  dialogs.give({wxID_NO});
  bool lockFree = false;
  // The lock is read at the moment of the question, since after the press it would tell nothing
  // about that moment.
  dialogs.onAsk = [&] { lockFree = engineLockFree(); };
  press(frame->okButton);
  EXPECT_EQ(hardware().doublenoteoff, 1);
  EXPECT_EQ(hardware().delaylegato, 40);
  EXPECT_EQ(hardware().clockout, 0);
  EXPECT_TRUE(doubleNoteOff) << "the running layer has it without the restart";
  EXPECT_EQ(legatoDelay, 12) << "the legato delay waits for the restart";
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].message, wxGetTranslation("Reinitialisation du materiel immediate ?").utf8_string());
  EXPECT_TRUE(lockFree) << "MIDI input must not wait for an answer";
  // The pointers taken before the save still serve: the page refills its controls rather than
  // making new ones.
  EXPECT_TRUE(doubled->GetValue()) << "the refill shows what was stored";
  EXPECT_FALSE(okEnabled());
}

TEST_F(MidiOptionsPagesWindow, AnEditedProcessorRewritesTheNextMessage) {
  ProcessorRecord* processor = nullptr;
  // The processor is created inside the change but needed afterwards, both to select its tree item
  // and to read what OK stored.
  changeHardware([&](TavuMateriel& hw) {
    hw.midiInDevice[0] = 0;
    hw.midiOutDevice[0] = 0;
    hw.porton[0] = 1;
    processor = hw.outputProcessors.insert(nullptr, -1);
    processor->name = "Velocite";
  });
  lockEngine();
  ASSERT_TRUE(restartHardware());
  unlockEngine(false, false);
  // Input comes on a while after the restart, so the test gives it up to two seconds before it
  // strikes a key.
  for (int i = 0; i < 100 && !midiInputEnabled; ++i) settle(20);
  ASSERT_TRUE(midiInputEnabled);
  const std::vector<int> before = strike(60);
  ASSERT_FALSE(before.empty()) << "the key reaches the output";
  // This is the baseline: the new processor, with no kind chosen, lets the velocity of 100 through
  // unchanged.
  for (int velocity : before) EXPECT_EQ(velocity, 100);

  const wxTreeItemId item = select(kindProcessor, processor, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageMidiProcessor);
  auto* kind = control<wxComboBox>("type");
  auto* velocity = control<wxSpinCtrl>("data2Dest");
  auto* port = control<wxSpinCtrl>("port");
  ASSERT_TRUE(kind && velocity && port);
  EXPECT_EQ(kind->GetValue(), "NULL");
  EXPECT_EQ(port->GetMax(), 12) << "an output processor filters the twelve output ports";
  EXPECT_FALSE(okEnabled());

  // The kind can be typed as a number. It is the upper half of the MIDI status byte, so 9 matches
  // the 0x90 that strike() sends.
  typeText(kind, "9");
  type(velocity, 33);
  // The page counts ports from 1, the record from 0: the 1 typed here is stored as 0, the port the
  // expander is on.
  type(port, 1);
  EXPECT_TRUE(okEnabled());
  press(frame->okButton);
  EXPECT_EQ(processor->type, 9);
  EXPECT_EQ(processor->data2dest, 33);
  EXPECT_EQ(processor->port, 0);
  EXPECT_EQ(kind->GetValue(), "NOTE_ON ") << "the refill names the kind";
  EXPECT_TRUE(dialogs.asked().empty()) << "no restart for a processor";
  // The item id from the selection still answers with the processor's name after the save.
  EXPECT_EQ(hardwareTreeCtrl->GetItemText(item), "Velocite");

  // The new pitch keeps this strike apart from the first one. Its velocity goes in as 100 and must
  // come out as the 33 set on the page, with no restart in between.
  const std::vector<int> after = strike(62);
  ASSERT_FALSE(after.empty());
  for (int v : after) EXPECT_EQ(v, 33);

  // Another port, and the processor lets the message be.
  type(port, 2);
  // Port 2 is stored as 1, while the note still leaves on port 0, so the processor no longer
  // applies and 100 comes through.
  press(frame->okButton);
  const std::vector<int> elsewhere = strike(64);
  ASSERT_FALSE(elsewhere.empty());
  for (int v : elsewhere) EXPECT_EQ(v, 100);
}

// A number the kind names do not cover is shown and kept as typed; a
// stray word stores "any".
TEST_F(MidiOptionsPagesWindow, TheTypeFieldsTakeTypedNumbers) {
  ProcessorRecord* processor = nullptr;
  changeHardware([&](TavuMateriel& hw) {
    processor = hw.inputProcessors.insert(nullptr, -1);
    // No kind name covers 15, so the field shows the number itself, while 11 has a name and shows
    // as "CTRL_CHG".
    processor->type = 15;
    processor->typedest = 11;
  });
  select(kindProcessor, processor, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageMidiProcessor);
  auto* kind = control<wxComboBox>("type");
  auto* typeDest = control<wxComboBox>("typeDest");
  ASSERT_TRUE(kind && typeDest);
  EXPECT_EQ(kind->GetValue(), "15");
  EXPECT_EQ(typeDest->GetValue(), "CTRL_CHG");
  EXPECT_EQ(control<wxSpinCtrl>("port")->GetMax(), 6) << "MIDI-in devices and the program's own sources";

  typeText(kind, "");
  // The word resembles a kind name but is not one, and it is no number either, so it is stored as
  // -1, just like the empty text above.
  typeText(typeDest, "control");
  press(frame->okButton);
  EXPECT_EQ(processor->type, -1);
  EXPECT_EQ(processor->typedest, -1);
  // The refill shows -1 as "NULL", so the text typed by the user does not stay in the field.
  EXPECT_EQ(kind->GetValue(), "NULL");
  EXPECT_EQ(typeDest->GetValue(), "NULL");
}

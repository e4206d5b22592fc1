// The MIDI port pages in the real main window: each kind of control shows
// the record and brings the user's change back into it, the fine tuning
// reaches the running port as the spin moves, and what the pages have to
// say comes once the engine lock is free.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <future>
#include <string>
#include <vector>

#include "app/trees/tree_item_kinds.h"
#include "engine/hardware_startup.h"
#include "engine/midi/midi_options.h"
#include "engine/records/materiel.h"
#include "tests/app/settings_panel_fixture.h"

namespace {
using testing::AllOf;
using testing::Each;
using testing::SizeIs;

// The port's channels, each tuned to `value` (those it does not handle
// are the engine's concern).
auto tunedTo(int value) { return AllOf(SizeIs(testing::Ge(15u)), SizeIs(testing::Le(16u)), Each(value)); }

// Fine tuning is checked at the loopback output rather than in the record, because the page sends
// it before anything is saved. Clearing the sent messages before each step leaves only what that
// step caused.
class MidiPortPagesWindow : public SettingsPanel {
 protected:
  // The fine-tuning values (RPN 1) the loopback device was sent, one per
  // channel that got all four messages.
  std::vector<int> fineTuningsSent() const {
    std::vector<int> values;
    const auto sent = loopback->sent();
    // The bound is written as i + 3 < size because the size is unsigned: with fewer than four
    // messages a subtraction would wrap round, while this form simply skips the loop.
    for (std::size_t i = 0; i + 3 < sent.size(); ++i) {
      const auto& b = sent[i].bytes;
      // Controllers 0x65 and 0x64 select the parameter, here 0 and 1 for fine tuning. The two
      // messages after them carry the value, high part first.
      if (b.size() == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 0x65 && b[2] == 0 && sent[i + 1].bytes[1] == 0x64 &&
          sent[i + 1].bytes[2] == 1)
        values.push_back(sent[i + 2].bytes[2] * 128 + sent[i + 3].bytes[2]);
    }
    return values;
  }
};
}  // namespace

TEST_F(MidiPortPagesWindow, TheInputPageCarriesItsValuesBothWays) {
  changeHardware([](TavuMateriel& hw) {
    hw.midiInDevice[1] = 0;
    // The three values are the mask, the value compared with it and the thru flag, shown below by
    // the two text fields and the check box.
    hw.inputMasks[1] = {0x0f0000, 0x080000, 1};
  });
  const wxTreeItemId item = select(kindMidiInPort, &hardware().midiInDevice[1], hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageMidiIn);
  auto* device = control<wxComboBox>("portMidiIn");
  auto* mask = control<wxTextCtrl>("txtmasque");
  auto* value = control<wxTextCtrl>("txtvaleur");
  auto* thru = control<wxCheckBox>("cxthru");
  ASSERT_TRUE(device && mask && value && thru);
  EXPECT_EQ(device->GetValue(), "Keyboard");
  EXPECT_EQ(device->GetCount(), 3u);
  // The page writes hexadecimal without prefix or leading zeros. It reads it with or without the
  // prefix: "ff" and "0x7f" are both accepted below.
  EXPECT_EQ(mask->GetValue(), "f0000");
  EXPECT_EQ(value->GetValue(), "80000");
  EXPECT_TRUE(thru->GetValue());
  EXPECT_FALSE(okEnabled()) << "a fill is no change";

  // Entry 1 of the list leaves the port without a device, stored as -1.
  choose(device, 1);
  mask->SetValue("ff");
  value->SetValue("0x7f");
  tick(thru, false);
  EXPECT_TRUE(okEnabled());
  dialogs.give({wxID_NO});
  bool lockFree = false;
  dialogs.onAsk = [&] { lockFree = engineLockFree(); };
  press(frame->okButton);
  EXPECT_EQ(hardware().midiInDevice[1], -1);
  EXPECT_EQ(hardware().inputMasks[1].mask, 0xff);
  EXPECT_EQ(hardware().inputMasks[1].maskvalue, 0x7f);
  EXPECT_EQ(hardware().inputMasks[1].maskthru, 0);
  // With no device the tree names the port by its number, counted from 1, so index 1 reads as port
  // 2.
  EXPECT_EQ(hardwareTreeCtrl->GetItemText(item), wxString::Format(wxGetTranslation("Port in %d"), 2));
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].message, wxGetTranslation("Reinitialisation du materiel immediate ?").utf8_string());
  EXPECT_TRUE(lockFree);
  EXPECT_FALSE(okEnabled());
}

TEST_F(MidiPortPagesWindow, ADeviceThatLeftIsReportedOnceTheLockIsFree) {
  // The loopback setup has a single input, numbered 0, so device 3 stands for one that is no
  // longer there.
  changeHardware([](TavuMateriel& hw) { hw.midiInDevice[2] = 3; });
  bool lockFree = false;
  dialogs.onAsk = [&] { lockFree = engineLockFree(); };
  select(kindMidiInPort, &hardware().midiInDevice[2], hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageMidiIn);
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].message,
            wxString::Format(wxGetTranslation("Le port Midi-In  #%d n'est pas connecte"), 3).utf8_string());
  EXPECT_TRUE(lockFree) << "MIDI input must not wait for an answer";
  // The list falls back to "(No device)", but the stored number survives, so merely opening the
  // page does not lose the setting.
  EXPECT_EQ(hardware().midiInDevice[2], 3) << "the fill writes nothing";
  EXPECT_EQ(control<wxComboBox>("portMidiIn")->GetValue(), "(No device)");
  EXPECT_FALSE(okEnabled());
}

// The fine tuning sounds as the page opens, as the spin moves and as
// "Annuler" restores it; OK stores it with the page's other settings.
TEST_F(MidiPortPagesWindow, TheOutputPageTunesTheRunningPortAtOnce) {
  changeHardware([](TavuMateriel& hw) {
    hw.midiOutDevice[0] = 0;
    hw.finetune[0] = 200;
    hw.delayport[0] = 30;
    hw.localoff[0] = 1;
    hw.chanport[0][3] = 0;
  });
  lockEngine();
  // The user's own tuning is set to zero so that the values sent reflect the port's tuning alone.
  user().finetune = 0;
  ASSERT_TRUE(restartHardware());
  unlockEngine(false, false);
  settle();
  // Whatever the restart sent is dropped here, so the tunings counted next come from the page
  // opening.
  loopback->clearSent();

  select(kindMidiOutPort, &hardware().midiOutDevice[0], hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageMidiOut);
  EXPECT_THAT(fineTuningsSent(), tunedTo(8192 + 200));
  EXPECT_FALSE(okEnabled());
  auto* device = control<wxComboBox>("portMidiOut");
  auto* tuning = control<wxSpinCtrl>("finetuning");
  auto* latency = control<wxSpinCtrl>("delayport");
  auto* localOff = control<wxCheckBox>("localoff");
  auto* channel4 = control<wxCheckBox>("restriction3");
  ASSERT_TRUE(device && tuning && latency && localOff && channel4);
  EXPECT_EQ(device->GetValue(), "Expander");
  EXPECT_EQ(tuning->GetValue(), 200);
  EXPECT_EQ(latency->GetValue(), 30);
  EXPECT_TRUE(localOff->GetValue());
  EXPECT_FALSE(channel4->GetValue());

  loopback->clearSent();
  type(tuning, 300);
  EXPECT_TRUE(okEnabled());
  EXPECT_THAT(fineTuningsSent(), tunedTo(8192 + 300));
  // The port already sounds at 300 while the record still has 200; that is what lets the cancel
  // below restore the old tuning.
  EXPECT_EQ(hardware().finetune[0], 200) << "the record waits for OK";

  loopback->clearSent();
  // Cancel refills the page from the record and sends the tuning again, since the running port
  // would otherwise stay at 300.
  press(frame->cancelButton);
  EXPECT_EQ(tuning->GetValue(), 200);
  EXPECT_THAT(fineTuningsSent(), tunedTo(8192 + 200));
  EXPECT_FALSE(okEnabled());

  // The spin takes negative tunings too; -150 is stored as it is, with the 8192 offset added only
  // in the messages.
  type(tuning, -150);
  type(latency, 80);
  tick(localOff, false);
  tick(channel4, true);
  dialogs.give({wxID_NO});
  press(frame->okButton);
  EXPECT_EQ(hardware().finetune[0], -150);
  EXPECT_EQ(hardware().delayport[0], 80);
  EXPECT_EQ(hardware().localoff[0], 0);
  // The box named restriction3 belongs to channel 4, counted from 0 in the record, and ticking it
  // stores 1.
  EXPECT_EQ(hardware().chanport[0][3], 1);
  EXPECT_EQ(hardware().midiOutDevice[0], 0);
  EXPECT_EQ(dialogs.asked().size(), 1u) << "the restart question";
}

TEST_F(MidiPortPagesWindow, ChannelAndThruPagesSaveWithoutARestart) {
  changeHardware([](TavuMateriel& hw) {
    hw.defaultin = 2;
    hw.defaultout = 15;
    hw.thru[3] = 1;
    hw.mixthru = 0;
    hw.delaylegato = 23;
  });
  select(kindDefaultsHeading, nullptr, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageDefaultChannels);
  auto* in = control<wxSpinCtrl>("defaultIn");
  auto* out = control<wxSpinCtrl>("defaultOut");
  ASSERT_TRUE(in && out);
  // Channels are shown from 1 and stored from 0: 2 shows as 3 and 15 as 16, and the 9 typed below
  // is stored as 8.
  EXPECT_EQ(in->GetValue(), 3);
  EXPECT_EQ(out->GetValue(), 16);
  type(in, 9);
  press(frame->okButton);
  EXPECT_EQ(hardware().defaultin, 8);
  // The output channel was not touched, and saving it through the same conversion gives back 15.
  EXPECT_EQ(hardware().defaultout, 15);

  select(kindMidiThruHeading, nullptr, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageMidiThru);
  auto* channel4 = control<wxComboBox>("thruChannel3");
  auto* mix = control<wxCheckBox>("mixthru");
  ASSERT_TRUE(channel4 && mix);
  EXPECT_EQ(channel4->GetSelection(), 1);
  EXPECT_FALSE(mix->GetValue());
  choose(channel4, 0);
  tick(mix, true);
  // The running delay is set apart from the record's 23, so finding 23 after OK shows that saving
  // this page hands the stored delay to the running layer.
  setLegatoDelay(0);
  press(frame->okButton);
  EXPECT_EQ(hardware().thru[3], 0);
  EXPECT_EQ(hardware().mixthru, 1);
  EXPECT_EQ(legatoDelay, 23);
  // No dialog has been asked since the test began, so this one check covers the saves of both
  // pages.
  EXPECT_TRUE(dialogs.asked().empty()) << "no restart for either page";
}

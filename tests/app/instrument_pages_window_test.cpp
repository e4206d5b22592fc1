// The synthesiser and plug-in instrument pages in the real main window:
// the fine tuning sounds on the running synthesiser as the page opens, as
// the spin moves or is typed into and as "Annuler" restores it; the font
// boxes set the harmonics; OK stores the port's settings; a plug-in chosen
// in the file dialog is allowed for the next start, a typed one is not.

#include <gtest/gtest.h>
#include <wx/filepicker.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/trees/tree_item_kinds.h"
#include "engine/audio/synth_port.h"
#include "engine/hardware_startup.h"
#include "engine/midi/port_numbers.h"
#include "engine/records/materiel.h"
#include "platform/sound/soundfont_synth.h"
#include "tests/app/settings_panel_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tiny_soundfont.h"
#include "ui/config_store.h"

namespace {
class InstrumentPagesWindow : public SettingsPanel {
 protected:
  void restart() {
    lockEngine();
    user().finetune = 0;
    const bool started = restartHardware();
    unlockEngine(false, false);
    settle();
    ASSERT_TRUE(started);
  }
  // The item of `kind` whose number is `extra`, selected as a click does.
  wxTreeItemId selectHardware(int kind, int extra = -1) {
    frame->notebook->SetSelection(hardwareDocument);
    settle(20);
    tavuTree& tree = *hardwareTreeCtrl;
    wxTreeItemId item = findTreeItem(tree, kind, nullptr);
    while (item.IsOk() && extra >= 0 && tree.getItemExtra(item) != extra) item = tree.GetNextSibling(item);
    EXPECT_TRUE(item.IsOk()) << kind << " " << extra;
    tree.SelectItem(item);
    settle(20);
    return item;
  }
  // The fine tuning the synthesiser last took (RPN 1 data entry), as
  // 0..16383.
  static int synthTuning() {
    const platform::sound::SoundfontSynth* synth = synthStream();
    if (!synth) return -1;
    return synth->controller(0, 0x06) * 128 + synth->controller(0, 0x26);
  }
  // The synthesiser takes what the page sends on a thread of its own: the
  // tuning once it has come, or what it holds after a while.
  int heardTuning(int expected) {
    int heard = synthTuning();
    for (int waited = 0; heard != expected && waited < 15000; waited += 10) {
      settle(10);
      heard = synthTuning();
    }
    return heard;
  }
  // The number typed into the spin's field, which raises only its text.
  static void typeText(wxSpinCtrl* spin, int value) {
    spin->SetValue(value);
    wxCommandEvent event(wxEVT_TEXT, spin->GetId());
    event.SetEventObject(spin);
    event.SetString(wxString::Format("%d", value));
    spin->ProcessWindowEvent(event);
  }
  // RPN selections any MIDI-out device was sent.
  int rpnSent() const {
    const auto sent = loopback->sent();
    return static_cast<int>(std::count_if(sent.begin(), sent.end(), [](const auto& message) {
      const auto& b = message.bytes;
      return b.size() == 3 && (b[0] & 0xF0) == 0xB0 && (b[1] == 0x65 || b[1] == 0x64);
    }));
  }

  TempFolder files;
};
}  // namespace

TEST_F(InstrumentPagesWindow, TheSynthesiserPageTunesTheRunningSynthesiserAtOnce) {
  const std::string font = files.file("tiny.sf2");
  writeTinySoundfont(font, {{0, 0}});
  changeHardware([&](TavuMateriel& hw) {
    hw.bassmidisf2 = font;
    hw.hqsf2 = 0;
    hw.finetune[kSynthPort] = 200;
    hw.chanport[kSynthPort][3] = 0;
  });
  restart();
  ASSERT_TRUE(synthOpen());
  sendSynthFineTuning(0);

  const wxTreeItemId item = selectHardware(kindSoundfontSynth);
  ASSERT_EQ(panel().shownPage(), pageSf2Synth);
  EXPECT_EQ(heardTuning(8192 + 200), 8192 + 200) << "heard as the page opens";
  EXPECT_FALSE(okEnabled());
  auto* tuning = control<wxSpinCtrl>("finetuning");
  auto* on = control<wxCheckBox>("basson");
  auto* ownFont = control<wxCheckBox>("cxbBasssf2");
  auto* file = control<wxFilePickerCtrl>("txtBasssf2");
  auto* highQuality = control<wxCheckBox>("bassHqSF2");
  auto* sustain = control<wxSlider>("volSustain");
  auto* bank = control<wxSpinCtrl>("dbSustain");
  auto* channel4 = control<wxCheckBox>("restriction3");
  auto* channel5 = control<wxCheckBox>("restriction4");
  ASSERT_TRUE(tuning && on && ownFont && file && highQuality && sustain && bank && channel4 && channel5);
  EXPECT_EQ(tuning->GetValue(), 200);
  EXPECT_TRUE(ownFont->GetValue());
  EXPECT_EQ(file->GetPath(), font);
  EXPECT_FALSE(highQuality->IsEnabled());
  EXPECT_FALSE(channel4->GetValue());

  type(tuning, 300);
  EXPECT_TRUE(okEnabled());
  EXPECT_EQ(heardTuning(8192 + 300), 8192 + 300) << "each step";
  typeText(tuning, -450);
  EXPECT_EQ(heardTuning(8192 - 450), 8192 - 450) << "a typed number";
  EXPECT_EQ(hardware().finetune[kSynthPort], 200) << "the record waits for OK";

  press(frame->cancelButton);
  EXPECT_EQ(tuning->GetValue(), 200);
  EXPECT_EQ(heardTuning(8192 + 200), 8192 + 200) << "\"Annuler\" takes the tried value back";
  EXPECT_FALSE(okEnabled());

  // Back to the default bank: its high quality and harmonics.
  tick(ownFont, false);
  EXPECT_TRUE(okEnabled());
  EXPECT_FALSE(file->IsEnabled());
  EXPECT_EQ(file->GetPath(), "");
  EXPECT_TRUE(highQuality->IsEnabled());
  EXPECT_TRUE(highQuality->GetValue());
  EXPECT_EQ(sustain->GetValue(), 50);
  EXPECT_EQ(bank->GetValue(), 64);

  type(tuning, -150);
  tick(on, false);
  tick(channel4, true);
  tick(channel5, false);
  dialogs.give({wxID_NO});
  press(frame->okButton);
  const TavuMateriel& hw = hardware();
  EXPECT_EQ(hw.finetune[kSynthPort], -150);
  EXPECT_EQ(hw.porton[kSynthPort], 0);
  EXPECT_EQ(hw.chanport[kSynthPort][3], 1);
  EXPECT_EQ(hw.chanport[kSynthPort][4], 0);
  EXPECT_EQ(hw.bassmidisf2, "");
  EXPECT_EQ(hw.hqsf2, 1);
  EXPECT_EQ(hw.bassvolsustain, 50);
  EXPECT_EQ(hw.bassddbsustain, 64);
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].message, wxGetTranslation("Reinitialisation du materiel immediate ?").utf8_string());
  EXPECT_EQ(hardwareTreeCtrl->GetItemText(item), "( SF2 Dozidariv Ozeri)");
  EXPECT_FALSE(okEnabled());
}

TEST_F(InstrumentPagesWindow, ThePluginPageStoresItsSlotAndTrustsTheDialogsChoice) {
  changeHardware([](TavuMateriel& hw) { hw.midiOutDevice[0] = 0; });
  restart();
  const std::string gone = files.file("gone.so");
  const std::string chosen = files.file("chosen.so");
  const std::string typed = files.file("typed.so");
  for (const std::string& path : {chosen, typed}) std::ofstream(path) << "plugin";
  changeHardware([&](TavuMateriel& hw) {
    hw.vsti[2] = gone;
    hw.finetune[kFirstVstPort + 2] = 300;
    hw.chanport[kFirstVstPort + 2][9] = 0;
  });
  loopback->clearSent();

  selectHardware(kindVstiSlot, 2);
  ASSERT_EQ(panel().shownPage(), pageVstiOutput);
  auto* tuning = control<wxSpinCtrl>("finetuning");
  auto* on = control<wxCheckBox>("cbvstion");
  auto* file = control<wxFilePickerCtrl>("txtvstidll");
  auto* channel10 = control<wxCheckBox>("restriction9");
  ASSERT_TRUE(tuning && on && file && channel10);
  EXPECT_EQ(tuning->GetValue(), 300);
  EXPECT_EQ(file->GetPath(), "") << "a plug-in that is not here shows as none";
  EXPECT_FALSE(channel10->GetValue());
  type(tuning, 350);
  typeText(tuning, 360);
  press(frame->cancelButton);
  EXPECT_EQ(rpnSent(), 0) << "the plug-in's tuning goes to no MIDI-out port";

  // An OK that left the file alone keeps the plug-in the record names.
  type(tuning, -20);
  tick(channel10, true);
  tick(on, false);
  dialogs.give({wxID_NO});
  press(frame->okButton);
  const int port = kFirstVstPort + 2;
  EXPECT_EQ(hardware().finetune[port], -20);
  EXPECT_EQ(hardware().chanport[port][9], 1);
  EXPECT_EQ(hardware().porton[port], 0);
  EXPECT_EQ(hardware().vsti[2], gone);
  EXPECT_EQ(hardware().finetune[port - 1], 0) << "only the slot's port";
  EXPECT_EQ(dialogs.asked().size(), 1u) << "the restart question";

  // Chosen in the dialog, the plug-in is the user's: allowed for good.
  file->SetPath(chosen);
  wxControl* button = file->GetPickerCtrl();
  ASSERT_NE(button, nullptr);
  wxFileDirPickerEvent picked(wxEVT_FILEPICKER_CHANGED, button, button->GetId(), chosen);
  button->ProcessWindowEvent(picked);
  EXPECT_TRUE(okEnabled());
  const std::string canonical = std::filesystem::weakly_canonical(chosen).string();
  EXPECT_EQ(readAllowedPlugins(*storedConfig()), std::vector<std::string>{canonical});

  // Typed by hand, it is left to the question of the next start.
  file->GetTextCtrl()->SetValue(typed);
  EXPECT_EQ(file->GetPath(), typed);
  dialogs.give({wxID_NO});
  press(frame->okButton);
  EXPECT_EQ(hardware().vsti[2], typed);
  EXPECT_EQ(readAllowedPlugins(*storedConfig()), std::vector<std::string>{canonical});
}

// Each step of the tuning spin is the page's own port's: the engine names
// the port it was asked to tune when it refuses the sum, which a user
// tuning raised behind the page's back makes it do.
TEST_F(InstrumentPagesWindow, TheTuningSpinTunesThePagesOwnPort) {
  struct Case {
    const char* name;
    int kind, slot;
    PanelPageType page;
    int port;
  } cases[] = {
      {"synthesiser", kindSoundfontSynth, -1, pageSf2Synth, kSynthPort},
      {"plug-in slot 2", kindVstiSlot, 2, pageVstiOutput, kFirstVstPort + 2},
      {"plug-in slot 4", kindVstiSlot, 4, pageVstiOutput, kFirstVstPort + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lockEngine();
    user().finetune = 0;
    unlockEngine(false, false);
    selectHardware(c.kind, c.slot);
    ASSERT_EQ(panel().shownPage(), c.page);
    auto* tuning = control<wxSpinCtrl>("finetuning");
    ASSERT_NE(tuning, nullptr);
    lockEngine();
    user().finetune = 8000;
    unlockEngine(false, false);
    LogCapture log;
    type(tuning, 300);
    typeText(tuning, 310);
    const std::string port = "Fine tuning error port " + std::to_string(c.port) + " , value 8000+";
    EXPECT_EQ(log.count(wxLOG_Error, port + "300"), 1);
    EXPECT_EQ(log.count(wxLOG_Error, port + "310"), 1);
    EXPECT_EQ(log.count(wxLOG_Error, "Fine tuning error"), 2) << "no other port";
    press(frame->cancelButton);
  }
  user().finetune = 0;
}

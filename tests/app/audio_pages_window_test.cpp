// The audio pages in the real main window: the device choice switches the
// controls it governs, a stored device that is not installed is reported
// once the engine lock is free, the effect boxes empty their pickers, the
// six input rows come back from the spins, and a library chosen in the
// file dialog is allowed from then on.

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "app/trees/tree_item_kinds.h"
#include "engine/audio/plugin_trust.h"
#include "engine/midi/port_numbers.h"
#include "engine/records/materiel.h"
#include "platform/sound/offline_audio.h"
#include "tests/app/settings_panel_fixture.h"
#include "ui/config_store.h"

namespace {
// The fixture tells apart two ways a path reaches a picker: one set by hand and one reported by
// the file dialog. The second is imitated here, so no real dialog has to open.
class AudioPagesWindow : public SettingsPanel {
 protected:
  // A path chosen in the picker's file dialog: its button reports it.
  static void chooseInDialog(wxFilePickerCtrl* picker, const std::string& path) {
    wxControl* button = picker->GetPickerCtrl();
    // The path is set before the event goes out, so a handler that reads the picker instead of the
    // event already finds the new one.
    picker->SetPath(path);
    // The event carries the inner button as its source and id, not the picker's own. That is what
    // marks the path as coming from the dialog. As a command event it then climbs from the button
    // through its parents.
    wxFileDirPickerEvent event(wxEVT_FILEPICKER_CHANGED, button, button->GetId(), path);
    button->ProcessWindowEvent(event);
  }
  std::string makeFile(const std::string& name) {
    const std::string path = home.file(name);
    // The unnamed stream is closed at the end of this statement, so the file exists when
    // canonical() runs, which throws for a missing path. The canonical form lets the tests compare
    // paths as plain strings.
    std::ofstream(path) << "x";
    return std::filesystem::canonical(path).string();
  }
};
}  // namespace

// The list holds two modes before the devices, so a device's stored number is its position less 2.
// Each choice enables a different set: the default neither channel, settings nor delay, the second
// mode the delay alone, a device the channel and the settings button.
TEST_F(AudioPagesWindow, TheDeviceChoiceSwitchesTheInterfaceControls) {
  changeHardware([](TavuMateriel& hw) { hw.bassasio = kAnyFreeDevice; });
  select(kindAudioInterface, nullptr, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageAudioInterface);
  auto* driver = control<wxComboBox>("cbBassasio");
  auto* channel = control<wxSpinCtrl>("cbchanAsio");
  auto* settings = control<wxButton>("bprogasio");
  auto* delay = control<wxSpinCtrl>("bassdelay");
  ASSERT_TRUE(driver && channel && settings && delay);
  EXPECT_EQ(driver->GetValue(), "(default)");
  EXPECT_EQ(driver->GetCount(), 3u) << "the two modes and the offline device";
  EXPECT_FALSE(channel->IsEnabled());
  EXPECT_FALSE(settings->IsEnabled());
  EXPECT_FALSE(delay->IsEnabled());
  EXPECT_FALSE(okEnabled()) << "a fill is no change";

  choose(driver, 1);
  EXPECT_TRUE(okEnabled());
  EXPECT_FALSE(channel->IsEnabled());
  EXPECT_FALSE(settings->IsEnabled());
  EXPECT_TRUE(delay->IsEnabled());
  choose(driver, 2);
  EXPECT_EQ(driver->GetValue(), "Studio");
  EXPECT_TRUE(channel->IsEnabled());
  EXPECT_TRUE(settings->IsEnabled());
  EXPECT_FALSE(delay->IsEnabled());

  // The offline device has no driver window to open, so the press must end in exactly one message.
  press(settings);
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].message,
            wxGetTranslation("Impossible d'afficher la configuration du driver Asio").utf8_string());
  EXPECT_EQ(dialogs.asked()[0].title, wxGetTranslation("Asio").utf8_string());

  type(channel, 4);
  // The driver message is dropped here, otherwise the count after OK would be 2 instead of 1.
  dialogs.clear();
  dialogs.give({wxID_NO});
  bool lockFree = false;
  // The lock is sampled while the question is being asked. The flag starts false, so a question
  // that never comes fails the test as well.
  dialogs.onAsk = [&] { lockFree = engineLockFree(); };
  press(frame->okButton);
  // List position 2 is the first device, stored as 0. The channel counts from 1 on the page and
  // from 0 in the record, so 4 is stored as 3. Answering No to the restart does not stop either
  // from being saved.
  EXPECT_EQ(hardware().bassasio, 0);
  EXPECT_EQ(hardware().canalasio, 3);
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].message, wxGetTranslation("Reinitialisation du materiel immediate ?").utf8_string());
  EXPECT_TRUE(lockFree);
  EXPECT_FALSE(okEnabled());
}

TEST_F(AudioPagesWindow, ADeviceNotInstalledIsReportedOnceTheLockIsFree) {
  // The offline backend offers a single device, number 0, so number 3 matches nothing installed.
  changeHardware([](TavuMateriel& hw) { hw.bassasio = 3; });
  bool lockFree = false;
  // The hook has to be in place before select(), because filling the page is what raises the
  // message.
  dialogs.onAsk = [&] { lockFree = engineLockFree(); };
  select(kindAudioInterface, nullptr, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageAudioInterface);
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].message,
            wxString::Format(wxGetTranslation("Le device ASIO #%d n'est pas connecte"), 3).utf8_string());
  EXPECT_TRUE(lockFree) << "MIDI input must not wait for an answer";
  // The page falls back to showing the default, but that is display only: OK stays disabled and
  // the stored 3 is untouched.
  EXPECT_EQ(control<wxComboBox>("cbBassasio")->GetValue(), "(default)");
  EXPECT_FALSE(okEnabled());

  auto* volume = control<wxSlider>("cbvol");
  // SetValue() sends no event, so the slider event is sent by hand as a drag would do. This
  // unrelated change gives OK something to save, which shows whether saving would overwrite the
  // missing device with the default.
  volume->SetValue(20);
  wxCommandEvent moved(wxEVT_SLIDER, volume->GetId());
  moved.SetEventObject(volume);
  volume->ProcessWindowEvent(moved);
  dialogs.clear();
  dialogs.give({wxID_NO});
  press(frame->okButton);
  EXPECT_EQ(hardware().audioVol, 20);
  EXPECT_EQ(hardware().bassasio, 3) << "kept until the user chooses another device";
}

// A device's name can be as long as its ports make it: its choice shows
// the name cut rather than push the page's other controls out of sight.
TEST_F(AudioPagesWindow, ALongDeviceNameLeavesThePageWhole) {
  auto audio = std::make_unique<platform::sound::OfflineAudio>();
  // Devices are added before the backend is handed over, since the move leaves this pointer empty.
  audio->addDevice(platform::sound::DeviceRole::lowLatency,
                   "JACK (system:playback_1, system:playback_2, system:playback_3, system:playback_4)");
  platform::sound::installAudioBackend(std::move(audio));
  show();
  select(kindAudioInterface, nullptr, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageAudioInterface);
  // Both rectangles are in screen coordinates, so right edges compare directly however deeply a
  // control is nested in the page.
  const wxRect shown = panel().GetScreenRect();
  for (const char* name : {"cbBassasio", "cbvol", "txtaudiorecord"}) {
    SCOPED_TRACE(name);
    const wxRect control = panel().pageControl(name)->GetScreenRect();
    EXPECT_LE(control.GetRight(), shown.GetRight());
  }
}

TEST_F(AudioPagesWindow, TheInstrumentRowsAndEffectComeBackFromTheControls) {
  const std::string library = makeFile("resonance.so");
  const std::string preset = makeFile("resonance.fxp");
  changeHardware([&](TavuMateriel& hw) {
    hw.chanasio[4] = 2;
    hw.vstein = library;
    hw.vsteinfxp = preset;
  });
  select(kindAudioInstrument, nullptr, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageAudioInstrument);
  // The last digit of each name is the row, the index into the matching array: cbinAudioPitch05 is
  // pitch[5]. Four different rows are used, so a mix-up between rows would show.
  auto* input = control<wxSpinCtrl>("cbinAudioInput4");
  auto* pitch = control<wxSpinCtrl>("cbinAudioPitch05");
  auto* play = control<wxSpinCtrl>("cbinAudioChanPlay0");
  auto* reference = control<wxSpinCtrl>("cbinAudioChanPitch03");
  auto* effect = control<wxCheckBox>("cxbvste");
  auto* effectFile = control<wxFilePickerCtrl>("txtvste");
  auto* presetFile = control<wxFilePickerCtrl>("txtvstefxp");
  ASSERT_TRUE(input && pitch && play && reference && effect && effectFile && presetFile);
  // Stored 2 is shown as 3, because the page counts inputs from 1 and keeps 0 for an unused row.
  EXPECT_EQ(input->GetValue(), 3);
  EXPECT_EQ(effectFile->GetPath(), library);
  EXPECT_EQ(presetFile->GetPath(), preset);

  tick(control<wxCheckBox>("cbasioinon"), true);
  // Inputs and channels are saved less 1: 0 becomes -1, 3 becomes 2 and 16 becomes 15. The pitch
  // is saved as typed, 72.
  type(input, 0);
  type(pitch, 72);
  type(play, 3);
  type(reference, 16);
  // Unticking the effect empties both pickers at once.
  tick(effect, false);
  EXPECT_EQ(effectFile->GetPath(), "");
  EXPECT_EQ(presetFile->GetPath(), "");
  EXPECT_FALSE(control<wxCheckBox>("cxbvstefxp")->IsEnabled());
  dialogs.give({wxID_NO});
  press(frame->okButton);
  const TavuMateriel& hw = hardware();
  EXPECT_EQ(hw.porton[kAudioInstrumentPort], 1);
  EXPECT_EQ(hw.chanasio[4], -1) << "0: the row is not used";
  EXPECT_EQ(hw.pitch[5], 72);
  EXPECT_EQ(hw.chanplay[0], 2);
  EXPECT_EQ(hw.chanpitch0[3], 15);
  EXPECT_EQ(hw.vstein, "");
  EXPECT_EQ(hw.vsteinfxp, "");
}

TEST_F(AudioPagesWindow, ALibraryChosenInTheDialogIsAllowedFromThenOn) {
  const std::string typed = makeFile("typed.so");
  const std::string chosen = makeFile("chosen.so");
  select(kindAudioInterface, nullptr, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageAudioInterface);
  // The box is ticked first because the picker must be enabled before a path is given to it.
  tick(control<wxCheckBox>("cxbvste"), true);
  auto* picker = control<wxFilePickerCtrl>("txtvste");
  ASSERT_TRUE(picker && picker->IsEnabled());

  pick(picker, typed);
  EXPECT_FALSE(mayOpenPlugin(typed)) << "a typed path is left to the start's question";
  chooseInDialog(picker, chosen);
  EXPECT_TRUE(mayOpenPlugin(chosen));
  // The check above asks the running program; this one reads the saved settings, which a later
  // start depends on.
  const std::vector<std::string> stored = readAllowedPlugins(*storedConfig());
  EXPECT_NE(std::find(stored.begin(), stored.end(), chosen), stored.end()) << "the next start allows it too";
  EXPECT_EQ(std::find(stored.begin(), stored.end(), typed), stored.end());

  dialogs.give({wxID_NO});
  press(frame->okButton);
  // The dialog's path came last and replaces the typed one in the record.
  EXPECT_EQ(hardware().vsteout, chosen);

  // The recording file is one to write: its dialog asks before
  // overwriting.
  EXPECT_TRUE(control<wxFilePickerCtrl>("txtaudiorecord")->HasFlag(wxFLP_SAVE | wxFLP_OVERWRITE_PROMPT));
  EXPECT_TRUE(picker->HasFlag(wxFLP_OPEN));
}

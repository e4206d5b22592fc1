// The mixer and track-names pages in the real main window: the mixer's
// sliders change the next notes between the loopback ports at once,
// follow the volumes the engine sets, and "Annuler" comes back to the
// opening or to what OK saved; the names page writes the document of the
// tree it was opened from.

#include <gtest/gtest.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "app/trees/tree_item_kinds.h"
#include "engine/hardware_startup.h"
#include "engine/interpreter/note_names.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_msg.h"
#include "engine/records/partition.h"
#include "engine/records/translateur.h"
#include "engine/status_message.h"
#include "panel/mixer_pages.h"
#include "tests/app/settings_panel_fixture.h"

namespace {
class MixerPagesWindow : public SettingsPanel {
 protected:
  void openMixer() {
    select(kindMixerHeading, nullptr, userDocument);
    ASSERT_EQ(panel().shownPage(), pageMixer);
  }
  wxSlider* track(int i) { return control<wxSlider>(mixerSliderName(i).c_str()); }
  // A key struck on channel 1 of the "Keyboard" input: the velocity of the
  // note-on the "Expander" output was sent for it, -1 when none came.
  int strike(int pitch) {
    loopback->clearSent();
    loopback->injectShort(0, 0x90 | (pitch << 8) | (100 << 16));
    EXPECT_TRUE(loopback->waitUntilDelivered());
    int velocity = -1;
    for (int i = 0; i < 50 && velocity < 0; ++i) {
      settle(10);
      for (const auto& sent : loopback->sent())
        if (sent.device == 0 && sent.bytes.size() == 3 && (sent.bytes[0] & 0xF0) == 0x90 && sent.bytes[1] == pitch &&
            sent.bytes[2] != 0)
          velocity = sent.bytes[2];
    }
    loopback->injectShort(0, 0x80 | (pitch << 8));
    EXPECT_TRUE(loopback->waitUntilDelivered());
    settle(20);
    return velocity;
  }
  // What the engine does when a processor's slider sets a volume.
  void engineSets(int channel, int volume) {
    user().trackVolume[channel] = volume;
    pushGuiMessage(makeMidiMsg(0xB0 | channel, 7, volume), GUI_CHANNEL_VOLUME, -1, -1);
    frame->drainEngineMessages();
  }
};
}  // namespace

TEST_F(MixerPagesWindow, SlidersAreHeardAtOnceAndAnnulerPutsTheOpeningBack) {
  changeHardware([](TavuMateriel& hw) {
    hw.midiInDevice[0] = 0;
    hw.midiOutDevice[0] = 0;
    hw.porton[0] = 1;
    hw.mixthru = 1;
  });
  lockEngine();
  ASSERT_TRUE(restartHardware());
  unlockEngine(false, false);
  for (int i = 0; i < 100 && !midiInputEnabled; ++i) settle(20);
  ASSERT_TRUE(midiInputEnabled);
  changeUser([](TavuUtilisateur& u) {
    u.trackVolume[0] = 64;
    u.maitre = 64;
    u.resetmixer = 0;
  });
  openMixer();
  const int neutral = strike(60);
  ASSERT_GT(neutral, 0);
  slide(track(0), 20);
  EXPECT_EQ(user().trackVolume[0], 20);
  EXPECT_TRUE(okEnabled());
  const int softer = strike(62);
  EXPECT_GT(softer, 0);
  EXPECT_LT(softer, neutral);
  slide(control<wxSlider>(kMasterSlider), 10);
  EXPECT_EQ(user().maitre, 10);
  EXPECT_LT(strike(64), softer);

  press(frame->cancelButton);
  EXPECT_EQ(user().trackVolume[0], 64);
  EXPECT_EQ(user().maitre, 64);
  EXPECT_EQ(track(0)->GetValue(), 64);
  EXPECT_EQ(strike(65), neutral);
  EXPECT_TRUE(engineLockFree());
}

TEST_F(MixerPagesWindow, OkThenAnnulerKeepsWhatOkSavedAndTheBoxWaitsForOk) {
  changeUser([](TavuUtilisateur& u) {
    u.trackVolume[2] = 64;
    u.resetmixer = 0;
  });
  openMixer();
  auto* box = control<wxCheckBox>(kResetMixerBox);
  tick(box, true);
  slide(track(2), 90);
  EXPECT_EQ(user().trackVolume[2], 90);
  EXPECT_EQ(user().resetmixer, 0);
  press(frame->okButton);
  EXPECT_EQ(user().resetmixer, 1);
  EXPECT_EQ(user().modified, 1);
  EXPECT_FALSE(okEnabled());

  slide(track(2), 5);
  tick(box, false);
  EXPECT_EQ(user().trackVolume[2], 5);
  press(frame->cancelButton);
  EXPECT_EQ(user().trackVolume[2], 90);
  EXPECT_EQ(track(2)->GetValue(), 90);
  EXPECT_EQ(user().resetmixer, 1);
  EXPECT_TRUE(box->GetValue());
}

TEST_F(MixerPagesWindow, AVolumeTheEngineSetsMovesTheOpenSliderWithoutChangingThePage) {
  changeUser([](TavuUtilisateur& u) {
    u.trackVolume[3] = 64;
    u.maitre = 64;
  });
  openMixer();
  engineSets(3, 77);
  EXPECT_EQ(track(3)->GetValue(), 77);
  EXPECT_EQ(statusMessage(), "Volume " + formatTrackName(3) + " = 77");
  user().maitre = 30;
  pushGuiMessage(makeMidiMsg(0xB0, 7, 30), GUI_MASTER_VOLUME, -1, -1);
  frame->drainEngineMessages();
  EXPECT_EQ(control<wxSlider>(kMasterSlider)->GetValue(), 30);
  EXPECT_FALSE(okEnabled());
  // A move of another slider leaves the engine's volume as it is.
  slide(track(5), 100);
  EXPECT_EQ(user().trackVolume[3], 77);

  // Another page shown: the pump reaches no slider of the mixer.
  press(frame->cancelButton);
  select(kindMidiOptionsHeading, nullptr, hardwareDocument);
  EXPECT_EQ(mixerSliderCtrls[3], nullptr);
  EXPECT_EQ(masterSliderCtrl, nullptr);
  engineSets(3, 12);
  EXPECT_EQ(statusMessage(), "Volume " + formatTrackName(3) + " = 12");
}

TEST_F(MixerPagesWindow, TrackNamesGoToTheDocumentOfTheirTree) {
  const struct { int document; } cases[] = {{translatorDocument}, {scoreDocument}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    select(kindTrackNames, nullptr, c.document);
    ASSERT_EQ(panel().shownPage(), pageTrackNames);
    auto* field = control<wxTextCtrl>("Name3");
    ASSERT_TRUE(field);
    field->SetValue(c.document == scoreDocument ? "Hautbois" : "Flute");
    EXPECT_TRUE(okEnabled());
    press(frame->okButton);
  }
  EXPECT_EQ(currentSolution->translator->trackNames[3], "Flute");
  EXPECT_EQ(currentSolution->score->trackNames[3], "Hautbois");
  EXPECT_EQ(currentSolution->translator->modified, 1);
  EXPECT_EQ(currentSolution->score->modified, 1);
  openMixer();
  EXPECT_EQ(control<wxStaticText>("NamePiste3")->GetLabelText(), "Flute Hautbois");
}

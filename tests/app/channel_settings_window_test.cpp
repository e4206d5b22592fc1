// The channel settings page in the real main window: sliders, three-state
// port boxes, the settings-file picker and the enabling boxes carry the
// record into the controls and the user's changes back; "Charger un
// reglage" merges a programme from the chooser; a preset hides the
// channel's own controls.

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#include <fstream>

#include "app/trees/programme_chooser.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/records/curves_programmes.h"
#include "engine/status_message.h"
#include "tests/app/settings_panel_fixture.h"
#include "tests/support/temp_folder.h"

namespace {
class ChannelSettingsWindow : public SettingsPanel {
 protected:
  // A programme of the start-up tuning, or of the user's presets.
  ProgrammeRecord* addProgramme(bool preset, const std::function<void(ProgrammeRecord&)>& set) {
    // Filled inside the change and handed out after it, so a test can select the very record it
    // inserted and read it again once OK is pressed.
    ProgrammeRecord* programme = nullptr;
    changeUser([&](TavuUtilisateur& u) {
      ProgrammeSet* owner = &u.tuning.listechantuning;
      if (preset) {
        owner = u.progs.insert(nullptr, -1);
        owner->name = "Models";
      }
      programme = owner->programme.insert(nullptr, -1);
      // Named before set runs, so a test can still give another name, as the model "piano" does.
      programme->name = "strings";
      set(*programme);
    });
    return programme;
  }
  TempFolder folder;
};

TEST_F(ChannelSettingsWindow, TheControlsShowTheRecordAndSaveTheUsersChanges) {
  const std::string file = folder.file("gm-on.dat");
  std::ofstream(file) << "\xF0\x7E\xF7";
  const std::string other = folder.file("xg-on.dat");
  std::ofstream(other) << "\xF0\x43\xF7";
  ProgrammeRecord* programme = addProgramme(false, [&](ProgrammeRecord& p) {
    p.vol = 100;
    p.pan = 20;
    // A port restriction has three values: 0 ticks the port's box, 1 clears it, and -1, meaning no
    // restriction set, leaves it undetermined. Port 2 is not set here, to cover the third state.
    p.portrestriction[0] = 0;
    p.portrestriction[1] = 1;
    p.sysex = file;
    p.portsysex = 5;
  });
  select(kindProgramme, programme);
  ASSERT_EQ(panel().shownPage(), pageChannelSettings);
  EXPECT_EQ(control<wxSlider>("cbvol")->GetValue(), 100);
  EXPECT_TRUE(control<wxSlider>("cbvol")->IsEnabled());
  // An unset controller also puts its slider at 0, so the position alone can't tell it from a
  // stored 0; the disabled slider does.
  EXPECT_EQ(control<wxSlider>("cbreverb")->GetValue(), 0);
  EXPECT_FALSE(control<wxSlider>("cbreverb")->IsEnabled());
  EXPECT_EQ(control<wxCheckBox>("cxport0")->Get3StateValue(), wxCHK_CHECKED);
  EXPECT_EQ(control<wxCheckBox>("cxport1")->Get3StateValue(), wxCHK_UNCHECKED);
  EXPECT_EQ(control<wxCheckBox>("cxport2")->Get3StateValue(), wxCHK_UNDETERMINED);
  EXPECT_TRUE(control<wxCheckBox>("cxport2")->Is3rdStateAllowedForUser());
  EXPECT_EQ(control<wxFilePickerCtrl>("txtsysex")->GetPath(), file);
  // The record keeps the port as an index into the output port list, so 5 shows that list's entry
  // 5 and choosing entry 7 below stores 7.
  EXPECT_EQ(control<wxComboBox>("cbportsysex")->GetValue(), panel().choices[ChoiceListId::outputPort][5]);
  EXPECT_TRUE(control<wxWindow>("button")->IsShown());
  EXPECT_FALSE(okEnabled()) << "a fill changes nothing";

  slide(control<wxSlider>("cbpan"), 90);
  EXPECT_TRUE(okEnabled()) << "a slider moved is a change";
  EXPECT_EQ(statusMessage(), "val=90");
  // The enabling box opens its slider.
  tick(control<wxCheckBox>("cxreverb"), true);
  EXPECT_TRUE(control<wxSlider>("cbreverb")->IsEnabled());
  slide(control<wxSlider>("cbreverb"), 40);
  // Each box moves to a state it did not have, so the three saves cover all the values:
  // undetermined gives -1, ticked 0 and unticked 1.
  setState(control<wxCheckBox>("cxport0"), wxCHK_UNDETERMINED);
  setState(control<wxCheckBox>("cxport1"), wxCHK_CHECKED);
  setState(control<wxCheckBox>("cxport2"), wxCHK_UNCHECKED);
  pick(control<wxFilePickerCtrl>("txtsysex"), other);
  choose(control<wxComboBox>("cbportsysex"), 7);
  tick(control<wxCheckBox>("cxccnr2"), true);
  EXPECT_TRUE(control<wxSpinCtrl>("cbccnr2")->IsEnabled());
  // Typed after the tick, which enables the field. Both numbers lie outside the 0 to 127 of a MIDI
  // data byte and must reach data1[2] and data2[2] as typed, with no clamping.
  type(control<wxSpinCtrl>("cbccnr2"), -300);
  type(control<wxSpinCtrl>("cbccval2"), 4000);
  press(frame->okButton);
  EXPECT_EQ(programme->pan, 90);
  EXPECT_EQ(programme->reverb, 40);
  // The volume was not touched, so saving the other controls must leave it at 100.
  EXPECT_EQ(programme->vol, 100);
  EXPECT_EQ(programme->portrestriction[0], -1);
  EXPECT_EQ(programme->portrestriction[1], 0);
  EXPECT_EQ(programme->portrestriction[2], 1);
  EXPECT_EQ(programme->sysex, other);
  EXPECT_EQ(programme->portsysex, 7);
  EXPECT_EQ(programme->data1[2], -300);
  EXPECT_EQ(programme->data2[2], 4000);
  EXPECT_TRUE(user().modified);
  EXPECT_FALSE(okEnabled());

  // Unticking the file empties the picker at once; OK names no file.
  tick(control<wxCheckBox>("cxbsysex"), false);
  EXPECT_EQ(control<wxFilePickerCtrl>("txtsysex")->GetPath(), "");
  EXPECT_FALSE(control<wxFilePickerCtrl>("txtsysex")->IsEnabled());
  press(frame->okButton);
  EXPECT_EQ(programme->sysex, "");
  // The port goes with the file: without one, the 7 saved before falls back to 0.
  EXPECT_EQ(programme->portsysex, 0);
}

TEST_F(ChannelSettingsWindow, AProgrammeLoadedFromTheChooserIsMergedUntilCancelled) {
  // The channel and the model differ so that each field shows one outcome of the merge: the
  // programme is filled in, the volume 300 gives way to 110, the pan stays 30 against the model's
  // 100, and bank 2, which the model does not set, remains.
  ProgrammeRecord* programme = addProgramme(false, [](ProgrammeRecord& p) {
    p.pan = 30;
    p.bank = 2;
    p.vol = 300;  // more than the slider shows
  });
  ProgrammeRecord* model = addProgramme(true, [](ProgrammeRecord& p) {
    p.name = "piano";
    p.prog = 4;
    p.vol = 110;
    p.pan = 100;
  });
  select(kindProgramme, programme);
  ASSERT_EQ(panel().shownPage(), pageChannelSettings);
  tavuDialogProg& chooser = *programmeDialog;
  chooser.rebuildProgrammeTree();
  const wxTreeItemId item = findTreeItem(*chooser.programmeTree, kindProgramme, model);
  ASSERT_TRUE(item.IsOk());
  chooser.programmeTree->SelectItem(item);
  // The tree was rebuilt just above and its item selected, so it is marked up to date before the
  // chooser is used; the next check makes sure that the selection stands.
  chooser.programmeTreeStale = false;
  ASSERT_EQ(chooser.getSelectedProgramme(), model);

  // Queued before the press, because the chooser opens and is answered while the button is being
  // handled.
  dialogs.give({wxID_OK});
  press(control<wxButton>("button"));
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_TRUE(control<wxCheckBox>("cxprog")->GetValue());
  EXPECT_TRUE(control<wxSpinCtrl>("cbprog")->IsEnabled());
  // The page shows programme numbers shifted by the user's offset; the record keeps the plain 4,
  // as the check after the last OK shows.
  EXPECT_EQ(control<wxSpinCtrl>("cbprog")->GetValue(), 4 + user().offsetprog);
  EXPECT_TRUE(control<wxCheckBox>("cxvol")->GetValue());
  EXPECT_EQ(control<wxSlider>("cbvol")->GetValue(), 110);
  EXPECT_EQ(control<wxSlider>("cbpan")->GetValue(), 30) << "the pan is the channel's own";
  EXPECT_TRUE(control<wxCheckBox>("cxbank")->GetValue());
  EXPECT_TRUE(okEnabled());
  EXPECT_EQ(programme->prog, -1) << "the record waits for OK";

  press(frame->cancelButton);
  EXPECT_FALSE(control<wxCheckBox>("cxprog")->GetValue());
  // Cancel fills the page from the record again: the stored 300 is beyond the slider, which stops
  // at its top, 127.
  EXPECT_EQ(control<wxSlider>("cbvol")->GetValue(), 127);
  EXPECT_FALSE(okEnabled());

  // Cancelled in the chooser: nothing changes.
  dialogs.give({wxID_CANCEL});
  press(control<wxButton>("button"));
  EXPECT_FALSE(control<wxCheckBox>("cxprog")->GetValue());
  EXPECT_FALSE(okEnabled());

  dialogs.give({wxID_OK});
  press(control<wxButton>("button"));
  press(frame->okButton);
  EXPECT_EQ(programme->prog, 4);
  EXPECT_EQ(programme->vol, 110) << "the chosen volume, not the one the page kept";
  EXPECT_EQ(programme->pan, 30);
  EXPECT_EQ(programme->bank, 2);
}

TEST_F(ChannelSettingsWindow, APresetShowsNeitherChannelNorPortsNorTheChooser) {
  ProgrammeRecord* preset = addProgramme(true, [](ProgrammeRecord& p) {
    p.isPreset = 1;
    p.chan = 6;
    // A restriction that the preset's page does not show, set so that the save below can prove it
    // survives.
    p.portrestriction[3] = 0;
  });
  select(kindProgramme, preset);
  ASSERT_EQ(panel().shownPage(), pageChannelSettings);
  for (const char* hidden : {"cbchan", "cbextension", "button", "cxport3", "cbnrFxEqualizer", "cbnrFxCompresseur"})
    EXPECT_FALSE(control<wxWindow>(hidden)->IsShown()) << hidden;
  // One control still on show proves that the page is open and that the checks above did not pass
  // on a page hidden whole.
  EXPECT_TRUE(control<wxWindow>("cbvol")->IsShown());
  // Ticked without moving the slider, so OK stores 0, a set value and not an absent one. The same
  // save must leave the hidden channel 6 and port restriction as they were.
  tick(control<wxCheckBox>("cxchorus"), true);
  press(frame->okButton);
  EXPECT_EQ(preset->chorus, 0);
  EXPECT_EQ(preset->chan, 6);
  EXPECT_EQ(preset->portrestriction[3], 0);
}
}  // namespace

// The musical parameters page in the real main window: its slider, file
// pickers, several-line text, choice and grids of spins carry the tuning
// into the controls and the user's changes back into the tuning, and a
// tuning of the hardware marks the hardware without a restart question.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/filepicker.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <fstream>

#include "app/trees/tree_item_kinds.h"
#include "engine/status_message.h"
#include "tests/app/settings_panel_fixture.h"

namespace {
// Opens the page by selecting a setting in a tree, reads the widgets by their names, changes them
// as a user would and presses OK or "Annuler". The tuning is prepared before the selection,
// because selecting is what fills the page; after OK the tests read the tuning, the modified flags
// and the tree label. Flags are cleared just before OK, so that a set flag can only come from that
// save.
class MusicalParametersWindow : public SettingsPanel {
 protected:
  // Makes a real file for a picker to point to. Its single byte is not valid music or picture
  // data; only the path and the extension count here.
  std::string existing(const std::string& name) {
    const std::string path = home.file(name);
    std::ofstream(path) << "x";
    return path;
  }
  // Expected texts go through the same translation as the page, so the tests do not depend on the
  // language in use.
  static wxString tr(const char* id) { return wxGetTranslation(id); }
};

TEST_F(MusicalParametersWindow, TheControlsCarryATuningBothWays) {
  const std::string picture = existing("keys.bmp");
  const std::string song = existing("song.mid");
  const std::string take = existing("take.WAV");
  changeUser([&](TavuUtilisateur& u) {
    Tuning& t = u.tuning;
    t.volumetrack = 90;
    t.keyboardBitmap = picture;
    t.keyboardText = "left\nhand";
    t.keyboardX = 12;
    t.playbackType = 1;
    t.playbackFile = song;
    t.tempo.actif = 1;
    // The tuning and the page count in opposite directions, each being 60000 divided by the other,
    // so the ends change places: the 1000 stored as max shows as a lowest tempo of 60, the 500
    // stored as min as a highest of 120.
    t.tempo.min = 500;
    t.tempo.max = 1000;
    t.tempo.numerateur[0] = 3;
    t.tempo.numerateur[1] = 2;
    t.tempo.denominateur = 8;
  });
  select(kindSetting, &user().tuning);
  ASSERT_EQ(panel().shownPage(), pageMusicalParameters);
  auto* volume = control<wxSlider>("cbvolMaster");
  auto* keys = control<wxFilePickerCtrl>("txtbmpclavier");
  auto* text = control<wxTextCtrl>("txttxtclavier");
  auto* kind = control<wxComboBox>("cbtypePlayback");
  auto* file = control<wxFilePickerCtrl>("txtficPlayback");
  // Stops the test here if a widget is missing, before a null pointer is used.
  ASSERT_TRUE(volume && keys && text && kind && file);
  EXPECT_EQ(volume->GetValue(), 90);
  EXPECT_TRUE(volume->IsEnabled());
  EXPECT_EQ(keys->GetPath(), picture);
  EXPECT_TRUE(text->IsMultiLine());
  EXPECT_EQ(text->GetValue(), "left\nhand");
  EXPECT_EQ(control<wxSpinCtrl>("cbxclavier")->GetValue(), 12);
  EXPECT_EQ(kind->GetValue(), tr("Playback fichier Midi"));
  EXPECT_EQ(file->GetPath(), song);
  EXPECT_EQ(control<wxSpinCtrl>("cbtempomin")->GetValue(), 60);
  EXPECT_EQ(control<wxSpinCtrl>("cbtempomax")->GetValue(), 120);
  EXPECT_EQ(control<wxSpinCtrl>("cbtemponumerateur0")->GetValue(), 3);
  EXPECT_EQ(control<wxSpinCtrl>("cbtemponumerateur1")->GetValue(), 2);
  EXPECT_EQ(control<wxSpinCtrl>("cbtempodenominateur")->GetValue(), 8);
  // Events still waiting from the fill are let through first, so a late one that enabled OK would
  // be caught.
  settle(50);
  EXPECT_FALSE(okEnabled()) << "filling the pickers is no change";

  slide(volume, 101);
  EXPECT_TRUE(okEnabled());
  EXPECT_EQ(statusMessage(), "val=101");
  text->SetValue("right\nhand");
  // The type was 1 for the Midi file. Picking a .WAV, in capitals, must change the choice by
  // itself, and OK then stores type 3.
  pick(file, take);
  EXPECT_EQ(kind->GetValue(), tr("Playback fichier Stream")) << "the extension names the kind";
  // Unticking the box empties the picker at once, and the save then writes an empty path over the
  // bitmap.
  tick(control<wxCheckBox>("cxbmpclavier"), false);
  EXPECT_FALSE(keys->IsEnabled());
  EXPECT_EQ(keys->GetPath(), "");
  // The lowest tempo is typed above the highest on purpose. The save brings it down to 40, so both
  // ends are stored as 60000 / 40 = 1500.
  type(control<wxSpinCtrl>("cbtempomin"), 140);
  type(control<wxSpinCtrl>("cbtempomax"), 40);
  type(control<wxSpinCtrl>("cbtemponumerateur2"), 1);
  user().modified = 0;
  press(frame->okButton);
  const Tuning& t = user().tuning;
  EXPECT_EQ(t.volumetrack, 101);
  EXPECT_EQ(t.keyboardText, "right\nhand");
  EXPECT_EQ(t.keyboardBitmap, "");
  EXPECT_EQ(t.playbackFile, take);
  EXPECT_EQ(t.playbackType, 3);
  EXPECT_EQ(t.tempo.min, 1500);
  EXPECT_EQ(t.tempo.max, 1500);
  // The sum is derived on saving: 3 and 2 from the record plus the 1 typed into the third spin.
  EXPECT_EQ(t.tempo.numeratorSum, 6);
  EXPECT_TRUE(user().modified);
  EXPECT_TRUE(dialogs.asked().empty()) << "no hardware restart";
  EXPECT_FALSE(okEnabled());
  // After OK the page shows what was really stored, 40, and no longer the 140 that was typed.
  EXPECT_EQ(control<wxSpinCtrl>("cbtempomin")->GetValue(), 40);

  // "Pas de playback" empties the path at once and closes the playback.
  choose(control<wxComboBox>("cbtypePlayback"), 0);
  EXPECT_EQ(control<wxFilePickerCtrl>("txtficPlayback")->GetPath(), "");
  EXPECT_FALSE(control<wxFilePickerCtrl>("txtficPlayback")->IsEnabled());
  EXPECT_FALSE(control<wxSpinCtrl>("cbvolumePlayback")->IsEnabled());
  // The choice was never saved, so the page is filled again from the tuning, which still holds the
  // path and type 3.
  press(frame->cancelButton);
  EXPECT_EQ(control<wxFilePickerCtrl>("txtficPlayback")->GetPath(), take);
  EXPECT_TRUE(control<wxSpinCtrl>("cbvolumePlayback")->IsEnabled());
  EXPECT_EQ(user().tuning.playbackType, 3);
}

// The spin brings a typed number back within its range by itself: the help
// area says which value it keeps, and why, until another number is typed.
TEST_F(MusicalParametersWindow, ANumberTypedOutOfRangeIsNamedWithTheValueKept) {
  select(kindSetting, &user().tuning);
  ASSERT_EQ(panel().shownPage(), pageMusicalParameters);
  auto* tempoMax = control<wxSpinCtrl>("cbtempomax");
  ASSERT_TRUE(tempoMax);
  const wxString help = tempoMax->GetToolTip()->GetTip();
  // As typing does: the entry's text changes, the spin's value not yet.
  auto typeText = [&](const char* text) {
    // GTK is called directly because setting the value through the spin would change text and
    // value together.
    gtk_entry_set_text(GTK_ENTRY(tempoMax->GetHandle()), text);
    return helpTextCtrl->GetValue();
  };
  // The arguments are the number typed, the limit it passed and the value kept. The usual help
  // stays below the message.
  const wxString above =
      wxString::Format(tr("%ld depasse la valeur la plus haute, %d : %d est garde."), 160L, 140, 140) + "\n" + help;
  const wxString below =
      wxString::Format(tr("%ld est sous la valeur la plus basse, %d : %d est garde."), -3L, 0, 0) + "\n" + help;
  // The steps build on each other and cannot be reordered: 140 right after 160 is the spin's
  // correction and keeps the message, while 140 after 120 is ordinary typing and shows plain help.
  const struct {
    const char* typed;
    wxString shown;
  } steps[] = {
      {"16", help},  {"160", above}, {"140", above},  // the spin's own correction
      {"120", help}, {"140", help},                   // typed, not a correction
      {"-3", below}, {"0", below},   {"5", help},
  };
  for (const auto& step : steps) EXPECT_EQ(typeText(step.typed), step.shown) << step.typed;
}

TEST_F(MusicalParametersWindow, TheStartUpSettingKeepsItsLabelAfterOk) {
  const wxTreeItemId item = select(kindSetting, &user().tuning);
  ASSERT_EQ(userTreeCtrl->GetItemText(item), tr("Reglages au demarrage"));
  tick(control<wxCheckBox>("cxreset"), true);
  press(frame->okButton);
  ASSERT_EQ(user().tuning.resetallcontroller, 1);
  // The name is empty, so a label taken from it after the save would leave the tree item blank.
  ASSERT_EQ(user().tuning.name, "");
  EXPECT_EQ(userTreeCtrl->GetItemText(item), tr("Reglages au demarrage"));
}

TEST_F(MusicalParametersWindow, AnOutputPortsTuningMarksTheHardwareWithoutARestart) {
  Tuning& tuning = currentSolution->hardware->portTunings[0];
  // The tuning belongs to the hardware tree, so its notebook page is brought forward before the
  // item is looked up and selected.
  frame->notebook->SetSelection(hardwareDocument);
  settle(20);
  const wxTreeItemId item = findTreeItem(*hardwareTreeCtrl, kindSetting, &tuning);
  ASSERT_TRUE(item.IsOk());
  hardwareTreeCtrl->SelectItem(item);
  settle(20);
  ASSERT_EQ(panel().shownPage(), pageMusicalParameters);
  tick(control<wxCheckBox>("cxreset"), true);
  control<wxTextCtrl>("name")->SetValue("reset");
  ASSERT_TRUE(okEnabled());
  // Both flags are cleared so that the save shows which document it marks: the hardware, and not
  // the user.
  currentSolution->hardware->modified = 0;
  user().modified = 0;
  press(frame->okButton);
  EXPECT_EQ(tuning.resetallcontroller, 1);
  EXPECT_EQ(tuning.name, "reset");
  EXPECT_EQ(currentSolution->hardware->modified, 1);
  EXPECT_EQ(user().modified, 0);
  // Unlike the start-up setting, this tuning has a name, and the tree item takes it on OK.
  EXPECT_EQ(hardwareTreeCtrl->GetItemText(item), "reset");
  EXPECT_TRUE(dialogs.asked().empty());
}
}  // namespace

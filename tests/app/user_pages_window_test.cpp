// The user's pages in the real panel: the language page in either
// language and what it keeps in the configuration file, a colour scheme
// against "Annuler" and OK, and a transposition made while the page is open.

#include <gmock/gmock.h>
#include <wx/clrpicker.h>

#include <memory>

#include "app/trees/item_labels.h"
#include "app/trees/tree_relabels.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/hardware_startup.h"
#include "engine/interpreter/event_dispatcher.h"
#include "engine/records/colour.h"
#include "engine/records/materiel.h"
#include "tests/app/settings_panel_fixture.h"
#include "ui/config_store.h"
#include "ui/languages.h"

namespace {
// Opens pages by selecting tree items, works their controls and then compares three things: what
// the controls show, what the user record holds and, for tuning, what the loopback device was
// sent. An edit stays in the controls until OK writes it to the record, and "Annuler" fills the
// controls from the record again. Changes to the engine's state are made between lockEngine() and
// unlockEngine(), or through the fixture's helpers. The language is shared by the whole process,
// so the fixture notes it at the start and puts it back at the end.
class UserPagesWindow : public SettingsPanel {
 protected:
  ~UserPagesWindow() override { setLanguage(language_); }
  // The fine-tuning values (RPN 1) the loopback device was sent, one per
  // channel that got all four messages.
  std::vector<int> fineTuningsSent() const {
    std::vector<int> values;
    const auto sent = loopback->sent();
    // A window of four messages slides over everything sent. The bound is written as i + 3 < size
    // because size - 3 would wrap round for a list of fewer than three.
    for (std::size_t i = 0; i + 3 < sent.size(); ++i) {
      // The mask drops the channel, so control changes on any channel match. Controllers 0x65 and
      // 0x64 with the values 0 and 1 choose RPN 1, and the two messages after them carry the
      // value.
      const auto& b = sent[i].bytes;
      if (b.size() == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 0x65 && b[2] == 0 && sent[i + 1].bytes[1] == 0x64 &&
          sent[i + 1].bytes[2] == 1)
        values.push_back(sent[i + 2].bytes[2] * 128 + sent[i + 3].bytes[2]);
    }
    return values;
  }
  // Gives the picker's colour the same text form as a colour in the record, so both can be checked
  // against the same "rgb(...)" strings.
  std::string colourShown(const char* picker) {
    const wxColour colour = control<wxColourPickerCtrl>(picker)->GetColour();
    return colourToString({true, colour.Red(), colour.Green(), colour.Blue()});
  }

 private:
  int language_ = getAppLanguage();
};
}  // namespace

TEST_F(UserPagesWindow, TheLanguagePageShowsAndKeepsTheStoredNumber) {
  struct Case {
    wxLanguage running;
    const char* shown;
    int stored;
  };
  for (const Case& c : {Case{wxLANGUAGE_FRENCH, "Francais", 78}, Case{wxLANGUAGE_ENGLISH, "Anglais", 56}}) {
    setLanguage(c.running);
    select(kindMiscHeading, nullptr);
    auto* box = control<wxComboBox>("cbLanguage");
    ASSERT_NE(box, nullptr);
    // The list position is neither the wxLanguage value nor the stored number: French is entry 1
    // and stored as 78, English entry 0 and stored as 56.
    EXPECT_EQ(box->GetSelection(), c.stored == 78 ? 1 : 0) << c.shown;
    // Something else changes, so that OK saves the page.
    tick(control<wxCheckBox>("cheminRelatif"), !control<wxCheckBox>("cheminRelatif")->GetValue());
    press(frame->okButton);
    wxString setAside;
    // Reads through a newly created store, so the number must have been written out by OK.
    EXPECT_EQ(createConfigStore(setAside)->ReadLong("gui/language", 0), c.stored) << c.shown;
    // The next round selects the same heading; without this it would already be selected, and the
    // page would not be opened again in the other language.
    userTreeCtrl->UnselectAll();
    settle(20);
  }
}

TEST_F(UserPagesWindow, ASchemeWaitsForOkAndAnnulerShowsTheRecordAgain) {
  select(kindColoursHeading, nullptr);
  press(control<wxButton>("Noir"));
  EXPECT_EQ(colourShown("cpscore_couleur_background"), "rgb(0, 0, 0)");
  EXPECT_EQ(colourShown("cpscore_couleur_voie0"), "rgb(80, 80, 80)");
  EXPECT_TRUE(okEnabled());
  // The scheme has changed the pickers only; the record stays white until OK, which is what
  // "Annuler" relies on below.
  EXPECT_EQ(colourToString(user().colourbackground), "rgb(255, 255, 255)");
  press(frame->cancelButton);
  EXPECT_EQ(colourShown("cpscore_couleur_background"), "rgb(255, 255, 255)");
  EXPECT_FALSE(okEnabled());

  press(control<wxButton>("Gris"));
  press(frame->okButton);
  EXPECT_EQ(colourToString(user().colourbackground), "rgb(192, 192, 192)");
  EXPECT_EQ(colourToString(user().colourinactive), "rgb(128, 128, 128)");
  EXPECT_EQ(user().modified, 1);
}

TEST_F(UserPagesWindow, ATranspositionMadeWhileThePageIsOpenSurvivesItsOk) {
  select(kindTransposeHeading, nullptr);
  EXPECT_EQ(control<wxSpinCtrl>("cbvaleur")->GetValue(), 0);
  lockEngine();
  // Changes the record behind the page's back: the spin control was filled with 0 before this and
  // has not been touched by the user.
  setTransposition(5, true);
  unlockEngine(false, false);
  // Another control is changed so that OK has something to save. If OK wrote every control back,
  // the old 0 would replace the transposition of 5.
  tick(control<wxCheckBox>("cbresettranspose"), false);
  press(frame->okButton);
  EXPECT_EQ(user().transpose, 5);
  EXPECT_EQ(user().resettranspose, 0);

  type(control<wxSpinCtrl>("cbvaleur"), -2);
  press(frame->okButton);
  EXPECT_EQ(user().transpose, -2);
}

TEST_F(UserPagesWindow, TheCommonFineTuningIsHeardOnOpeningEachStepAndAnnuler) {
  using testing::Each;
  using testing::IsEmpty;
  using testing::Not;
  changeHardware([](TavuMateriel& hw) {
    hw.midiOutDevice[0] = 0;
    hw.finetune[0] = 200;
  });
  lockEngine();
  user().finetune = 100;
  ASSERT_TRUE(restartHardware());
  unlockEngine(false, false);
  settle();
  // Drops what the restart sent, so that only messages caused by opening the page are counted.
  loopback->clearSent();

  select(kindExpressionHeading, nullptr);
  auto* tuning = control<wxSpinCtrl>("finetuning");
  ASSERT_NE(tuning, nullptr);
  // The two tunings add up, and 8191 is the furthest step above the centre: with 200 on the port,
  // 7991 remain.
  EXPECT_EQ(tuning->GetMax(), 8191 - 200) << "the port's own tuning leaves this much";
  // Each also holds for an empty list, so this check has to come with it; otherwise silence would
  // pass as correct tuning.
  EXPECT_THAT(fineTuningsSent(), Not(IsEmpty()));
  EXPECT_THAT(fineTuningsSent(), Each(8192 + 200 + 100));
  EXPECT_FALSE(okEnabled());

  loopback->clearSent();
  type(tuning, -300);
  EXPECT_TRUE(okEnabled());
  EXPECT_THAT(fineTuningsSent(), Not(IsEmpty()));
  // The new sum is 8192 + 200 - 300 = 8092: a step is heard at once, before OK.
  EXPECT_THAT(fineTuningsSent(), Each(8192 + 200 - 300));
  EXPECT_EQ(user().finetune, 100) << "the record waits for OK";

  loopback->clearSent();
  press(frame->cancelButton);
  EXPECT_EQ(tuning->GetValue(), 100);
  EXPECT_THAT(fineTuningsSent(), Not(IsEmpty()));
  EXPECT_THAT(fineTuningsSent(), Each(8192 + 200 + 100));
}

TEST_F(UserPagesWindow, NoteNamesChosenOnThePageShowInEveryTreeAndTheStatusBarAtOk) {
  // A note of each kind of label that names notes, in three trees.
  ChordRecord* chord = nullptr;
  changeUser([&](TavuUtilisateur& u) {
    u.nomnote = 0;  // Latin names, whatever the language of the first start
    SequenceRecord* sequence = u.listesequence.insert(nullptr, -1);
    chord = sequence->listechord.insert(nullptr, -1);
    chord->listenote.insert(nullptr, -1)->pitch = 62;
    u.taptempo.note.pitch = 64;
  });
  ShortcutRecord* shortcut = nullptr;
  changeHardware([&](TavuMateriel& hw) {
    shortcut = hw.shortcuts.insert(nullptr, -1);
    shortcut->key = 'A';
    shortcut->pitch = 65;
  });
  struct Shown {
    tavuTree* tree;
    int kind;
    const void* record;
  };
  // Filled after both changes above, because it reads the chord's first note and copies the
  // pointers that those changes set.
  const Shown shown[] = {
      {userTreeCtrl, kindChord, chord},
      {userTreeCtrl, kindNote, chord->listenote.at(0)},
      {userTreeCtrl, kindSelector, &user().taptempo},
      {hardwareTreeCtrl, kindShortcut, shortcut},
  };
  // Looks the items up by kind and record on each call, so it does not depend on item ids staying
  // the same across OK. An item missing both times gives "(none)" twice and fails the comparison
  // below.
  auto labels = [&] {
    std::vector<wxString> texts;
    for (const Shown& s : shown) {
      const wxTreeItemId item = findTreeItem(*s.tree, s.kind, s.record);
      texts.push_back(item.IsOk() ? s.tree->GetItemText(item) : wxString("(none)"));
    }
    return texts;
  };
  const std::vector<wxString> before = labels();
  const wxString statusBefore = frame->GetStatusBar()->GetStatusText(1);
  ASSERT_EQ(user().nomnote, 0);

  select(kindMiscHeading, nullptr);
  choose(control<wxComboBox>("cbNomNote"), 1);
  press(frame->okButton);
  ASSERT_EQ(user().nomnote, 1);
  const std::vector<wxString> after = labels();
  for (std::size_t i = 0; i < std::size(shown); ++i) {
    SCOPED_TRACE(shown[i].kind);
    EXPECT_NE(after[i], before[i]);
    const wxTreeItemId item = findTreeItem(*shown[i].tree, shown[i].kind, shown[i].record);
    // The label was read before this refresh, so the refresh cannot hide a stale text: OK alone
    // must already have produced the same one.
    EXPECT_EQ(after[i], refreshItemLabel(*shown[i].tree, item)) << "the new naming";
  }
  EXPECT_NE(frame->GetStatusBar()->GetStatusText(1), statusBefore);
  EXPECT_TRUE(frame->GetStatusBar()->GetStatusText(1).Contains("C-M")) << frame->GetStatusBar()->GetStatusText(1);
}

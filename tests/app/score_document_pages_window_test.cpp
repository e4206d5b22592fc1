// The pages of the score as a whole in the real main window: the play
// order edited with its two lists and buttons, the tracks' voices and
// staves in combo boxes and spins, the score's texts and defaults; each
// shown from the score and saved back into it on OK.

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <initializer_list>
#include <vector>

#include "app/edit/tree_selection.h"
#include "app/trees/document_trees.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/engine_locks.h"
#include "engine/records/partition.h"
#include "engine/solution.h"
#include "tests/app/settings_panel_fixture.h"

namespace {
class ScoreDocumentPagesWindow : public SettingsPanel {
 protected:
  TavuPartition& score() { return *currentSolution->score; }
  // Systems before the end marker, each with one note, played in turn.
  void makeSystems(std::initializer_list<const char*> names) {
    lockEngine();
    for (const char* name : names) {
      SystemRecord* system = insertSystemRecord(score().systems, score().order, nullptr, -1);
      system->name = name;
      insertScoreEvent(system->events, nullptr, -1, 0, 960)->chord.listenote.insert(nullptr, -1)->pitch = 60;
    }
    score().order.count = score().systems.count();
    for (int i = 0; i < score().order.count; ++i) score().order.system[i] = i;
    unlockEngine(true, false);
    scoreTreeCtrl->buildScoreTree();
  }
  void openScoreItem(int kind, PanelPageType page) {
    frame->notebook->SetSelection(scoreDocument);
    settle(20);
    const wxTreeItemId item = findTreeItem(*scoreTreeCtrl, kind, nullptr);
    ASSERT_TRUE(item.IsOk()) << kind;
    // Already selected, the item raises no selection: shown again.
    if (scoreTreeCtrl->GetSelection() == item)
      reshowTreeSelection(*frame, *scoreTreeCtrl);
    else
      scoreTreeCtrl->SelectItem(item);
    settle(20);
    ASSERT_EQ(panel().shownPage(), page);
    EXPECT_FALSE(okEnabled());
  }
  // Lines picked as a click picks them.
  static void pick(wxListBox* list, std::initializer_list<int> lines) {
    list->DeselectAll();
    for (int line : lines) list->SetSelection(line);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    list->ProcessWindowEvent(event);
  }
  static std::vector<std::string> lines(wxListBox* list) {
    std::vector<std::string> shown;
    for (unsigned i = 0; i < list->GetCount(); ++i) shown.push_back(list->GetString(i).utf8_string());
    return shown;
  }
  std::vector<int> playOrder() {
    return std::vector<int>(score().order.system.begin(), score().order.system.begin() + score().order.count);
  }
};
using Lines = std::vector<std::string>;
}  // namespace

// Picking lines changes nothing; ">>" with nothing picked neither; the
// buttons then add systems before the first picked line of the order and
// take picked lines out but the end line; OK saves the lines as the play
// order, which "Annuler" and the next fill show again.
TEST_F(ScoreDocumentPagesWindow, ThePlayOrderIsEditedWithItsListsAndButtons) {
  makeSystems({"intro", "verse", "coda"});
  openScoreItem(kindSystemsOrder, pageSystemsOrder);
  auto* available = control<wxListBox>("lbSysteme");
  auto* order = control<wxListBox>("lbOrdre");
  auto* add = control<wxButton>("ajouteSysteme");
  auto* remove = control<wxButton>("retireSysteme");
  ASSERT_TRUE(available && order && add && remove);
  EXPECT_EQ(lines(available), (Lines{"(1) intro", "(2) verse", "(3) coda"}));
  EXPECT_EQ(lines(order), (Lines{"(1) intro", "(2) verse", "(3) coda", " "}));
  EXPECT_EQ(control<wxStaticText>("label:Systemes disponibles")->GetLabel(), "Available systems");

  pick(order, {1});
  press(add);
  EXPECT_FALSE(okEnabled()) << "a pick and an add of nothing are no change";

  pick(available, {0, 2});
  press(add);
  EXPECT_TRUE(okEnabled());
  EXPECT_EQ(lines(order), (Lines{"(1) intro", "(3) coda", "(1) intro", "(2) verse", "(3) coda", " "}));
  wxArrayInt picked;
  order->GetSelections(picked);
  EXPECT_EQ(std::vector<int>(picked.begin(), picked.end()), std::vector<int>{3}) << "the picked line moved down";
  EXPECT_EQ(control<wxStaticText>("label:Systemes disponibles")->GetLabel(), "Available systems");

  pick(order, {0, 5});
  press(remove);
  EXPECT_EQ(lines(order), (Lines{"(3) coda", "(1) intro", "(2) verse", "(3) coda", " "}));
  press(frame->cancelButton);
  EXPECT_EQ(lines(control<wxListBox>("lbOrdre")), (Lines{"(1) intro", "(2) verse", "(3) coda", " "}));
  EXPECT_EQ(playOrder(), (std::vector<int>{0, 1, 2, 3}));

  pick(control<wxListBox>("lbOrdre"), {0});
  press(remove);
  pick(control<wxListBox>("lbSysteme"), {2});
  press(add);
  ASSERT_TRUE(okEnabled());
  press(frame->okButton);
  EXPECT_EQ(playOrder(), (std::vector<int>{1, 2, 2, 3}));
  EXPECT_EQ(score().modified, 1);
  EXPECT_FALSE(okEnabled());
  EXPECT_EQ(lines(control<wxListBox>("lbOrdre")), (Lines{"(2) verse", "(3) coda", "(3) coda", " "}));
}

// Each track's name and the voice that plays it; a voice mode changed
// alone is a change OK saves; the empty entry saves no voice.
TEST_F(ScoreDocumentPagesWindow, TheVoicesPageShowsAndSavesEachTracksVoice) {
  score().trackNames[1] = "Lead & pad";
  score().voice[0] = 0;
  score().voice[1] = -1;
  openScoreItem(kindInterpretation, pageVoices);
  EXPECT_EQ(control<wxStaticText>("NameScore0")->GetLabel(), "Track 0");
  EXPECT_EQ(control<wxStaticText>("NameScore1")->GetLabelText(), "Lead & pad");
  EXPECT_EQ(control<wxStaticText>("Voie2")->GetLabel(), "Voice 3");
  EXPECT_EQ(control<wxComboBox>("cbvoie0")->GetValue(), "voice 1");
  EXPECT_EQ(control<wxComboBox>("cbvoie1")->GetValue(), "");
  EXPECT_EQ(control<wxComboBox>("cbvoiemode2")->GetValue(), "Complete");

  choose(control<wxComboBox>("cbvoiemode2"), 0);
  ASSERT_TRUE(okEnabled());
  press(frame->okButton);
  EXPECT_EQ(score().playmode[2], 0);
  EXPECT_EQ(score().modified, 1);

  choose(control<wxComboBox>("cbvoie0"), 0);
  choose(control<wxComboBox>("cbvoie1"), 3);
  press(frame->okButton);
  EXPECT_EQ(score().voice[0], -1);
  EXPECT_EQ(score().voice[1], 2);
  EXPECT_EQ(control<wxComboBox>("cbvoie1")->GetValue(), "voice 3");
}

// Each track's staff, each staff's clef and display transposition.
TEST_F(ScoreDocumentPagesWindow, TheStavesPageShowsAndSavesEachTracksStaff) {
  score().display[3] = -1;
  score().staffmode = {0, 1};
  score().keyshift = {5, 0};
  openScoreItem(kindVisualisation, pageStaves);
  EXPECT_EQ(control<wxStaticText>("Portee1")->GetLabel(), "Staff 2");
  EXPECT_EQ(control<wxComboBox>("cbvoir0")->GetValue(), "staff 1");
  EXPECT_EQ(control<wxComboBox>("cbvoir3")->GetValue(), "");
  EXPECT_EQ(control<wxComboBox>("cbvoirmode1")->GetValue(), "Bass clef");
  EXPECT_EQ(control<wxSpinCtrl>("cbtransposition0")->GetValue(), 5);

  choose(control<wxComboBox>("cbvoirmode1"), 0);
  ASSERT_TRUE(okEnabled()) << "a clef changed alone";
  press(frame->okButton);
  EXPECT_EQ(score().staffmode[1], 0);

  type(control<wxSpinCtrl>("cbtransposition1"), -7);
  choose(control<wxComboBox>("cbvoir3"), 4);
  ASSERT_TRUE(okEnabled());
  press(frame->okButton);
  EXPECT_EQ(score().keyshift[1], -7);
  EXPECT_EQ(score().display[3], 3);
  EXPECT_EQ(score().modified, 1);
}

// The score's texts and inherited defaults: a defaults box unticked opens
// its value, "Annuler" shows the score again, OK saves.
TEST_F(ScoreDocumentPagesWindow, TheScoreInformationPageSavesTextsAndDefaults) {
  score().name = "Sonata";
  score().composer = "Someone";
  score().params.vol = {90, -1};
  openScoreItem(kindScoreRoot, pageScoreInfo);
  EXPECT_EQ(control<wxTextCtrl>("name")->GetValue(), "Sonata");
  EXPECT_EQ(control<wxTextCtrl>("Compositeur")->GetValue(), "Someone");
  auto* velocityBox = control<wxCheckBox>("cxDefaultVol");
  auto* velocity = control<wxSpinCtrl>("cbDefaultVol");
  ASSERT_TRUE(velocityBox && velocity);
  EXPECT_TRUE(velocityBox->GetValue());
  EXPECT_FALSE(velocity->IsEnabled());

  tick(velocityBox, false);
  EXPECT_TRUE(velocity->IsEnabled());
  EXPECT_EQ(velocity->GetValue(), 90);
  EXPECT_TRUE(okEnabled());
  press(frame->cancelButton);
  EXPECT_TRUE(control<wxCheckBox>("cxDefaultVol")->GetValue());
  EXPECT_FALSE(control<wxSpinCtrl>("cbDefaultVol")->IsEnabled());

  tick(control<wxCheckBox>("cxDefaultVol"), false);
  type(control<wxSpinCtrl>("cbDefaultVol"), 70);
  control<wxTextCtrl>("Copyright")->SetValue("(c) 2026");
  control<wxTextCtrl>("Commentaire")->SetValue("slow");
  press(frame->okButton);
  EXPECT_EQ(score().params.vol.own, 70);
  EXPECT_EQ(score().copyright, "(c) 2026");
  EXPECT_EQ(score().info, "slow");
  EXPECT_EQ(score().name, "Sonata");
  EXPECT_EQ(score().modified, 1);
}

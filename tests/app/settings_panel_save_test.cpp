// What a fill puts into the real controls and what OK then stores: every
// choice shows its stored entry, a fill forgets the choices made before
// it, a save shows the record again, the hardware restarts only on Yes,
// and a save whose layout deletes the page's item leaves it alone.

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>

#include <map>
#include <string>
#include <vector>

#include "app/trees/tree_item_kinds.h"
#include "engine/interpreter/note_names.h"
#include "engine/midi/midi_msg.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/records/partition.h"
#include "tests/app/settings_panel_fixture.h"
#include "tests/engine/score/score_builder.h"

namespace {
// The entry of the track list a defaults group shows.
int shownTrack(const ItemParams& params) { return params.track.own == -1 ? params.track.effective : params.track.own; }

// The entry each combo of the page shows, by name.
std::map<std::string, int> shownEntries(wxWindow& page) {
  std::map<std::string, int> shown;
  for (wxWindow* child : page.GetChildren())
    if (auto* combo = dynamic_cast<wxComboBox*>(child)) shown[combo->GetName().utf8_string()] = combo->GetSelection();
  return shown;
}

TEST_F(SettingsPanel, EveryChoiceShowsItsStoredEntryAndOkKeepsIt) {
  SequenceRecord* sequence = nullptr;
  ChordRecord* trigger = nullptr;
  NoteRecord* played = nullptr;
  changeUser([&](TavuUtilisateur& u) {
    for (const char* name : {"soft", "hard"}) u.curves.insert(nullptr, -1)->name = name;
    sequence = u.listesequence.insert(nullptr, -1);
    sequence->name = "intro";
    sequence->params.track.own = 7;
    Selecteur& selecteur = sequence->selecteur;
    selecteur.name = "pedal";
    selecteur.note.pitch = kProgramPitchBase + 5;
    selecteur.note.signe = 4;
    selecteur.note.colour = 3;
    trigger = selecteur.listechord.insert(nullptr, -1);
    trigger->name = "trigger";
    trigger->modeselecteur = 2;
    trigger->actionselecteur = 3;
    played = sequence->listechord.insert(nullptr, -1)->listenote.insert(nullptr, -1);
    played->pitch = kPedalPitchBase + 2;
    played->signe = 6;
    played->colour = 2;
    played->velocitycurve = 1;
  });
  ASSERT_EQ(trigger->ownerCode, 2) << "compiled as a sequence's trigger chord";
  auto stored = [&] {
    const Selecteur& s = sequence->selecteur;
    return testing::PrintToString(
        std::vector<int>{sequence->params.track.own, s.note.pitch, s.note.signe, s.note.colour, s.params.track.own,
                         trigger->modeselecteur, trigger->actionselecteur, trigger->params.track.own, played->pitch,
                         played->signe, played->colour, played->velocitycurve, played->params.track.own});
  };
  const std::string before = stored();

  struct Case {
    int kind;
    const void* record;
    const char* retyped;  // a field typed again as it was, so that OK has a change to apply
    std::map<std::string, int> entries;
  } cases[] = {
      {kindSequence, sequence, "name", {{"cbDefaultPiste", 7}}},
      {kindChord,
       trigger,
       "name",
       {{"cbmodeSelecteur", 2}, {"cbaction", 3}, {"cbDefaultPiste", shownTrack(trigger->params)}}},
      {kindSelector,
       &sequence->selecteur,
       "name",
       {{"cbtypenote", 1},
        {"cbsigne", 4},
        {"cbcouleur", 3},
        {"cbDefaultPiste", shownTrack(sequence->selecteur.params)}}},
      {kindNote,
       played,
       "txtpitch",
       {{"cbtypenote", 2},
        {"cbsigne", 6},
        {"cbcouleur", 2},
        {"cbnrFxV", 2},
        {"cbDefaultPiste", shownTrack(played->params)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    select(c.kind, c.record);
    EXPECT_EQ(shownEntries(panel()), c.entries) << "after the fill";
    auto* text = control<wxTextCtrl>(c.retyped);
    ASSERT_NE(text, nullptr);
    text->SetValue(text->GetValue());
    ASSERT_TRUE(okEnabled());
    press(frame->okButton);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(shownEntries(panel()), c.entries) << "after OK";
  }
}

TEST_F(SettingsPanel, AFillForgetsTheChoicesMadeBeforeIt) {
  ChordRecord* trigger = nullptr;
  changeUser([&](TavuUtilisateur& u) {
    trigger = u.listemapping.insert(nullptr, -1)->selecteur.listechord.insert(nullptr, -1);
    trigger->modeselecteur = 7;  // from a document: no entry shows it
  });
  select(kindChord, trigger);
  auto* mode = control<wxComboBox>("cbmodeSelecteur");
  ASSERT_NE(mode, nullptr);
  choose(mode, 1);
  ASSERT_TRUE(okEnabled());
  press(frame->cancelButton);
  EXPECT_EQ(mode->GetSelection(), 0);
  control<wxTextCtrl>("name")->SetValue("bass");
  press(frame->okButton);
  EXPECT_EQ(trigger->name, "bass");
  EXPECT_EQ(trigger->modeselecteur, 7) << "the choice went with Annuler";
}

TEST_F(SettingsPanel, ASavedPageShowsWhatItsRecordNowHolds) {
  NoteRecord* note = nullptr;
  changeUser([&](TavuUtilisateur& u) {
    u.nomnote = kLetterStyle;
    u.transpose = 0;
    note = u.listesequence.insert(nullptr, -1)->listechord.insert(nullptr, -1)->listenote.insert(nullptr, -1);
    note->pitch = 60;
  });
  select(kindNote, note);
  auto* pitch = control<wxTextCtrl>("txtpitch");
  ASSERT_NE(pitch, nullptr);
  pitch->SetValue("61");
  press(frame->okButton);
  EXPECT_EQ(note->pitch, 61);
  const TavuUtilisateur& u = user();
  EXPECT_EQ(pitch->GetValue(), wxString::FromUTF8(formatNote(61, u.nomnote, 0, u.offsetprog, true, true)))
      << "the number typed shows as the note's name";
}

TEST_F(SettingsPanel, YesRestartsTheHardwareAndNoLeavesItAsItRuns) {
  MappingRecord* mapping = nullptr;
  changeUser([&](TavuUtilisateur& u) { mapping = u.listemapping.insert(nullptr, -1); });
  // The document names an output the running hardware has not opened.
  lockEngine();
  currentSolution->hardware->midiOutDevice[0] = 0;
  unlockEngine(false, false);
  ASSERT_FALSE(isMidiOutPortOpen(0));
  struct Case {
    int answer;
    bool opened;
  } cases[] = {{wxID_NO, false}, {wxID_YES, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    select(kindMapping, mapping);
    control<wxTextCtrl>("name")->SetValue(c.answer == wxID_YES ? "yes" : "no");
    panel().hardwareChanged = true;
    dialogs.clear();
    dialogs.give({c.answer});
    press(frame->okButton);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(isMidiOutPortOpen(0), c.opened);
  }
}

// The score changed under the lock with no layout yet, as an edit leaves it
// until its unlock: the undo step of the next save lays it out, and the
// tree empties the measure that holds the page's note.
TEST_F(SettingsPanel, ASaveWhoseLayoutDeletesThePagesItemLeavesTheItemAlone) {
  lockEngine();
  currentSolution->hardware->optmisechan = 0;
  SystemRecord& system = addSystem();
  addEvent(system, 0, 960, {60});
  addEvent(system, 960, 960, {62});
  addEvent(system, 3840, 960, {64});
  unlockEngine(true, false);
  frame->notebook->SetSelection(scoreDocument);
  settle(20);
  tavuTreeScore& tree = *scoreTreeCtrl;
  tree.selectPlayedEventInTree(0, 0, 0);  // opens the measure down to the note
  settle(20);
  NoteRecord* note = system.events.at(0)->chord.listenote.at(0);
  ASSERT_EQ(panel().shownPage(), pageChordNote);
  ASSERT_EQ(tree.getItemRecord(tree.GetSelection()), note);
  wxTreeItemId measure = tree.GetSelection();
  while (measure.IsOk() && tree.getItemKind(measure) != kindMeasure) measure = tree.GetItemParent(measure);
  ASSERT_TRUE(measure.IsOk());
  ASSERT_EQ(tree.GetChildrenCount(measure, false), 2u);

  auto* start = control<wxSpinCtrl>("cbstart");
  ASSERT_NE(start, nullptr);
  type(start, 240);
  ASSERT_TRUE(okEnabled());
  lockEngine();
  system.events.at(1)->start = 3840 + 960;
  insertScoreEventSorted(system.events, 1, true);
  unlockEngine(false, false);

  press(frame->okButton);
  EXPECT_EQ(note->start, 240);
  EXPECT_EQ(tree.GetChildrenCount(measure, false), 0u) << "the layout emptied the measure";
  EXPECT_TRUE(currentSolution->score->modified);
}
}  // namespace

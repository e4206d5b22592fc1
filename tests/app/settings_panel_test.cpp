// The settings panel in the real main window: a page opens clean, its
// first change enables OK and "Annuler", "Annuler" restores, OK saves,
// marks, records an undo step and relabels; no question comes while the
// engine lock is held; notes played on the MIDI input fill the pitch field.

#include "panel/settings_panel.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <functional>
#include <future>
#include <string>

#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/item_labels.h"
#include "app/trees/tree_relabels.h"
#include "app/trees/programme_chooser.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/engine_locks.h"
#include "engine/hardware_startup.h"
#include "engine/interpreter/note_names.h"
#include "engine/midi/midi_input.h"
#include "engine/records/document_kind.h"
#include "engine/records/materiel.h"
#include "engine/records/partition.h"
#include "engine/records/translateur.h"
#include "engine/solution.h"
#include "tests/app/settings_panel_fixture.h"

namespace {
// Follows one page through its whole cycle. Setting a text control's value raises a text event, as
// typing does, so SetValue alone makes the page dirty; okEnabled, cancelEnabled, pageDirty and the
// document commands must then switch together, the commands in the opposite sense.
TEST_F(SettingsPanel, APageOpensCleanAndGoesThroughChangeCancelAndSave) {
  SequenceRecord* sequence = nullptr;
  // The undo step that changeUser records holds the name "intro". The Undo at the end of the test
  // goes back to this step, so the name has to be set inside the change.
  changeUser([&](TavuUtilisateur& u) {
    sequence = u.listesequence.insert(nullptr, -1);
    sequence->name = "intro";
  });
  const wxTreeItemId item = select(kindSequence, sequence);
  ASSERT_EQ(panel().shownPage(), pageSequence);
  auto* name = control<wxTextCtrl>("name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetValue(), "intro");
  EXPECT_FALSE(okEnabled()) << "a fill changes nothing";
  EXPECT_FALSE(cancelEnabled());
  EXPECT_TRUE(documentCommandsEnabled());

  name->SetValue("verse");
  EXPECT_TRUE(okEnabled());
  EXPECT_TRUE(cancelEnabled());
  EXPECT_TRUE(pageDirty);
  EXPECT_FALSE(documentCommandsEnabled());
  press(frame->cancelButton);
  // The control is looked up by name again after the fill, so the check reads what the page now
  // shows whether or not the fill made its controls anew.
  EXPECT_EQ(control<wxTextCtrl>("name")->GetValue(), "intro");
  EXPECT_FALSE(okEnabled());
  EXPECT_FALSE(pageDirty);
  EXPECT_TRUE(documentCommandsEnabled());
  EXPECT_EQ(sequence->name, "intro");

  // Cleared because changeUser may have left the document marked; the mark checked after OK can
  // then come only from the save.
  user().modified = 0;
  control<wxTextCtrl>("name")->SetValue("verse");
  tick(control<wxCheckBox>("cxaskNrChord"), false);
  EXPECT_TRUE(control<wxSpinCtrl>("cbaskNrChord")->IsEnabled()) << "the box opens the counter";
  // Unlike a text control, a spin raises no event on SetValue. That is enough here, since the name
  // and the box have already made the page dirty and the save reads the counter itself: 5 ends up
  // in the record's global.
  control<wxSpinCtrl>("cbaskNrChord")->SetValue(5);
  press(frame->okButton);
  EXPECT_EQ(sequence->name, "verse");
  EXPECT_EQ(sequence->global, 5);
  EXPECT_TRUE(user().modified);
  EXPECT_TRUE(frame->notebook->GetPageText(userDocument).EndsWith("*"));
  EXPECT_EQ(userTreeCtrl->GetItemText(item), "verse");
  EXPECT_FALSE(okEnabled());
  EXPECT_TRUE(documentCommandsEnabled());
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_UNDO));

  wxCommandEvent undo(wxEVT_MENU, wxID_UNDO);
  frame->ProcessWindowEvent(undo);
  settle();
  // The sequence is fetched through currentSolution, not through the pointer kept from before,
  // because an undo may put other records in place of those it was taken from. It was inserted
  // last, so it is found at count() - 1.
  const SequenceList& sequences = currentSolution->user->listesequence;
  EXPECT_EQ(sequences.at(sequences.count() - 1)->name, "intro");
}

// Yes to the question on leaving gives the change up: the name is still "bass" at the end. The
// root item has no page, so the buttons must go back to their clean state even though no new page
// is filled to reset them.
TEST_F(SettingsPanel, LeavingADirtyPageForOneWithoutAPageLeavesNothingToSave) {
  MappingRecord* mapping = nullptr;
  changeUser([&](TavuUtilisateur& u) {
    mapping = u.listemapping.insert(nullptr, -1);
    mapping->name = "bass";
  });
  select(kindMapping, mapping);
  control<wxTextCtrl>("name")->SetValue("changed");
  ASSERT_TRUE(okEnabled());
  dialogs.give({wxID_YES});
  userTreeCtrl->SelectItem(userTreeCtrl->GetRootItem());
  settle(20);
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(panel().shownPage(), pageNone);
  EXPECT_FALSE(okEnabled());
  EXPECT_FALSE(cancelEnabled());
  EXPECT_TRUE(documentCommandsEnabled());
  // Called directly, since OK is disabled and could not reach it. With no page shown a save must
  // write nothing, or the abandoned text would still get into the mapping.
  panel().savePageLocked();
  EXPECT_EQ(mapping->name, "bass");
}

TEST_F(SettingsPanel, TheRestartQuestionComesOnceTheEngineLockIsFree) {
  MappingRecord* mapping = nullptr;
  changeUser([&](TavuUtilisateur& u) { mapping = u.listemapping.insert(nullptr, -1); });
  select(kindMapping, mapping);
  control<wxTextCtrl>("name")->SetValue("changed");
  // Set by hand in place of a real hardware edit; it is what makes OK ask about the restart.
  panel().hardwareChanged = true;
  bool lockFree = false;
  dialogs.onAsk = [&] {
    // The lock is tried from a second thread while the question is up. On the asking thread the
    // try would prove nothing: a recursive mutex lets its owner in again, and a plain one must not
    // be tried by its owner. lockFree starts false, so a question that never comes fails as well.
    lockFree = std::async(std::launch::async, [] {
                 if (!engineMutex.try_lock()) return false;
                 engineMutex.unlock();
                 return true;
               }).get();
  };
  // No refuses the restart only. The name is saved all the same and the flag is cleared, so the
  // next OK does not ask again.
  dialogs.give({wxID_NO});
  press(frame->okButton);
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].message, wxGetTranslation("Reinitialisation du materiel immediate ?").utf8_string());
  EXPECT_TRUE(lockFree) << "MIDI input must not wait for an answer";
  EXPECT_FALSE(panel().hardwareChanged);
  EXPECT_EQ(mapping->name, "changed");
}

TEST_F(SettingsPanel, ANotePlayedWhileThePitchFieldHasTheFocusIsWrittenIntoIt) {
  // The keyboard on the first MIDI-in port.
  lockEngine();
  currentSolution->hardware->midiInDevice[0] = 0;
  restartHardware();
  unlockEngine(false, false);
  // The field starts on 60 so that the 64 played later is a visible change.
  changeUser([](TavuUtilisateur& u) { u.allnoteoff.note.pitch = 60; });
  select(kindSelector, &user().allnoteoff);
  ASSERT_EQ(panel().shownPage(), pageSelector);
  auto* pitch = control<wxTextCtrl>("txtpitch");
  ASSERT_EQ(pitchLearnField, pitch);
  EXPECT_FALSE(pitchLearnActive) << "only once the field has the focus";
  // Hands the focus event straight to the control, so the test does not depend on the window being
  // active on the desktop. The handler has run when the call returns, which lets the checks follow
  // without a settle.
  auto focus = [](wxWindow* control) {
    wxFocusEvent event(wxEVT_SET_FOCUS, control->GetId());
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
  };
  focus(control<wxWindow>("cbsigne"));
  EXPECT_FALSE(pitchLearnActive) << "another control has the focus";
  focus(pitch);
  ASSERT_TRUE(pitchLearnActive);
  EXPECT_EQ(helpTextCtrl->GetValue(), pitch->GetToolTip()->GetTip()) << "the help of the focused control";

  // Input is taken after the start's silence.
  for (int i = 0; i < 100 && !midiInputEnabled; ++i) settle(20);
  ASSERT_TRUE(midiInputEnabled);
  // A MIDI short message packed from the low byte up: status 0x90 is a note-on on the first
  // channel, then pitch 64, then velocity 100, together 0x644090.
  loopback->injectShort(0, 0x90 | (64 << 8) | (100 << 16));
  ASSERT_TRUE(loopback->waitUntilDelivered());
  const TavuUtilisateur& u = user();
  const wxString learned = wxString::FromUTF8(formatNote(64, u.nomnote, u.transpose, u.offsetprog, true, true));
  // Delivery to the input does not mean the field is written yet, so the window's events are run
  // for up to 50 rounds. The loop ends early on success, and the check after it reports a field
  // that was never filled.
  for (int i = 0; i < 50 && pitch->GetValue() != learned; ++i) settle(20);
  EXPECT_EQ(pitch->GetValue(), learned);
  EXPECT_TRUE(okEnabled()) << "a learned note is a change";
  press(frame->okButton);
  EXPECT_EQ(user().allnoteoff.note.pitch, 64);

  // Another item's page, or none, stops the learning.
  userTreeCtrl->SelectItem(userTreeCtrl->GetRootItem());
  settle(20);
  EXPECT_EQ(pitchLearnField, nullptr);
  EXPECT_FALSE(pitchLearnActive);
  // So does the window's close, which takes the field with it.
  select(kindSelector, &user().allnoteoff);
  // Learning is started once more, because the selection of the root has just ended it and the
  // close needs something to stop. After close() the controls are gone, so only the globals are
  // read; a field pointer left set would let the next note write into a destroyed control.
  focus(control<wxWindow>("txtpitch"));
  ASSERT_TRUE(pitchLearnActive);
  ASSERT_TRUE(close(true));
  EXPECT_EQ(pitchLearnField, nullptr);
  EXPECT_FALSE(pitchLearnActive);
}

// The set's name is shown in two trees, the user's own and the one in the programme dialog. A save
// that relabels only the selected item leaves the old name in the chooser.
TEST_F(SettingsPanel, ARenamedProgrammeSetRelabelsItsItemAndTheChooser) {
  ProgrammeSet* set = nullptr;
  changeUser([&](TavuUtilisateur& u) {
    set = u.progs.insert(nullptr, -1);
    set->name = "Strings";
    set->programme.insert(nullptr, -1)->name = "violin";
  });
  const wxTreeItemId item = select(kindNamedProgrammeSet, set);
  ASSERT_EQ(panel().shownPage(), pageNameOnly);
  control<wxTextCtrl>("name")->SetValue("Cordes");
  press(frame->okButton);
  EXPECT_EQ(set->name, "Cordes");
  EXPECT_EQ(userTreeCtrl->GetItemText(item), "Cordes");
  tavuTree& chooser = *programmeDialog->programmeTree;
  bool shown = false;
  // Searches the whole tree, so the test does not rely on the depth at which the chooser puts its
  // sets. Each call has its own cookie, since the cookie holds the place among one item's
  // children. The lambda calls itself, which is why it is kept in a std::function.
  std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& at) {
    if (chooser.GetItemText(at) == "Cordes") shown = true;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = chooser.GetFirstChild(at, cookie); c.IsOk(); c = chooser.GetNextChild(at, cookie)) walk(c);
  };
  walk(chooser.GetRootItem());
  EXPECT_TRUE(shown);
}

// The edited record is the note, but the label at stake belongs to its parent: a chord's text is
// made from its notes, so 60, 64, 67 turning into 60, 65, 67 has to show one level up.
TEST_F(SettingsPanel, ANoteSavedRelabelsTheChordThatShowsIt) {
  ChordRecord* chord = nullptr;
  changeUser([&](TavuUtilisateur& u) {
    chord = u.listesequence.insert(nullptr, -1)->listechord.insert(nullptr, -1);
    for (int pitch : {60, 64, 67}) chord->listenote.insert(nullptr, -1)->pitch = pitch;
  });
  const wxTreeItemId chordItem = findTreeItem(*userTreeCtrl, kindChord, chord);
  ASSERT_TRUE(chordItem.IsOk());
  const wxString before = userTreeCtrl->GetItemText(chordItem);
  select(kindNote, chord->listenote.at(1));
  ASSERT_EQ(panel().shownPage(), pageChordNote);
  const TavuUtilisateur& u = user();
  // 65 is typed as a name in the user's note style, and the save must read it back to the same
  // number. The transposition passed is 0, so the name stands for the stored pitch itself.
  control<wxTextCtrl>("txtpitch")
      ->SetValue(wxString::FromUTF8(formatNote(65, u.nomnote, 0, u.offsetprog, false, false)));
  press(frame->okButton);
  EXPECT_EQ(chord->listenote.at(1)->pitch, 65);
  EXPECT_NE(userTreeCtrl->GetItemText(chordItem), before);
  EXPECT_EQ(userTreeCtrl->GetItemText(chordItem), refreshItemLabel(*userTreeCtrl, chordItem));
}

// The same name page serves programme sets of the user document and of the hardware. The kind of
// page therefore cannot tell which document to mark; that has to come from the tree the item was
// selected in.
TEST_F(SettingsPanel, APageMarksTheDocumentOfTheTreeThatOpenedIt) {
  TavuMateriel& hardware = *currentSolution->hardware;
  lockEngine();
  ProgrammeSet* set = hardware.portPresets[0].insert(nullptr, -1);
  set->name = "Bank";
  unlockEngine(false, false);
  // The tree is built again after the insert, as findTreeItem can find only records that already
  // have an item.
  hardwareTreeCtrl->buildHardwareTree();
  frame->notebook->SetSelection(hardwareDocument);
  settle(20);
  const wxTreeItemId item = findTreeItem(*hardwareTreeCtrl, kindNamedProgrammeSet, set);
  ASSERT_TRUE(item.IsOk());
  hardwareTreeCtrl->SelectItem(item);
  settle(20);
  ASSERT_EQ(panel().shownPage(), pageNameOnly);
  // Both marks are cleared so that the two checks after OK tell the documents apart: one must be
  // set by the save, the other must stay 0.
  hardware.modified = 0;
  user().modified = 0;
  control<wxTextCtrl>("name")->SetValue("Banque");
  press(frame->okButton);
  EXPECT_EQ(set->name, "Banque");
  EXPECT_TRUE(hardware.modified);
  EXPECT_FALSE(user().modified);
  // An empty name is stored as such; the item shows what its record gives.
  control<wxTextCtrl>("name")->SetValue("");
  press(frame->okButton);
  EXPECT_EQ(set->name, "");
  EXPECT_EQ(hardwareTreeCtrl->GetItemText(item), refreshItemLabel(*hardwareTreeCtrl, item));
  EXPECT_STREQ(panel().GetClassInfo()->GetClassName(), L"tavuPanel");
}
}  // namespace

namespace {
// The degree names belong to the translator: a refused save says why in the
// help area and keeps the page changed; a good one marks the translator.
TEST_F(SettingsPanel, TheDegreeNamesPageRefusesAnEmptyNameAndSavesTheTranslator) {
  frame->notebook->SetSelection(translatorDocument);
  settle(20);
  tavuTree& tree = *translatorTreeCtrl;
  const wxTreeItemId item = findTreeItem(tree, kindTranslatorDefaults, nullptr);
  ASSERT_TRUE(item.IsOk());
  tree.SelectItem(item);
  settle(20);
  TavuTranslateur& translator = *currentSolution->translator;
  auto* first = control<wxTextCtrl>("nomTon0");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetValue(), "I");

  first->SetValue("");
  settle(20);
  ASSERT_TRUE(okEnabled());
  press(frame->okButton);
  EXPECT_EQ(helpTextCtrl->GetValue(), "The name of a degree cannot be empty.");
  EXPECT_TRUE(okEnabled()) << "the page is still changed";
  EXPECT_EQ(translator.degreeNames[0], "I");
  EXPECT_EQ(translator.modified, 0);

  // The refused save left the page dirty and its controls in place, so the same field can be
  // corrected and saved without opening the page again.
  first->SetValue("Do");
  settle(20);
  press(frame->okButton);
  EXPECT_EQ(translator.degreeNames[0], "Do");
  EXPECT_EQ(translator.modified, 1);
  EXPECT_FALSE(okEnabled());
}
}  // namespace

namespace {
// A system's page: the mode in a radio box, the tonality as a note name
// that saves the key having that tonic, so that it lasts past the
// compilation the save brings.
TEST_F(SettingsPanel, TheSystemPageSavesItsModeAndTheKeyOfItsTonality) {
  lockEngine();
  TavuPartition& score = *currentSolution->score;
  SystemRecord* system = insertSystemRecord(score.systems, score.order, nullptr, -1);
  system->name = "verse";
  // The expected values fit a key counted in fifths: 1 gives 1 * 7 = 7, which is G, and 2 gives 14
  // % 12 = 2, which is D. The event's pitch 67 is a G too.
  system->key = 1;
  ScoreEvent* event = insertScoreEvent(system->events, nullptr, -1, 0, 960);
  event->chord.listenote.insert(nullptr, -1)->pitch = 67;
  // The play order is written out one to one over all the systems, the end marker included, so the
  // new system is played.
  score.order.count = score.systems.count();
  for (int i = 0; i < score.order.count; ++i) score.order.system[i] = i;
  unlockEngine(true, false);
  scoreTreeCtrl->buildScoreTree();
  frame->notebook->SetSelection(scoreDocument);
  settle(20);
  const wxTreeItemId item = findTreeItem(*scoreTreeCtrl, kindSystem, system);
  ASSERT_TRUE(item.IsOk());
  scoreTreeCtrl->SelectItem(item);
  settle(20);
  ASSERT_EQ(panel().shownPage(), pageSystem);
  auto* mode = control<wxRadioBox>("rbMajeur");
  auto* tonality = control<wxTextCtrl>("txtpitch");
  ASSERT_TRUE(mode && tonality);
  EXPECT_EQ(mode->GetSelection(), 0);
  EXPECT_EQ(mode->GetString(1), "Minor");
  EXPECT_EQ(parseNoteName(tonality->GetValue().utf8_string()) % 12, 7) << "G major's tonic";
  EXPECT_FALSE(okEnabled());

  tonality->SetValue("Re");
  mode->SetSelection(1);
  // SetSelection on a radio box raises no event, so the one a click would bring is sent by hand
  // and the page's own handler runs.
  wxCommandEvent picked(wxEVT_RADIOBOX, mode->GetId());
  picked.SetEventObject(mode);
  picked.SetInt(1);
  mode->ProcessWindowEvent(picked);
  ASSERT_TRUE(okEnabled());
  press(frame->okButton);
  settle(20);
  // "Re" is D, tonic 2, and is stored as key 2. The tonic stays 2 with the minor mode picked in
  // the same save, so the mode does not shift the key.
  EXPECT_EQ(system->key, 2);
  EXPECT_EQ(system->mode, 1);
  EXPECT_EQ(system->ton, 2) << "the compilation keeps the tonic typed";
  EXPECT_EQ(system->name, "verse");
  EXPECT_EQ(currentSolution->score->modified, 1);
  EXPECT_EQ(parseNoteName(control<wxTextCtrl>("txtpitch")->GetValue().utf8_string()) % 12, 2);
}
}  // namespace

namespace {
// An event moved on its page takes its place in time in its system's
// table, and the tree shows it there, selected, with the right numbers.
TEST_F(SettingsPanel, AnEventMovedOnItsPageStaysSelectedInItsNewPlace) {
  lockEngine();
  TavuPartition& score = *currentSolution->score;
  SystemRecord* system = insertSystemRecord(score.systems, score.order, nullptr, -1);
  std::vector<ScoreEvent*> events;
  for (int beat = 0; beat < 3; ++beat) {
    // A beat is 960 ticks, so the events start at 0, 960 and 1920, and their pitches 60, 61 and 62
    // tell them apart.
    events.push_back(insertScoreEvent(system->events, nullptr, -1, beat * 960, 960));
    events.back()->chord.listenote.insert(nullptr, -1)->pitch = 60 + beat;
  }
  score.order.count = score.systems.count();
  for (int i = 0; i < score.order.count; ++i) score.order.system[i] = i;
  unlockEngine(true, false);
  scoreTreeCtrl->buildScoreTree();
  frame->notebook->SetSelection(scoreDocument);
  settle(20);
  // The last argument -1 stops at the event itself and brings up its page; a note's index there
  // would select the note.
  scoreTreeCtrl->selectPlayedEventInTree(0, 0, -1);
  settle(20);
  ASSERT_EQ(panel().shownPage(), pageEvent);
  EXPECT_EQ(control<wxStaticText>("label:Debut")->GetLabel(), "Start");
  // One French word has two translations here. The context "key" picks the name of the keyboard
  // key, and without it the label of the field is found.
  EXPECT_EQ(wxGetTranslation("Debut", wxString(), "key"), "Home") << "the key keeps its own name";
  auto* beat = control<wxSpinCtrl>("cbTempsd");
  ASSERT_NE(beat, nullptr);
  EXPECT_EQ(beat->GetValue(), 1);
  // The page counts beats from 1, so the first event shows 1 although it starts at 0. Beat 4 is
  // tick 3 * 960 = 2880, past the last event at 1920, which moves the record from index 0 to index
  // 2.
  type(beat, 4);
  ASSERT_TRUE(okEnabled());
  press(frame->okButton);
  settle(20);
  ASSERT_EQ(system->events.at(2), events[0]) << "last in time";
  const wxTreeItemId selected = scoreTreeCtrl->GetSelection();
  ASSERT_TRUE(selected.IsOk());
  // The selection must follow the record and not the place in the tree. The item's number has to
  // change with it, from 0 to 2, or later commands on the item would reach another event.
  EXPECT_EQ(scoreTreeCtrl->getItemRecord(selected), events[0]);
  EXPECT_EQ(scoreTreeCtrl->getItemExtra(selected), 2) << "its number in the table";
  EXPECT_TRUE(scoreTreeCtrl->GetItemText(selected).StartsWith("beat 4.0")) << scoreTreeCtrl->GetItemText(selected);
  EXPECT_EQ(panel().shownPage(), pageEvent);
  EXPECT_EQ(control<wxSpinCtrl>("cbTempsd")->GetValue(), 4);
}

// A device that is not here is reported once each time its page opens:
// not again when "Annuler" or OK fills the page afresh.
TEST_F(SettingsPanel, ADeviceThatIsNotHereIsReportedOncePerOpeningOfItsPage) {
  // Each case names device 3, which is also the number the warning must show; it is the device
  // stored, not the index of the port, which is 2 or 1. The audio interface has a single item
  // without a record, hence the nullptr.
  struct Case {
    const char* name;
    int kind;
    std::function<void(TavuMateriel&)> lose;
    std::function<const void*()> record;
    const char* warning;
  } cases[] = {
      {"MIDI in", kindMidiInPort, [](TavuMateriel& hw) { hw.midiInDevice[2] = 3; },
       [this] { return &hardware().midiInDevice[2]; }, "Le port Midi-In  #%d n'est pas connecte"},
      {"MIDI out", kindMidiOutPort, [](TavuMateriel& hw) { hw.midiOutDevice[1] = 3; },
       [this] { return &hardware().midiOutDevice[1]; }, "Le port Midi-Out #%d n'est pas connecte"},
      {"audio interface", kindAudioInterface, [](TavuMateriel& hw) { hw.bassasio = 3; }, [] { return nullptr; },
       "Le device ASIO #%d n'est pas connecte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changeHardware(c.lose);
    const std::string warning = wxString::Format(wxGetTranslation(c.warning), 3).utf8_string();
    const auto warned = [&] {
      // Counts by message, since the same list also holds other questions, such as one about a
      // restart on saving.
      return std::count_if(dialogs.asked().begin(), dialogs.asked().end(),
                           [&](const DialogAnswers::Asked& asked) { return asked.message == warning; });
    };
    // Cleared after the hardware change, so that only what opening the page reports is counted.
    // The list is not cleared again within a case, which is why the count goes from 1 to 2.
    dialogs.clear();
    select(c.kind, c.record(), hardwareDocument);
    EXPECT_EQ(warned(), 1) << "as the page opens";
    // Fills the page afresh as "Annuler" does, and the save below as OK does. The No queued
    // between them is there for a question the save may ask.
    panel().reloadPage();
    dialogs.give({wxID_NO});
    panel().savePageLocked();
    settle(20);
    EXPECT_EQ(warned(), 1) << "not after \"Annuler\" or OK";
    // Another item has to be selected in between, as selecting the one already selected raises no
    // selection and would not open the page again.
    select(kindMidiOutHeading, nullptr, hardwareDocument);
    select(c.kind, c.record(), hardwareDocument);
    EXPECT_EQ(warned(), 2) << "once more as it opens again";
  }
}
}  // namespace

// The Note submenu moves every note under the selected item by a degree of
// the translator's scale or by a half-tone, marks the document and records
// an undo step.

#include <gtest/gtest.h>

#include "app/files/undo_history.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/item_labels.h"
#include "app/trees/tree_item_kinds.h"
#include "app/trees/tree_relabels.h"
#include "engine/engine_locks.h"
#include "engine/interpreter/note_names.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/settings_panel_fixture.h"
#include "tests/app/tree_find.h"
#include "tests/engine/score/score_builder.h"

namespace {
class NoteTransposition : public MainWindowTest {
 protected:
  void SetUp() override {
    open();
    settle();
  }
  // The event goes straight to the frame's handlers and is processed before the call returns, so
  // callers can check the records at once. It does not pass through the menu entry, so a disabled
  // entry would not stop it.
  void command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame->ProcessWindowEvent(event);
  }
  // Selects the record's item the way a click does.
  void select(tavuTree& tree, int kind, const void* record) {
    // The item is found by kind and record together. A failed ASSERT leaves this helper only, and
    // the macro needs a function that returns void.
    const wxTreeItemId item = findTreeItem(tree, kind, record);
    ASSERT_TRUE(item.IsOk());
    tree.SelectItem(item);
    settle(20);
  }
};

// A sequence of the user document with one chord of these notes, shown in
// the user tree and recorded as the document's last undo step.
ChordRecord* addChord(tavuDurmelin& frame, std::initializer_list<int> pitches) {
  // The records and the undo step are both made under the engine lock, which is released before
  // the tree is rebuilt.
  lockEngine();
  TavuUtilisateur& user = *currentSolution->user;
  ChordRecord* chord = user.listesequence.insert(nullptr, -1)->listechord.insert(nullptr, -1);
  for (int pitch : pitches) chord->listenote.insert(nullptr, -1)->pitch = pitch;
  updateUndoHistory(frame, true, true, userDocument);
  unlockEngine(false, false);
  // The records were inserted behind the tree's back, so without a rebuild select would find no
  // item for them.
  userTreeCtrl->buildUserTree();
  frame.notebook->SetSelection(userDocument);
  return chord;
}

// Reads through currentSolution on each call instead of a kept record pointer, so it also works
// after an undo has put other records in place.
std::vector<int> pitchesOfLastChord() {
  const TavuUtilisateur& user = *currentSolution->user;
  std::vector<int> pitches;
  for (const NoteRecord* note : user.listesequence.at(user.listesequence.count() - 1)->listechord.at(0)->listenote)
    pitches.push_back(note->pitch);
  return pitches;
}

// A degree is not a fixed distance: from 60 it goes up two to 62 but down one to 59, while a
// half-tone gives 61. Pitches between degrees move too: 61 goes to 63 or 59, and 66 to 68 or 64.
TEST_F(NoteTransposition, ANoteMovesByDegreesOfTheScaleOrByHalfTones) {
  NoteRecord* note = addChord(*frame, {60})->listenote.at(0);
  struct Case {
    int from;
    int id;
    int to;
  } cases[] = {
      {60, ID_NOTE_DEGREE_UP, 62},   {60, ID_NOTE_DEGREE_DOWN, 59},   {60, ID_NOTE_SEMITONE_UP, 61},
      {61, ID_NOTE_DEGREE_UP, 63},   {61, ID_NOTE_DEGREE_DOWN, 59},   {66, ID_NOTE_DEGREE_UP, 68},
      {66, ID_NOTE_DEGREE_DOWN, 64}, {62, ID_NOTE_SEMITONE_DOWN, 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.id);
    // Each case starts from its own pitch, written straight into the record, so it does not depend
    // on where the case before left the note.
    note->pitch = c.from;
    select(*userTreeCtrl, kindNote, note);
    command(c.id);
    EXPECT_EQ(note->pitch, c.to);
  }
}

TEST_F(NoteTransposition, AChordMovesWholeAndCanBeUndone) {
  ChordRecord* chord = addChord(*frame, {60, 64, 67});
  select(*userTreeCtrl, kindChord, chord);
  // Cleared after the setup, so the flag checked below can only come from the command.
  currentSolution->user->modified = 0;
  command(ID_NOTE_SEMITONE_UP);
  EXPECT_EQ(pitchesOfLastChord(), (std::vector<int>{61, 65, 68}));
  EXPECT_TRUE(currentSolution->user->modified);
  command(wxID_UNDO);
  settle();
  EXPECT_EQ(pitchesOfLastChord(), (std::vector<int>{60, 64, 67})) << "undone";
  // By a degree of the default translator's scale, the notes' items
  // relabelled.
  TavuUtilisateur& user = *currentSolution->user;
  // Fetched again because the pointer from addChord may not outlive the undo.
  ChordRecord* again = user.listesequence.at(user.listesequence.count() - 1)->listechord.at(0);
  const wxTreeItemId first = findTreeItem(*userTreeCtrl, kindNote, again->listenote.at(0));
  ASSERT_TRUE(first.IsOk());
  const wxString before = userTreeCtrl->GetItemText(first);
  select(*userTreeCtrl, kindChord, again);
  command(ID_NOTE_DEGREE_UP);
  // Each note takes its own step in the scale: 60 rises by two, 64 by one to 65, and 67 by two to
  // 69.
  EXPECT_EQ(pitchesOfLastChord(), (std::vector<int>{62, 65, 69}));
  EXPECT_NE(userTreeCtrl->GetItemText(first), before);
  // A changed text is not enough; it must also be the one refreshItemLabel gives for the note as
  // it now stands.
  EXPECT_EQ(userTreeCtrl->GetItemText(first), refreshItemLabel(*userTreeCtrl, first));
}

TEST_F(NoteTransposition, AMeasureMovesTheWholeSystem) {
  lockEngine();
  currentSolution->hardware->optmisechan = 0;
  SystemRecord& system = addSystem();
  // The second event starts at 3840, four quarters of 960 after the first, which puts it in the
  // next measure of a 4/4 system.
  addEvent(system, 0, 960, {60});
  addEvent(system, 3840, 960, {62});
  unlockEngine(true, false);
  settle();
  frame->notebook->SetSelection(scoreDocument);
  scoreTreeCtrl->selectPlayedEventInTree(0, 0, -1);  // opens the measures
  settle(20);
  const wxTreeItemId event = scoreTreeCtrl->GetSelection();
  ASSERT_TRUE(event.IsOk());
  // An event's item hangs under its measure, so the parent of the selected event is the measure to
  // select. The assertion on the kind guards this assumption about the tree.
  scoreTreeCtrl->SelectItem(scoreTreeCtrl->GetItemParent(event));
  settle(20);
  ASSERT_EQ(frame->selectedKind, kindMeasure);
  command(ID_NOTE_SEMITONE_UP);
  const SystemRecord& moved = *currentSolution->score->systems.at(0);
  EXPECT_EQ(moved.events.at(0)->chord.listenote.at(0)->pitch, 61);
  EXPECT_EQ(moved.events.at(1)->chord.listenote.at(0)->pitch, 63) << "the other measure too";
}

TEST_F(NoteTransposition, ASelecteurMovesNothingAndRecordsNothing) {
  frame->notebook->SetSelection(userDocument);
  TavuUtilisateur& user = *currentSolution->user;
  select(*userTreeCtrl, kindSelector, &user.allnoteoff);
  // The command is still sent, so the flag staying at zero shows that a move without notes does
  // not mark the document.
  user.modified = 0;
  command(ID_NOTE_SEMITONE_UP);
  EXPECT_FALSE(currentSolution->user->modified);
}

// The note's page, open while the menu moves it, shows the new pitch: OK
// after a change of another field does not put the old one back.
class TransposedNotePage : public SettingsPanel {};

TEST_F(TransposedNotePage, OkAfterTheMoveKeepsTheNewPitch) {
  NoteRecord* note = nullptr;
  // The callback hands the new note out through a captured pointer, which the rest of the test
  // uses to select and check the record.
  changeUser([&](TavuUtilisateur& u) {
    u.transpose = 0;
    note = u.listesequence.insert(nullptr, -1)->listechord.insert(nullptr, -1)->listenote.insert(nullptr, -1);
    note->pitch = 60;
  });
  select(kindNote, note);
  ASSERT_EQ(panel().shownPage(), pageChordNote);
  wxCommandEvent up(wxEVT_MENU, ID_NOTE_SEMITONE_UP);
  frame->ProcessWindowEvent(up);
  settle(20);
  ASSERT_EQ(note->pitch, 61);
  const TavuUtilisateur& u = user();
  // The field holds a formatted note, not a bare number, so the expected text is built with the
  // user's own naming and offset settings.
  EXPECT_EQ(control<wxTextCtrl>("txtpitch")->GetValue(),
            wxString::FromUTF8(formatNote(61, u.nomnote, 0, u.offsetprog, true, true)));
  EXPECT_FALSE(okEnabled()) << "the page shows its record: nothing to apply";

  auto* start = control<wxSpinCtrl>("cbstart");
  ASSERT_NE(start, nullptr);
  // Typing a start gives OK something to apply. A page still holding the old pitch would write 60
  // back along with the 480.
  type(start, 480);
  press(frame->okButton);
  EXPECT_EQ(note->start, 480);
  EXPECT_EQ(note->pitch, 61);
}
}  // namespace

// The Edit menu's tree edits on lists: add a child or a sibling, copy,
// cut and paste, each marking its document and recording an undo step.

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <functional>
#include <vector>

#include "app/edit/item_clipboard.h"
#include "app/files/undo_history.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/engine_locks.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/tree_find.h"

namespace {
// Works on the live window: a helper selects an item, a command event is sent to the frame, and
// the test then compares the record lists with the tree's items. The user document's tab is in
// front at the start, and tests on another document bring its tab forward first.
class TreeEditing : public MainWindowTest {
 protected:
  void SetUp() override {
    open();
    settle();
    frame->notebook->SetSelection(userDocument);
    settle(20);
  }
  TavuUtilisateur& user() { return *currentSolution->user; }
  // Sends the event directly to the frame, whether or not the menu entry is enabled, so tests that
  // care about the entry's state check it separately.
  void command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame->ProcessWindowEvent(event);
    settle(20);
  }
  // The last assertion makes sure the frame has followed the tree. The edit commands act on the
  // frame's selection, so a test going on without it would edit another item.
  void select(int kind, const void* record) {
    tavuTree& tree = *userTreeCtrl;
    const wxTreeItemId item = findTreeItem(tree, kind, record);
    ASSERT_TRUE(item.IsOk()) << kind;
    tree.SelectItem(item);
    settle(20);
    ASSERT_EQ(frame->selectedRecord, tree.getItemRecord(item));
  }
  // The default branch serves the user document and any other number, so the score document has no
  // case of its own here.
  tavuTree& treeOf(int document) {
    switch (document) {
      case hardwareDocument:
        return *hardwareTreeCtrl;
      case translatorDocument:
        return *translatorTreeCtrl;
      default:
        return *userTreeCtrl;
    }
  }
  // Shows the document's tab and selects the record's item there.
  wxTreeItemId selectIn(int document, int kind, const void* record) {
    // The tab comes first because the edit commands concern the document in front; selecting in a
    // hidden tree would not be enough.
    frame->notebook->SetSelection(document);
    settle(20);
    tavuTree& tree = treeOf(document);
    const wxTreeItemId item = findTreeItem(tree, kind, record);
    EXPECT_TRUE(item.IsOk()) << kind;
    // This helper returns a value, so it cannot use ASSERT. It hands back the invalid item
    // instead, and a caller that needs the item must test it.
    if (!item.IsOk()) return item;
    tree.SelectItem(item);
    settle(20);
    EXPECT_EQ(frame->selectedRecord, record);
    return item;
  }
  // The records the items under an item name, in order.
  std::vector<const void*> shownRecords(tavuTree& tree, const wxTreeItemId& item) {
    std::vector<const void*> records;
    wxTreeItemIdValue cookie;
    // Only direct children are visited. The cookie carries the position from one call to the next,
    // so both calls have to share it.
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
      records.push_back(tree.getItemRecord(child));
    return records;
  }
  // Looks the folder up again on each call, so it still works after an edit has rebuilt the tree.
  // The false argument leaves out deeper descendants. It reads the user tree only.
  int shownChildren(int folderKind, const void* list) {
    tavuTree& tree = *userTreeCtrl;
    return static_cast<int>(tree.GetChildrenCount(findTreeItem(tree, folderKind, list), false));
  }
};

TEST_F(TreeEditing, AddAChildAndASibling) {
  SliderList& sliders = user().curves;
  // Counts are taken relative to this one, so the test holds whatever the default document already
  // contains.
  const int before = sliders.count();
  select(kindSliderFolder, &sliders);
  user().modified = 0;
  command(ID_ADD_CHILD);
  ASSERT_EQ(sliders.count(), before + 1);
  EXPECT_EQ(shownChildren(kindSliderFolder, &sliders), before + 1);
  EXPECT_TRUE(user().modified);
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_UNDO));
  // A second child gives the first one a neighbour. With a single slider, "after the selected one"
  // and "at the end" would be the same place.
  command(ID_ADD_CHILD);
  SliderRecord* first = sliders.at(0);
  SliderRecord* second = sliders.at(1);
  select(kindSlider, first);
  command(ID_ADD_SIBLING);
  ASSERT_EQ(sliders.count(), before + 3);
  EXPECT_EQ(sliders.at(0), first);
  // The list goes from first, second to first, new, second: index 1 holds a new record and the old
  // second has moved to index 2.
  EXPECT_NE(sliders.at(1), second) << "right after the selected one";
  EXPECT_EQ(sliders.at(2), second);
  EXPECT_EQ(shownChildren(kindSliderFolder, &sliders), before + 3);
}

TEST_F(TreeEditing, APastedCopyIsNewEachTime) {
  SliderList& sliders = user().curves;
  select(kindSliderFolder, &sliders);
  command(ID_ADD_CHILD);
  // Counted after the child was added, so the original is the last slider, at before - 1, and
  // whatever is pasted after it starts at index before.
  const int before = sliders.count();
  SliderRecord* original = sliders.at(before - 1);
  original->name = "original";
  select(kindSlider, original);
  command(wxID_COPY);
  EXPECT_EQ(frame->itemClipboard->kind(), kindSlider);
  // Renamed between the copy and the pastes, so a clipboard that merely pointed at the slider
  // would paste the new name.
  original->name = "changed after the copy";
  for (int i = 0; i < 3; ++i) command(ID_PASTE_ITEM);
  ASSERT_EQ(sliders.count(), before + 3);
  // If before is 1, the original is at 0 and the three copies fill 1 to 3. They are alike, so
  // their order among themselves does not matter.
  for (int i = before; i < before + 3; ++i) {
    EXPECT_EQ(sliders.at(i)->name, "original") << i;
    EXPECT_NE(sliders.at(i), static_cast<const SliderRecord*>(frame->itemClipboard->record()))
        << "the clipboard keeps its own";
  }
  // Into the folder: at its end.
  select(kindSliderFolder, &sliders);
  command(ID_PASTE_ITEM);
  EXPECT_EQ(sliders.count(), before + 4);
  // The folder paste lands at before + 3, just past the three earlier copies.
  EXPECT_EQ(sliders.at(before + 3)->name, "original");
  EXPECT_EQ(shownChildren(kindSliderFolder, &sliders), before + 4);
}

TEST_F(TreeEditing, ACutRemovesTheRecordAndKeepsACopy) {
  SliderList& sliders = user().curves;
  select(kindSliderFolder, &sliders);
  command(ID_ADD_CHILD);
  command(ID_ADD_CHILD);
  const int before = sliders.count();
  // The last but one is cut, so another slider follows it and the list has to close the gap.
  SliderRecord* cut = sliders.at(before - 2);
  cut->name = "cut me";
  select(kindSlider, cut);
  command(wxID_CUT);
  EXPECT_EQ(sliders.count(), before - 1);
  EXPECT_EQ(shownChildren(kindSliderFolder, &sliders), before - 1);
  // Asserted, not just expected, because the next line reads the clipboard's record as a slider.
  ASSERT_EQ(frame->itemClipboard->kind(), kindSlider);
  EXPECT_EQ(static_cast<const SliderRecord*>(frame->itemClipboard->record())->name, "cut me");
  // Nothing shown still names the freed record.
  EXPECT_NE(frame->selectedRecord, static_cast<void*>(cut));
  // The cut pointer must not be followed any more, so the list is searched by name instead.
  for (int i = 0; i < sliders.count(); ++i) EXPECT_NE(sliders.at(i)->name, "cut me");
}

TEST_F(TreeEditing, AFullListTakesNothingButTheEditIsRecorded) {
  SliderList& sliders = user().curves;
  while (sliders.count() < SliderList::kCapacity) sliders.insert(nullptr, -1);
  // The list was filled directly, without the tree knowing, so the tree is rebuilt before its last
  // slider can be selected.
  userTreeCtrl->buildUserTree();
  select(kindSlider, sliders.at(sliders.count() - 1));
  user().modified = 0;
  command(ID_ADD_SIBLING);
  // At kCapacity the insertion is refused and the count stays put; the command has to cope with
  // getting no new record.
  EXPECT_EQ(sliders.count(), SliderList::kCapacity);
  EXPECT_TRUE(user().modified) << "as the edit says, even when nothing fitted";
}

TEST_F(TreeEditing, ProgrammeSetsAndProgrammes) {
  PresetList& presets = user().progs;
  ProgrammeSet* first = presets.insert(nullptr, -1);
  first->name = "first";
  ProgrammeSet* second = presets.insert(nullptr, -1);
  second->name = "second";
  userTreeCtrl->buildUserTree();
  // A programme added to a set, copied, and pasted into the other set.
  select(kindNamedProgrammeSet, first);
  // A child of a set is a programme, whereas a child of the sets' own folder would be another set.
  command(ID_ADD_CHILD);
  ASSERT_EQ(first->programme.count(), 1);
  first->programme.at(0)->name = "piano";
  select(kindProgramme, first->programme.at(0));
  command(wxID_COPY);
  select(kindNamedProgrammeSet, second);
  command(ID_PASTE_ITEM);
  ASSERT_EQ(second->programme.count(), 1);
  // What a paste onto a set does depends on the clipboard: a programme goes into the set, while a
  // copied set, below, becomes its neighbour.
  EXPECT_EQ(second->programme.at(0)->name, "piano");
  // A set pasted onto a set goes beside it, not inside.
  const int sets = presets.count();
  select(kindNamedProgrammeSet, first);
  command(wxID_COPY);
  select(kindNamedProgrammeSet, second);
  command(ID_PASTE_ITEM);
  EXPECT_EQ(presets.count(), sets + 1);
  // second was the last set, so the copy placed after it takes index sets, the old count.
  EXPECT_EQ(presets.at(sets)->name, "first");
  EXPECT_EQ(second->programme.count(), 1);
}

TEST_F(TreeEditing, UndoAndRedoKeepTheOpenBranchesAndTheSelectedItem) {
  SequenceRecord* sequence = user().listesequence.insert(nullptr, -1);
  ChordRecord* chord = sequence->listechord.insert(nullptr, -1);
  user().listemapping.insert(nullptr, -1);
  // Records the sequence and chord as the state before the edit. Without this step, undoing the
  // added sibling could take them away too.
  updateUndoHistory(*frame, true, true, userDocument);
  userTreeCtrl->buildUserTree();
  tavuTree& tree = *userTreeCtrl;
  const wxTreeItemId mappings = findTreeItem(tree, kindMappingFolder, &user().listemapping);
  ASSERT_TRUE(tree.IsExpanded(mappings)) << "open by default";
  // Folded against its default on purpose. A rebuild that only restored the default branches would
  // open it again and fail the check in the loop.
  tree.Collapse(mappings);
  // Chords are folded by default.
  tree.Expand(findTreeItem(tree, kindSequence, sequence));
  // The chord folder lies inside the sequence, so the sequence is opened first and the folder
  // after it.
  tree.Expand(findTreeItem(tree, kindChordFolder, &sequence->listechord));
  select(kindChord, chord);
  command(ID_ADD_SIBLING);
  ASSERT_EQ(sequence->listechord.count(), 2);
  for (int step : {int(wxID_UNDO), int(wxID_REDO)}) {
    SCOPED_TRACE(step);
    command(step);
    // An undo or redo may put new records in place of the old ones, so sequence and chord are not
    // used here; everything is looked up again by its position.
    const SequenceRecord& restored = *user().listesequence.at(0);
    // Two chords after the edit, one after the undo, two again after the redo. The edited chord is
    // at index 0 throughout, since its sibling was added after it.
    EXPECT_EQ(restored.listechord.count(), step == wxID_UNDO ? 1 : 2);
    const wxTreeItemId selected = tree.GetSelection();
    ASSERT_TRUE(selected.IsOk());
    EXPECT_EQ(tree.getItemRecord(selected), restored.listechord.at(0)) << "the edited chord";
    // The tree's selection and the frame's own note of the selected item are separate, and the
    // next edit command depends on the two agreeing.
    EXPECT_EQ(frame->selectedItem, selected) << "and its page";
    EXPECT_TRUE(tree.IsVisible(selected));
    EXPECT_TRUE(tree.IsExpanded(findTreeItem(tree, kindChordFolder, &restored.listechord)));
    EXPECT_FALSE(tree.IsExpanded(findTreeItem(tree, kindMappingFolder, &user().listemapping)));
  }
}

// In a tree taller than its window, the item an undo or redo selects again
// is scrolled into view, wherever the tree was scrolled to.
TEST_F(TreeEditing, UndoAndRedoShowTheSelectedItemInATallTree) {
  SequenceRecord* sequence = user().listesequence.insert(nullptr, -1);
  ChordRecord* chord = nullptr;
  // chord ends up as the last of the hundred, at index 99, far enough down to be out of sight from
  // the top of the tree.
  for (int i = 0; i < 100; ++i) chord = sequence->listechord.insert(nullptr, -1);
  ASSERT_TRUE(chord);
  updateUndoHistory(*frame, true, true, userDocument);
  userTreeCtrl->buildUserTree();
  tavuTree& tree = *userTreeCtrl;
  tree.Expand(findTreeItem(tree, kindSequence, sequence));
  tree.Expand(findTreeItem(tree, kindChordFolder, &sequence->listechord));
  select(kindChord, chord);
  tree.EnsureVisible(tree.GetSelection());
  settle(20);
  command(ID_ADD_SIBLING);
  for (int step : {int(wxID_UNDO), int(wxID_REDO)}) {
    SCOPED_TRACE(step);
    // The user scrolled back up before the key.
    tree.ScrollTo(tree.GetRootItem());
    settle(20);
    // The check below would prove nothing if the item were already in view, so the test stops here
    // when scrolling up did not hide it.
    ASSERT_FALSE(tree.IsVisible(tree.GetSelection()));
    command(step);
    const wxTreeItemId selected = tree.GetSelection();
    ASSERT_TRUE(selected.IsOk());
    const SequenceRecord& restored = *user().listesequence.at(user().listesequence.count() - 1);
    // The added sibling goes to index 100, so index 99 is the edited chord both with 100 chords
    // after the undo and with 101 after the redo.
    EXPECT_EQ(tree.getItemRecord(selected), restored.listechord.at(99)) << "the edited chord";
    EXPECT_FALSE(tree.IsVisible(tree.GetRootItem())) << "the tree is taller than its window";
    EXPECT_TRUE(tree.IsVisible(selected));
  }
}

TEST_F(TreeEditing, ASettingsProgrammesPasteBesideANamedSetAsANewSet) {
  PresetList& presets = user().progs;
  ProgrammeSet* named = presets.insert(nullptr, -1);
  // This set is a member of the user's tuning, not an entry of presets, so its folder has another
  // kind than the named sets do.
  ProgrammeSet& own = user().tuning.listechantuning;
  own.programme.insert(nullptr, -1)->name = "organ";
  userTreeCtrl->buildUserTree();
  select(kindProgrammeSetFolder, &own);
  command(wxID_COPY);
  select(kindNamedProgrammeSet, named);
  // command would run the paste even with the entry disabled, so the state is checked on its own
  // first.
  ASSERT_TRUE(frame->GetMenuBar()->IsEnabled(ID_PASTE_ITEM));
  // Taken before the paste, while the selected item is still the named set whose parent is wanted.
  const wxTreeItemId folder = userTreeCtrl->GetItemParent(userTreeCtrl->GetSelection());
  command(ID_PASTE_ITEM);
  ASSERT_EQ(presets.count(), 2);
  ProgrammeSet* pasted = presets.at(1);
  ASSERT_EQ(pasted->programme.count(), 1);
  EXPECT_EQ(pasted->programme.at(0)->name, "organ");
  EXPECT_NE(pasted->programme.at(0), own.programme.at(0)) << "a copy";
  EXPECT_EQ(named->programme.count(), 0) << "beside, not inside";
  const wxTreeItemId last = userTreeCtrl->GetLastChild(folder);
  EXPECT_EQ(userTreeCtrl->getItemKind(last), kindNamedProgrammeSet);
  EXPECT_EQ(userTreeCtrl->getItemRecord(last), pasted);
}
TEST_F(TreeEditing, APasteOverARecordOfItsKindReplacesItsContents) {
  // Both selectors are fixed members of the user document, not list entries. A paste cannot add
  // one beside the target, so it has to fill the record already there.
  Selecteur& source = user().allnoteoff;
  Selecteur& target = user().taptempo;
  source.name = "copied";
  source.listechord.insert(nullptr, -1);
  select(kindSelector, &source);
  command(wxID_COPY);
  select(kindSelector, &target);
  // The parent is noted before the paste because the target's own item may be replaced, while the
  // parent's stays.
  const wxTreeItemId parent = userTreeCtrl->GetItemParent(userTreeCtrl->GetSelection());
  command(ID_PASTE_ITEM);
  EXPECT_EQ(target.name, "copied");
  EXPECT_EQ(target.listechord.count(), source.listechord.count());
  // Equal counts would also hold if both selectors shared their chords; different addresses show
  // that the chords themselves were copied.
  EXPECT_NE(target.listechord.at(0), source.listechord.at(0)) << "copies, not the same chords";
  // The same record, shown again as the last child of its parent.
  const wxTreeItemId last = userTreeCtrl->GetLastChild(parent);
  EXPECT_EQ(userTreeCtrl->getItemKind(last), kindSelector);
  EXPECT_EQ(userTreeCtrl->getItemRecord(last), &target);
}

TEST_F(TreeEditing, AWholeListPastesOverAFolderKeepingItsText) {
  // The hardware document's output processors over its input processors,
  // whose folders have texts of their own.
  frame->notebook->SetSelection(hardwareDocument);
  settle(20);
  TavuMateriel& hardware = *currentSolution->hardware;
  tavuTree& tree = *hardwareTreeCtrl;
  // Both processor lists use the same folder kind, so the address of the list is what tells their
  // folders apart.
  auto selectFolder = [&](ProcessorList& list) {
    const wxTreeItemId folder = findTreeItem(tree, kindProcessorFolder, &list);
    tree.SelectItem(folder);
    settle(20);
    return folder;
  };
  selectFolder(hardware.outputProcessors);
  command(ID_ADD_CHILD);
  command(ID_ADD_CHILD);
  // Adding children leaves the folder selected, so this copies the whole list and not a processor,
  // as the clipboard's kind confirms.
  command(wxID_COPY);
  EXPECT_EQ(frame->itemClipboard->kind(), kindProcessorFolder);
  // The inner call selects the target folder as well as returning it, so the paste below goes over
  // the input processors.
  const wxString text = tree.GetItemText(selectFolder(hardware.inputProcessors));
  hardware.modified = 0;
  command(ID_PASTE_ITEM);
  EXPECT_EQ(hardware.inputProcessors.count(), hardware.outputProcessors.count());
  EXPECT_NE(hardware.inputProcessors.at(0), hardware.outputProcessors.at(0)) << "copies";
  // Looked up again by its list, since the paste may have given the folder a new item.
  const wxTreeItemId again = findTreeItem(tree, kindProcessorFolder, &hardware.inputProcessors);
  ASSERT_TRUE(again.IsOk());
  EXPECT_EQ(tree.GetItemText(again), text);
  EXPECT_EQ(static_cast<int>(tree.GetChildrenCount(again, false)), hardware.outputProcessors.count());
  EXPECT_TRUE(hardware.modified);
}

// A list of any kind, seen through its count and entries.
struct ListCase {
  const char* name;
  int document;
  int folderKind, elementKind;
  // The list's address serves only to find its folder in the tree; the entries are reached through
  // the two functions below.
  const void* list;
  std::function<int()> count;
  std::function<void*(int)> at;
};
// Hides the list's type behind two functions so that one loop can test them all. Both keep a
// reference to the list, which must therefore outlive the case.
template <typename List>
ListCase listCase(const char* name, int document, int folderKind, int elementKind, List& list) {
  return {name,
          document,
          folderKind,
          elementKind,
          &list,
          [&list] { return list.count(); },
          [&list](int i) -> void* { return list.at(i); }};
}

TEST_F(TreeEditing, EveryListKindTakesChildrenSiblingsPastesAndCuts) {
  lockEngine();
  TavuMateriel& hardware = *currentSolution->hardware;
  // Chords, notes and cells live in lists inside other records, so a sequence, a chord and a style
  // are made first to hold them.
  SequenceRecord* sequence = user().listesequence.insert(nullptr, -1);
  ChordRecord* chord = sequence->listechord.insert(nullptr, -1);
  StyleRecord* style = currentSolution->translator->listestyle.insert(nullptr, -1);
  unlockEngine(false, false);
  userTreeCtrl->buildUserTree();
  translatorTreeCtrl->buildTranslatorTree();
  const ListCase cases[] = {
      listCase("curves", userDocument, kindSliderFolder, kindSlider, user().curves),
      listCase("sequences", userDocument, kindSequenceFolder, kindSequence, user().listesequence),
      listCase("mappings", userDocument, kindMappingFolder, kindMapping, user().listemapping),
      listCase("chords", userDocument, kindChordFolder, kindChord, sequence->listechord),
      listCase("notes", userDocument, kindNoteFolder, kindNote, chord->listenote),
      listCase("styles", translatorDocument, kindStyleFolder, kindStyle, currentSolution->translator->listestyle),
      listCase("cells", translatorDocument, kindCellFolder, kindCell, style->listecellule),
      listCase("processors", hardwareDocument, kindProcessorFolder, kindProcessor, hardware.inputProcessors),
      listCase("computer keys", hardwareDocument, kindComputerKeyboard, kindShortcut, hardware.shortcuts),
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    tavuTree& tree = treeOf(c.document);
    // With before at 0, the two children take 0 and 1, and the sibling goes between them, moving
    // second to 2. The paste makes that 3, and the cut then leaves three entries.
    const int before = c.count();
    const wxTreeItemId folder = selectIn(c.document, c.folderKind, c.list);
    ASSERT_TRUE(folder.IsOk());
    command(ID_ADD_CHILD);
    command(ID_ADD_CHILD);
    ASSERT_EQ(c.count(), before + 2);
    EXPECT_EQ(tree.getItemKind(tree.GetLastChild(folder)), c.elementKind);
    void* first = c.at(before);
    void* second = c.at(before + 1);
    selectIn(c.document, c.elementKind, first);
    command(ID_ADD_SIBLING);
    ASSERT_EQ(c.count(), before + 3);
    EXPECT_EQ(c.at(before + 2), second) << "the sibling goes right after the selected one";
    command(wxID_COPY);
    EXPECT_EQ(frame->itemClipboard->kind(), c.elementKind);
    command(ID_PASTE_ITEM);
    ASSERT_EQ(c.count(), before + 4);
    // Read at before + 1 because the paste is expected right after first, which is taken to be
    // still selected. The earlier sibling then moves on to before + 2.
    void* pasted = c.at(before + 1);
    EXPECT_NE(pasted, first);
    EXPECT_NE(pasted, frame->itemClipboard->record());
    EXPECT_EQ(c.at(before + 3), second);
    selectIn(c.document, c.elementKind, second);
    // Removes a record this case added itself. The sequence, chord and style made at the start
    // survive, and later cases still need the lists inside them.
    command(wxID_CUT);
    ASSERT_EQ(c.count(), before + 3);
    std::vector<const void*> listed;
    for (int i = 0; i < c.count(); ++i) listed.push_back(c.at(i));
    // Compares the items with the list entry by entry, so a wrong order or a leftover item fails
    // even when the counts agree.
    EXPECT_EQ(shownRecords(tree, findTreeItem(tree, c.folderKind, c.list)), listed);
    EXPECT_EQ(frame->itemClipboard->kind(), c.elementKind);
  }
}

TEST_F(TreeEditing, ACellsChordPastesAsAChordOfAListAndOverAnotherCellsChord) {
  lockEngine();
  StyleRecord* style = currentSolution->translator->listestyle.insert(nullptr, -1);
  CellRecord* source = style->listecellule.insert(nullptr, -1);
  CellRecord* target = style->listecellule.insert(nullptr, -1);
  // A cell holds its chord as a member, shown as kindOwnedChord, while chords of a sequence are
  // list entries shown as kindChord. The test pastes from each sort onto the other.
  source->chord.name = "from a cell";
  source->chord.listenote.insert(nullptr, -1)->pitch = 67;
  ChordList& chords = user().listesequence.insert(nullptr, -1)->listechord;
  ChordRecord* listed = chords.insert(nullptr, -1);
  listed->name = "listed";
  unlockEngine(false, false);
  userTreeCtrl->buildUserTree();
  translatorTreeCtrl->buildTranslatorTree();

  selectIn(translatorDocument, kindOwnedChord, &source->chord);
  command(wxID_COPY);
  ASSERT_EQ(frame->itemClipboard->kind(), kindOwnedChord);
  // After a chord of a list: one more chord of the list.
  const wxTreeItemId after = selectIn(userDocument, kindChord, listed);
  command(ID_PASTE_ITEM);
  ASSERT_EQ(chords.count(), 2);
  EXPECT_EQ(chords.at(1)->name, "from a cell");
  // after is still used following the paste, so the new item must be put in beside it without
  // rebuilding the branch.
  const wxTreeItemId next = userTreeCtrl->GetNextSibling(after);
  EXPECT_EQ(userTreeCtrl->getItemKind(next), kindChord);
  EXPECT_EQ(userTreeCtrl->getItemRecord(next), chords.at(1));
  // Over another cell's chord: the cell keeps its record, which takes the
  // contents, and the item comes back last under the cell.
  const wxTreeItemId cellItem =
      translatorTreeCtrl->GetItemParent(selectIn(translatorDocument, kindOwnedChord, &target->chord));
  command(ID_PASTE_ITEM);
  EXPECT_EQ(target->chord.name, "from a cell");
  ASSERT_EQ(target->chord.listenote.count(), 1);
  EXPECT_EQ(target->chord.listenote.at(0)->pitch, 67);
  // The target must have a note of its own; sharing the source's would let a change to one cell
  // alter the other.
  EXPECT_NE(target->chord.listenote.at(0), source->chord.listenote.at(0));
  const wxTreeItemId last = translatorTreeCtrl->GetLastChild(cellItem);
  EXPECT_EQ(translatorTreeCtrl->getItemKind(last), kindOwnedChord);
  EXPECT_EQ(translatorTreeCtrl->getItemRecord(last), &target->chord);
  // A chord of a list pastes over a cell's chord too.
  lockEngine();
  // The records are changed by hand here, so the lock is taken again. The new name tells this copy
  // from the earlier one.
  listed->name = "from a list";
  unlockEngine(false, false);
  selectIn(userDocument, kindChord, listed);
  command(wxID_COPY);
  selectIn(translatorDocument, kindOwnedChord, &source->chord);
  command(ID_PASTE_ITEM);
  EXPECT_EQ(source->chord.name, "from a list");
}

// A right click on an item pops up the Edit menu, whose command then acts on
// the clicked item.
TEST_F(TreeEditing, ARightClickPopsUpTheEditMenuForTheClickedItem) {
  lockEngine();
  SliderRecord* clicked = user().curves.insert(nullptr, -1);
  SliderRecord* other = user().curves.insert(nullptr, -1);
  unlockEngine(false, false);
  userTreeCtrl->buildUserTree();
  tavuTree& tree = *userTreeCtrl;
  // Selecting the other slider first makes the test tell the two apart: a command that kept the
  // old selection would add the sibling after the wrong one.
  select(kindSlider, other);
  const wxTreeItemId item = findTreeItem(tree, kindSlider, clicked);
  tree.EnsureVisible(item);
  settle(50);
  wxRect place;
  // The last argument asks for the rectangle of the text only, so the click aimed at it hits the
  // label and not the empty part of the row.
  ASSERT_TRUE(tree.GetBoundingRect(item, place, true));

  // Answered from inside the popup's own loop: the command, then Escape.
  // The popup is gone once it closes: what it offered is noted at once.
  bool popped = false;
  wxString siblingLabel;
  bool siblingEnabled = false;
  const int before = user().curves.count();
  // Skip lets the window's own handlers see the event as well. Only the first menu to open is
  // answered, so a later opening cannot add a second sibling.
  auto answer = [&](wxMenuEvent& event) {
    event.Skip();
    if (popped || !event.GetMenu()) return;
    popped = true;
    if (const wxMenuItem* sibling = event.GetMenu()->FindItem(ID_ADD_SIBLING)) {
      siblingLabel = sibling->GetItemLabel();
      siblingEnabled = sibling->IsEnabled();
    }
    // Deferred so that it runs once the popup's loop is handling events. Escape then closes the
    // popup, which would otherwise keep waiting for a choice.
    frame->CallAfter([&] {
      wxCommandEvent command(wxEVT_MENU, ID_ADD_SIBLING);
      frame->ProcessWindowEvent(command);
      wxUIActionSimulator().Char(WXK_ESCAPE);
    });
  };
  frame->Bind(wxEVT_MENU_OPEN, answer);
  wxUIActionSimulator simulator;
  // Simulated clicks need screen coordinates. The point lies three pixels into the label, halfway
  // down its height.
  simulator.MouseMove(tree.ClientToScreen(place.GetPosition() + wxPoint(3, place.height / 2)));
  settle(20);
  simulator.MouseClick(wxMOUSE_BTN_RIGHT);
  // Stops as soon as the slider count changes and gives up after 50 rounds, so a popup that does
  // not appear fails the checks below instead of hanging the test.
  for (int i = 0; i < 50 && user().curves.count() == before; ++i) settle(20);
  // The handler refers to local variables of this test, so it has to be removed before they go out
  // of scope.
  frame->Unbind(wxEVT_MENU_OPEN, answer);

  EXPECT_TRUE(popped);
  // The menu's label carries its shortcut after a tab, and that part is cut off before the
  // comparison with the popup's text.
  EXPECT_EQ(siblingLabel, frame->editMenu->GetLabel(ID_ADD_SIBLING).BeforeFirst('\t'));
  EXPECT_TRUE(siblingEnabled);
  EXPECT_EQ(frame->selectedRecord, clicked);
  ASSERT_EQ(user().curves.count(), before + 1);
  // The order must be clicked, new, other. Had the command used the earlier selection, the new
  // slider would be last.
  EXPECT_EQ(user().curves.at(user().curves.count() - 1), other) << "the sibling went after the clicked slider";
}
}  // namespace

// The Edit menu's tree edits on lists: add a child or a sibling, copy,
// cut and paste, each marking its document and recording an undo step.

#include <gtest/gtest.h>

#include "app/document_trees.h"
#include "app/tree_item_kinds.h"
#include "app/window_globals.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "tests/app/main_window_fixture.h"

namespace {
// Drives the edits as a user does: select an item by the record it stands for, send the menu
// command, let the events settle. The tests then compare the document's list with the children
// shown in the tree, since an edit has to change both.
class TreeEditing : public MainWindowTest {
 protected:
  void SetUp() override {
    open();
    settle();
    frame->notebook->SetSelection(userDocument);
    settle(20);
  }
  TavuUtilisateur& user() { return *currentSolution->user; }
  // The event goes straight to the frame, so a disabled menu item does not stop the command.
  // Settling afterwards lets queued tree and selection events finish before the test looks.
  void command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame->ProcessWindowEvent(event);
    settle(20);
  }
  // Depth-first search that tries the starting item before its children. A null record matches on
  // kind alone; otherwise kind and address must both match, as a record and its first member can
  // share an address. Gives an invalid item when nothing matches.
  wxTreeItemId find(tavuTree& tree, const wxTreeItemId& from, int kind, const void* record) {
    if (tree.getItemKind(from) == kind && (!record || tree.getItemRecord(from) == record)) return from;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(from, cookie); child.IsOk(); child = tree.GetNextChild(from, cookie))
      if (wxTreeItemId found = find(tree, child, kind, record); found.IsOk()) return found;
    return {};
  }
  // Searches the user tree only. A failed assertion leaves this helper but not the calling test,
  // which goes on with the old selection.
  void select(int kind, const void* record) {
    tavuTree& tree = *userTreeCtrl;
    const wxTreeItemId item = find(tree, tree.GetRootItem(), kind, record);
    ASSERT_TRUE(item.IsOk()) << kind;
    tree.SelectItem(item);
    settle(20);
    ASSERT_EQ(frame->selectedRecord, tree.getItemRecord(item));
  }
  int shownChildren(int folderKind, const void* list) {
    tavuTree& tree = *userTreeCtrl;
    // False counts direct children only, so the items below a record do not disturb the comparison
    // with the list's count.
    return static_cast<int>(tree.GetChildrenCount(find(tree, tree.GetRootItem(), folderKind, list), false));
  }
};

TEST_F(TreeEditing, AddAChildAndASibling) {
  SliderList& sliders = user().curves;
  const int before = sliders.count();
  select(kindSliderFolder, &sliders);
  // Cleared after the selection so that the flag seen below can come only from the command. Other
  // tests here do the same.
  user().modified = 0;
  command(ID_ADD_CHILD);
  ASSERT_EQ(sliders.count(), before + 1);
  EXPECT_EQ(shownChildren(kindSliderFolder, &sliders), before + 1);
  EXPECT_TRUE(user().modified);
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_UNDO));
  // The folder is still selected, so this adds a second child and the list has at least two
  // sliders. The sibling then makes before + 3.
  command(ID_ADD_CHILD);
  // Kept as addresses: an insertion must not move existing records. The sibling goes in at index
  // 1, so the second slider moves from 1 to 2 while the first stays at 0.
  SliderRecord* first = sliders.at(0);
  SliderRecord* second = sliders.at(1);
  select(kindSlider, first);
  command(ID_ADD_SIBLING);
  ASSERT_EQ(sliders.count(), before + 3);
  EXPECT_EQ(sliders.at(0), first);
  EXPECT_NE(sliders.at(1), second) << "right after the selected one";
  EXPECT_EQ(sliders.at(2), second);
  EXPECT_EQ(shownChildren(kindSliderFolder, &sliders), before + 3);
}

TEST_F(TreeEditing, APastedCopyIsNewEachTime) {
  SliderList& sliders = user().curves;
  select(kindSliderFolder, &sliders);
  command(ID_ADD_CHILD);
  const int before = sliders.count();
  // The slider just added is the last one, so pasted siblings land behind it. With before = 1 the
  // three pastes take indices 1 to 3 and the paste into the folder takes 4.
  SliderRecord* original = sliders.at(before - 1);
  original->name = "original";
  select(kindSlider, original);
  command(wxID_COPY);
  EXPECT_EQ(frame->clipboardKind, kindSlider);
  // Renamed after the copy, so pasting the old name shows that the clipboard holds its own record
  // and not a pointer to this one.
  original->name = "changed after the copy";
  for (int i = 0; i < 3; ++i) command(ID_PASTE_ITEM);
  ASSERT_EQ(sliders.count(), before + 3);
  for (int i = before; i < before + 3; ++i) {
    EXPECT_EQ(sliders.at(i)->name, "original") << i;
    EXPECT_NE(sliders.at(i), static_cast<SliderRecord*>(frame->clipboardRecord)) << "the clipboard keeps its own";
  }
  // Into the folder: at its end.
  select(kindSliderFolder, &sliders);
  command(ID_PASTE_ITEM);
  EXPECT_EQ(sliders.count(), before + 4);
  EXPECT_EQ(sliders.at(before + 3)->name, "original");
  EXPECT_EQ(shownChildren(kindSliderFolder, &sliders), before + 4);
}

TEST_F(TreeEditing, ACutRemovesTheRecordAndKeepsACopy) {
  SliderList& sliders = user().curves;
  select(kindSliderFolder, &sliders);
  command(ID_ADD_CHILD);
  command(ID_ADD_CHILD);
  const int before = sliders.count();
  // The first of the two sliders just added, so that another one follows it in the list. The cut
  // frees it, and from then on this pointer may be compared but not dereferenced.
  SliderRecord* cut = sliders.at(before - 2);
  cut->name = "cut me";
  select(kindSlider, cut);
  command(wxID_CUT);
  EXPECT_EQ(sliders.count(), before - 1);
  EXPECT_EQ(shownChildren(kindSliderFolder, &sliders), before - 1);
  // The clipboard record is an untyped pointer and the kind tells its type, so the kind must be
  // confirmed before the cast below.
  ASSERT_EQ(frame->clipboardKind, kindSlider);
  EXPECT_EQ(static_cast<SliderRecord*>(frame->clipboardRecord)->name, "cut me");
  // Nothing shown still names the freed record.
  EXPECT_NE(frame->selectedRecord, static_cast<void*>(cut));
  for (int i = 0; i < sliders.count(); ++i) EXPECT_NE(sliders.at(i)->name, "cut me");
}

TEST_F(TreeEditing, AFullListTakesNothingButTheEditIsRecorded) {
  SliderList& sliders = user().curves;
  while (sliders.count() < SliderList::kCapacity) sliders.insert(nullptr, -1);
  // The sliders were inserted directly into the list, past the tree, which has to be rebuilt
  // before their items can be found.
  userTreeCtrl->buildUserTree();
  select(kindSlider, sliders.at(sliders.count() - 1));
  user().modified = 0;
  command(ID_ADD_SIBLING);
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
  command(ID_ADD_CHILD);
  ASSERT_EQ(first->programme.count(), 1);
  first->programme.at(0)->name = "piano";
  select(kindProgramme, first->programme.at(0));
  command(wxID_COPY);
  select(kindNamedProgrammeSet, second);
  // A programme is one level below a set, so pasting it onto a set adds it to that set's
  // programmes.
  command(ID_PASTE_ITEM);
  ASSERT_EQ(second->programme.count(), 1);
  EXPECT_EQ(second->programme.at(0)->name, "piano");
  // A set pasted onto a set goes beside it, not inside.
  const int sets = presets.count();
  select(kindNamedProgrammeSet, first);
  command(wxID_COPY);
  select(kindNamedProgrammeSet, second);
  command(ID_PASTE_ITEM);
  EXPECT_EQ(presets.count(), sets + 1);
  // The target was the last set, so the copy right after it takes the index equal to the old
  // count.
  EXPECT_EQ(presets.at(sets)->name, "first");
  EXPECT_EQ(second->programme.count(), 1);
}
TEST_F(TreeEditing, APasteOverARecordOfItsKindReplacesItsContents) {
  // Both selectors are single members of the user document and not entries of a list, so a paste
  // has no list to add to and copies the contents into the existing record.
  Selecteur& source = user().allnoteoff;
  Selecteur& target = user().taptempo;
  source.name = "copied";
  source.listechord.insert(nullptr, -1);
  select(kindSelector, &source);
  command(wxID_COPY);
  select(kindSelector, &target);
  // Read before the paste, which shows the target again as a new last child; its old item cannot
  // be relied on afterwards.
  const wxTreeItemId parent = userTreeCtrl->GetItemParent(userTreeCtrl->GetSelection());
  command(ID_PASTE_ITEM);
  EXPECT_EQ(target.name, "copied");
  EXPECT_EQ(target.listechord.count(), source.listechord.count());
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
  // The fixture's select() looks in the user tree, so the hardware tree needs its own. Both
  // folders have the same kind, and the address of the list tells them apart.
  auto selectFolder = [&](ProcessorList& list) {
    const wxTreeItemId folder = find(tree, tree.GetRootItem(), kindProcessorFolder, &list);
    tree.SelectItem(folder);
    settle(20);
    return folder;
  };
  selectFolder(hardware.outputProcessors);
  command(ID_ADD_CHILD);
  command(ID_ADD_CHILD);
  command(wxID_COPY);
  EXPECT_EQ(frame->clipboardKind, kindProcessorFolder);
  const wxString text = tree.GetItemText(selectFolder(hardware.inputProcessors));
  // Adding the two processors has already marked the document, so the flag is cleared for the
  // paste alone.
  hardware.modified = 0;
  command(ID_PASTE_ITEM);
  EXPECT_EQ(hardware.inputProcessors.count(), hardware.outputProcessors.count());
  EXPECT_NE(hardware.inputProcessors.at(0), hardware.outputProcessors.at(0)) << "copies";
  // Searched for again because the paste may have replaced the folder's item; the list it stands
  // for keeps its address.
  const wxTreeItemId again = find(tree, tree.GetRootItem(), kindProcessorFolder, &hardware.inputProcessors);
  ASSERT_TRUE(again.IsOk());
  EXPECT_EQ(tree.GetItemText(again), text);
  EXPECT_EQ(static_cast<int>(tree.GetChildrenCount(again, false)), hardware.outputProcessors.count());
  EXPECT_TRUE(hardware.modified);
}
}  // namespace

// The programme chooser: the programme lists the system knows, and a pick
// made by selecting, double-clicking or pressing Enter on a programme.

#include "app/trees/programme_chooser.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "app/shell/window_globals.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/engine_locks.h"
#include "engine/solution.h"
#include "tests/app/main_window_fixture.h"

namespace {
class ProgrammeChooser : public MainWindowTest {
 protected:
  void SetUp() override {
    open();
    settle();
    // A set of two programmes on output port 0, whose device is the
    // "Expander", and on port 2, which has no device.
    TavuMateriel& hardware = *currentSolution->hardware;
    hardware.midiOutDevice[0] = 0;
    hardware.midiOutDevice[2] = -1;
    hardware.midiOutDevice[3] = 7;  // not a device of this machine
    for (int port : {0, 2, 3}) {
      ProgrammeSet* set = hardware.portPresets[port].insert(nullptr, -1);
      set->name = "Set " + std::to_string(port);
      for (int n = 0; n < 2; ++n) set->programme.insert(nullptr, -1);
    }
    chooser().rebuildProgrammeTree();
  }
  tavuDialogProg& chooser() { return *programmeDialog; }
  tavuTreeProg& tree() { return *chooser().programmeTree; }
  std::vector<wxString> folders() {
    std::vector<wxString> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree().GetFirstChild(tree().GetRootItem(), cookie); item.IsOk();
         item = tree().GetNextChild(tree().GetRootItem(), cookie))
      texts.push_back(tree().GetItemText(item));
    return texts;
  }
  // The first item of the kind under `from`, depth first.
  wxTreeItemId firstOfKind(const wxTreeItemId& from, int kind) {
    if (tree().getItemKind(from) == kind) return from;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree().GetFirstChild(from, cookie); child.IsOk();
         child = tree().GetNextChild(from, cookie))
      if (wxTreeItemId found = firstOfKind(child, kind); found.IsOk()) return found;
    return {};
  }
  void activate(const wxTreeItemId& item) {
    wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, &tree(), item);
    tree().GetEventHandler()->ProcessEvent(event);
  }
  // Runs the chooser modally with `act` done inside its loop.
  int run(std::function<void()> act) {
    dialogs.give({wxID_NONE});  // shown for real
    chooser().CallAfter(std::move(act));
    return chooser().showProgrammeChooser();
  }
};

TEST_F(ProgrammeChooser, ShowsEveryProgrammeListWithItsName) {
  const std::vector<wxString> shown = folders();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "General Midi"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Expander"), shown.end()) << "port 0 by its device";
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Port  3"), shown.end()) << "port 2 has no device";
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Port  4"), shown.end()) << "port 3's is not here";
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Port  2"), shown.end()) << "an empty list is left out";
}

TEST_F(ProgrammeChooser, OnlyAProgrammeCanBeChosen) {
  // The first showing builds the tree anew: its items are found inside.
  bool okAfterSet = true;
  ProgrammeRecord* chosen = nullptr;
  const int result = run([&] {
    const wxTreeItemId set = firstOfKind(tree().GetRootItem(), kindNamedProgrammeSet);
    const wxTreeItemId programme = firstOfKind(set, kindProgramme);
    tree().SelectItem(set);
    okAfterSet = chooser().chooserOkButton->IsEnabled();
    activate(set);  // a set: the dialog stays
    tree().SelectItem(programme);
    chosen = tree().itemRecord<ProgrammeRecord>(programme);
    activate(programme);
  });
  EXPECT_FALSE(okAfterSet);
  EXPECT_EQ(result, wxID_OK);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chooser().getSelectedProgramme(), chosen);
}

TEST_F(ProgrammeChooser, ADoubleClickOrEnterOnAProgrammeChoosesIt) {
  wxUIActionSimulator simulator;
  for (bool doubleClick : {true, false}) {
    SCOPED_TRACE(doubleClick);
    const int result = run([&] {
      const wxTreeItemId programme = firstOfKind(tree().GetRootItem(), kindProgramme);
      tree().EnsureVisible(programme);
      tree().SelectItem(programme);
      tree().SetFocus();
      settle(50);
      if (doubleClick) {
        wxRect place;
        tree().GetBoundingRect(programme, place, true);
        simulator.MouseMove(tree().ClientToScreen(place.GetPosition() + wxPoint(3, place.height / 2)));
        settle(20);
        simulator.MouseDblClick();
      } else {
        simulator.Char(WXK_RETURN);
      }
      settle(100);
      // Whatever happened, the loop must end.
      if (chooser().IsModal()) chooser().EndModal(wxID_ABORT);
    });
    EXPECT_EQ(result, wxID_OK);
  }
}

TEST_F(ProgrammeChooser, CancelOrNoHardwareChoosesNothing) {
  EXPECT_EQ(run([&] {
              wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
              chooser().ProcessWindowEvent(cancel);
            }),
            wxID_CANCEL);
  std::unique_ptr<TavuMateriel> hardware;
  lockEngine();  // the engine's threads read it
  hardware = std::move(currentSolution->hardware);
  unlockEngine(false, false);
  chooser().rebuildProgrammeTree();
  EXPECT_EQ(tree().GetChildrenCount(tree().GetRootItem()), 0u);
  EXPECT_FALSE(chooser().chooserOkButton->IsEnabled());
  lockEngine();
  currentSolution->hardware = std::move(hardware);
  unlockEngine(false, false);
  chooser().rebuildProgrammeTree();
}
}  // namespace

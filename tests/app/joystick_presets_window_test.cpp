// The joystick and presets pages in the real main window: an axis shows
// whether the plugged joystick has it and its save asks for the hardware
// restart once the lock is free, the velocity axis does not ask, a
// joystick plug-in takes over the joystick items; a preset list exported
// and imported again shows in the tree under the page, which still works.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/trees/tree_item_kinds.h"
#include "engine/records/materiel.h"
#include "engine/score/item_inheritance.h"
#include "tests/app/scripted_chooser.h"
#include "tests/app/settings_panel_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/windows/test_joysticks.h"
#include "ui/file_chooser.h"

namespace {
// Both fakes go in before the base set-up runs and come out in TearDown. Tests pick a page by tree
// item kind and record address, change its controls, and judge the save through
// okAsksForRestart().
class JoystickPresetsWindow : public SettingsPanel {
 protected:
  void SetUp() override {
    // A single entry of 3 gives a first joystick with three axes and no second joystick. The
    // presence checks rest on both facts.
    installJoystickDevices(std::make_unique<TestJoysticks>(std::vector<int>{3}));
    auto owned = std::make_unique<ScriptedChooser>();
    // The pointer is taken before the move because ownership passes to the installer. It serves to
    // script answers and read what was asked, and must not be used once TearDown has uninstalled
    // the chooser.
    chooser = owned.get();
    installFileChooser(std::move(owned));
    SettingsPanel::SetUp();
  }
  void TearDown() override {
    installFileChooser(nullptr);
    installJoystickDevices(nullptr);
  }
  // The OK button, answering the restart question with No; whether it
  // was asked, with the engine lock free.
  bool okAsksForRestart() {
    // Earlier questions are dropped so that asked()[0] below can only come from this press.
    dialogs.clear();
    dialogs.give({wxID_NO});
    bool lockFree = false;
    // The lock is sampled while the question is being asked; looking after the press would not
    // show whether it was held during the question.
    dialogs.onAsk = [&] { lockFree = engineLockFree(); };
    press(frame->okButton);
    // The handler refers to a local variable, so it must be gone before this function returns.
    dialogs.onAsk = nullptr;
    // Without a question the handler never ran and lockFree says nothing, so the lock is checked
    // only on the other path.
    if (dialogs.asked().empty()) return false;
    EXPECT_TRUE(lockFree);
    EXPECT_EQ(dialogs.asked()[0].message, wxGetTranslation("Reinitialisation du materiel immediate ?").utf8_string());
    return true;
  }
  // The names of the sets the tree shows under a preset folder.
  static std::vector<std::string> setsShown(tavuTree& tree, const wxTreeItemId& folder) {
    std::vector<std::string> names;
    wxTreeItemIdValue cookie;
    // Only direct children are walked, in tree order, with the cookie carrying the position. A
    // folder without children gives an invalid first item and so an empty list.
    for (wxTreeItemId child = tree.GetFirstChild(folder, cookie); child.IsOk();
         child = tree.GetNextChild(folder, cookie))
      names.push_back(tree.GetItemText(child).utf8_string());
    return names;
  }
  static void addSet(PresetList& list, const std::string& name) {
    // The current count as position appends the set, so sets keep the order of the calls, which
    // the import test compares.
    ProgrammeSet* set = list.insert(nullptr, list.count());
    ASSERT_NE(set, nullptr);
    set->name = name;
    ProgrammeRecord* record = set->programme.insert(nullptr, 0);
    ASSERT_NE(record, nullptr);
    record->name = name + " 1";
    record->prog = 12;
    // As the compiler marks every set of a preset list.
    markListEntries(set, 1);
  }

  ScriptedChooser* chooser = nullptr;
  TempFolder folder;
};
}  // namespace

TEST_F(JoystickPresetsWindow, AnAxisShowsItsPresenceAndSavesWithTheRestartQuestion) {
  // joyType holds six entries per joystick: 0 to 5 belong to the first and 6 starts the second.
  // Entry 5 is therefore a sixth axis, beyond the three this joystick has.
  select(kindJoystickAxis, &hardware().joyType[5], hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageJoystickAxis);
  EXPECT_FALSE(control<wxCheckBox>("cxjoystickOn")->GetValue()) << "three axes: no rudder";
  EXPECT_FALSE(control<wxCheckBox>("cxjoystickOn")->IsEnabled());

  select(kindJoystickAxis, &hardware().joyType[1], hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageJoystickAxis);
  EXPECT_TRUE(control<wxCheckBox>("cxjoystickOn")->GetValue());
  // The page counts channels from 1 and the record from 0: a stored 0 shows as 1, and the 16 typed
  // below is stored as 15.
  EXPECT_EQ(control<wxSpinCtrl>("cbjoystickChan")->GetValue(), 1);
  type(control<wxSpinCtrl>("cbjoystickChan"), 16);
  // The position in the list is not the stored code: entry 4 ends up as type 7 in the record.
  choose(control<wxComboBox>("cbjoystickTypeMidi"), 4);
  EXPECT_TRUE(okEnabled());
  // This call presses OK, so the record checks have to come after it.
  EXPECT_TRUE(okAsksForRestart());
  EXPECT_EQ(hardware().joyChan[1], 15);
  EXPECT_EQ(hardware().joyType[1], 7);
  EXPECT_TRUE(control<wxCheckBox>("cxjoystickOn")->GetValue()) << "refilled after the save";

  // The second joystick is not plugged in.
  select(kindJoystickAxis, &hardware().joyType[6], hardwareDocument);
  EXPECT_FALSE(control<wxCheckBox>("cxjoystickOn")->GetValue());
}

TEST_F(JoystickPresetsWindow, TheVelocityAxisSavesWithoutTheRestartQuestion) {
  frame->notebook->SetSelection(hardwareDocument);
  settle(20);
  tavuTree& tree = *hardwareTreeCtrl;
  const wxTreeItemId first = findTreeItem(tree, kindJoystick, nullptr);
  ASSERT_TRUE(first.IsOk());
  // The item after the first joystick stands for the second one, which is why the save is expected
  // in joyVeloAxis[1].
  tree.SelectItem(tree.GetNextSibling(first));
  settle(20);
  ASSERT_EQ(panel().shownPage(), pageJoystickVelocity);
  choose(control<wxComboBox>("cbjoyVelo"), 2);
  EXPECT_FALSE(okAsksForRestart());
  EXPECT_EQ(hardware().joyVeloAxis[1], 2);
  // The first joystick keeps its 5, which shows that the save wrote to the selected joystick
  // alone.
  EXPECT_EQ(hardware().joyVeloAxis[0], 5);
  EXPECT_FALSE(okEnabled());
}

TEST_F(JoystickPresetsWindow, APluginTakesOverTheJoystickItems) {
  const std::string plugin = folder.file("joystick.so");
  // The file holds plain text, not a library; the restart question that follows the save is
  // answered with No.
  std::ofstream(plugin) << "plugin";
  select(kindJoystickHeading, nullptr, hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pageJoystickDll);
  EXPECT_FALSE(control<wxFilePickerCtrl>("txtDll")->IsEnabled());
  // The file picker stays disabled until this box is ticked, so the order of tick and pick
  // matters.
  tick(control<wxCheckBox>("cxDll"), true);
  EXPECT_TRUE(control<wxFilePickerCtrl>("txtDll")->IsEnabled());
  pick(control<wxFilePickerCtrl>("txtDll"), plugin);
  EXPECT_TRUE(okAsksForRestart());
  EXPECT_EQ(hardware().joystickDll, plugin);

  select(kindJoystickAxis, &hardware().joyType[0], hardwareDocument);
  // The same kind of item opens the axis page in the first test; with a plug-in stored it opens
  // none, and the help area says why.
  EXPECT_EQ(panel().shownPage(), pageNone);
  EXPECT_EQ(helpTextCtrl->GetValue(), wxGetTranslation("Parametrage joystick gere par dll externe"));
}

TEST_F(JoystickPresetsWindow, AnImportedListShowsInTheTreeUnderTheStillWorkingPage) {
  addSet(hardware().portPresets[0], "Orgues");
  addSet(hardware().portPresets[0], "Cuivres");
  // The sets were added straight to the list, so the tree has to be rebuilt before it can show
  // them.
  hardwareTreeCtrl->buildHardwareTree();
  settle(20);
  select(kindPresetFolder, &hardware().portPresets[0], hardwareDocument);
  ASSERT_EQ(panel().shownPage(), pagePresets);
  const std::string file = folder.file("sets.xml");
  chooser->answers = {wxString::FromUTF8(file)};
  press(control<wxButton>("exportPresets"));
  ASSERT_EQ(chooser->asked.size(), 1u);
  EXPECT_FALSE(okEnabled());

  // A set already in the user's list tells replacing from appending: after the import "Ancien"
  // must be gone.
  changeUser([](TavuUtilisateur& user) { addSet(user.progs, "Ancien"); });
  select(kindPresetFolder, &user().progs, userDocument);
  ASSERT_EQ(panel().shownPage(), pagePresets);
  // Adding the old set may have marked the document as modified; clearing the mark makes the 1
  // checked below the work of the import.
  user().modified = 0;
  chooser->answers = {wxString::FromUTF8(file)};
  press(control<wxButton>("importPresets"));
  settle(20);

  tavuTree& tree = *userTreeCtrl;
  // The item is looked up again by its record because the import rebuilds the tree, and an id
  // taken earlier could not be relied on.
  const wxTreeItemId folderItem = tree.findItem(kindPresetFolder, &user().progs);
  ASSERT_TRUE(folderItem.IsOk());
  EXPECT_EQ(setsShown(tree, folderItem), (std::vector<std::string>{"Orgues", "Cuivres"}));
  EXPECT_EQ(tree.GetSelection(), folderItem);
  EXPECT_EQ(panel().shownPage(), pagePresets);
  EXPECT_EQ(user().modified, 1);
  // The sets came from the hardware document, but neither exporting them nor importing them
  // elsewhere marks it as modified.
  EXPECT_EQ(hardware().modified, 0);
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_UNDO));
  EXPECT_TRUE(documentCommandsEnabled());
  // The import has already changed the list itself, so nothing on the page is left for OK to save.
  EXPECT_FALSE(okEnabled());

  // The page shown after the rebuild still acts on the list.
  const std::string again = folder.file("again.xml");
  // A new file name is used, since the first file exists already and would prove nothing about
  // this second export.
  chooser->answers = {wxString::FromUTF8(again)};
  press(control<wxButton>("exportPresets"));
  EXPECT_TRUE(std::ifstream(again).good());
}

// The joystick pages without a display: what a new record shows, each
// axis setting stored on its own axis, the message kinds, channels and
// velocity axes the controls cannot show, the presence of an axis on the
// joysticks a test plugs in, and the joystick plug-in's file.

#include "panel/joystick_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/plugin_trust.h"
#include "engine/records/document_kind.h"
#include "tests/panel/opened_page.h"
#include "tests/support/solution_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/windows/test_joysticks.h"

namespace {
// Opens the joystick pages on the fixture's hardware record, edits the values they show, saves
// them and reads the record back. Each test goes through `open`, which fills the values, then
// `set` or `choose`, which change one and mark it, then `save`, which writes to the record the
// page was opened on. Channels are stored one below the number shown. The installed joysticks live
// outside the fixture, so the constructor installs an empty set and the destructor removes
// whatever a test left there.
class JoystickPages : public SolutionTest {
 protected:
  JoystickPages() {
    choices = makePanelChoices();
    installJoystickDevices(std::make_unique<TestJoysticks>(std::vector<int>{}));
  }
  ~JoystickPages() override { installJoystickDevices(nullptr); }

  using Opened = OpenedPage;
  // `entry` picks the axis or velocity index the page edits. The context points at the fixture's
  // own record and choices, so an opened page must not outlive the test, and a page opened earlier
  // still saves into the live record.
  Opened open(PanelPageType type, int entry = 0) {
    return openPage(type, {&hardware(), entry, hardwareDocument, &choices});
  }
  static SaveEffects save(const Opened& opened, const PageValues& values) { return savePage(opened, values); }
  // The mark matters as much as the number: a save leaves a stored value the control cannot show
  // alone unless its name was marked as changed.
  static void set(PageValues& values, const std::string& name, int number) {
    values[name].number = number;
    values.markChanged(name);
  }
  // Like `set`, for controls whose value is a text entry. Choosing the entry already shown still
  // counts as a change because of the mark.
  static void choose(PageValues& values, const std::string& name, const std::string& entry) {
    values[name].text = entry;
    values.markChanged(name);
  }
  // The reference points into `opened`. When a test passes a temporary page, it has to read the
  // field it wants within the same expression.
  static const ControlSpec& spec(const Opened& opened, const std::string& name) {
    const auto found = std::find_if(opened.page.controls.begin(), opened.page.controls.end(),
                                    [&](const ControlSpec& spec) { return spec.name == name; });
    EXPECT_NE(found, opened.page.controls.end()) << name;
    return *found;
  }

  PanelChoices choices;
  TempFolder folder;
};
}  // namespace

TEST_F(JoystickPages, ANewHardwareRecordOpensWithItsDefaults) {
  // The axes run in groups of six per joystick, so these are the first and last axis of the first
  // joystick and of the second.
  for (int k : {0, 5, 6, 11}) {
    const PageValues shown = open(pageJoystickAxis, k).values;
    EXPECT_EQ(shown.at("cbjoystickTypeMidi").text, "") << k;
    // Channel 1 here is a stored 0.
    EXPECT_EQ(shown.at("cbjoystickChan").number, 1) << k;
    EXPECT_EQ(shown.at("cbjoystickData1").number, 0) << k;
    EXPECT_EQ(shown.at("cbjoystickMinData2").number, 0) << k;
    EXPECT_EQ(shown.at("cbjoystickMaxData2").number, 127) << k;
    EXPECT_EQ(shown.at("cbjoystickNeutreData2").number, -1) << k;
    EXPECT_EQ(shown.at("cbjoystickStabiliteData2").number, 0) << k;
    EXPECT_FALSE(shown.ticked("cxjoystickBouton0")) << k;
  }
  for (int j : {0, 1}) EXPECT_EQ(open(pageJoystickVelocity, j).values.at("cbjoyVelo").text, "Axe Rudder") << j;
  const PageValues dll = open(pageJoystickDll).values;
  EXPECT_FALSE(dll.ticked("cxDll"));
  EXPECT_EQ(dll.at("txtDll").text, "");
  EXPECT_FALSE(dll.at("txtDll").enabled);
}

// Each setting lands on the page's own axis and nowhere else, as entered:
// an axis turned upside down keeps its minimum above its maximum.
TEST_F(JoystickPages, AnAxisSavesItsOwnSettingsAsEntered) {
  // Axis 8 lies inside the second joystick's group, with neighbours on both sides that a wrong
  // index would hit.
  const Opened axis = open(pageJoystickAxis, 8);
  PageValues values = axis.values;
  set(values, "cxjoystickBouton0", 1);
  set(values, "cbjoystickChan", 16);
  set(values, "cbjoystickData1", 7);
  set(values, "cbjoystickMinData2", 100);
  set(values, "cbjoystickMaxData2", 20);
  set(values, "cbjoystickNeutreData2", 300);
  set(values, "cbjoystickStabiliteData2", 12);
  EXPECT_TRUE(save(axis, values).hardwareChanged);
  const TavuMateriel& hw = hardware();
  EXPECT_EQ(hw.joyButton0[8], 1);
  // The channel is stored zero-based, so 16 on the page becomes 15.
  EXPECT_EQ(hw.joyChan[8], 15);
  EXPECT_EQ(hw.joyData1[8], 7);
  EXPECT_EQ(hw.joyMinData2[8], 100);
  EXPECT_EQ(hw.joyMaxData2[8], 20);
  // 300 is kept although it lies above 127: saving does not clamp the neutral value.
  EXPECT_EQ(hw.joyNeutreData2[8], 300);
  EXPECT_EQ(hw.joyStabiliteData2[8], 12);
  // A default-made record serves as the reference for the axes that must not have moved.
  const TavuMateriel fresh;
  for (int k = 0; k < kJoystickAxes; ++k) {
    if (k == 8) continue;
    EXPECT_EQ(hw.joyChan[k], fresh.joyChan[k]) << k;
    EXPECT_EQ(hw.joyMaxData2[k], fresh.joyMaxData2[k]) << k;
    EXPECT_EQ(hw.joyButton0[k], fresh.joyButton0[k]) << k;
  }
  // Reopening shows that the stored values convert back to what was entered, 15 to channel 16 for
  // instance.
  const PageValues shown = open(pageJoystickAxis, 8).values;
  EXPECT_EQ(shown.at("cbjoystickChan").number, 16);
  EXPECT_EQ(shown.at("cbjoystickMinData2").number, 100);
  EXPECT_EQ(shown.at("cbjoystickMaxData2").number, 20);
  EXPECT_TRUE(shown.ticked("cxjoystickBouton0"));
}

TEST_F(JoystickPages, MessageKindsShowAndSaveByTheirEntries) {
  struct Case {
    const char* entry;
    int stored;
  };
  // The entries are compared exactly, so the trailing space in "NOTE_ON " is part of the text. The
  // stored numbers are not positions in this list: the empty entry is -1 and the others leave
  // gaps.
  for (const Case c :
       {Case{"", -1}, Case{"NOTE_ON ", 2}, Case{"CTRL_CHG", 4}, Case{"CHAN_AFT", 6}, Case{"PITCH_BD", 7}}) {
    // 99 is none of the expected results, so a save that wrote nothing would fail in each case,
    // the empty entry included.
    hardware().joyType[3] = 99;
    const Opened axis = open(pageJoystickAxis, 3);
    PageValues values = axis.values;
    choose(values, "cbjoystickTypeMidi", c.entry);
    save(axis, values);
    EXPECT_EQ(hardware().joyType[3], c.stored) << c.entry;
    EXPECT_EQ(open(pageJoystickAxis, 3).values.at("cbjoystickTypeMidi").text, c.entry) << c.entry;
  }
}

// What the controls cannot show (a channel past 16, a velocity axis or a
// message kind beyond the lists) shows the nearest or default entry and
// stays stored until the user sets that control.
TEST_F(JoystickPages, StoredValuesTheControlsCannotShowAreKeptUnlessChanged) {
  TavuMateriel& hw = hardware();
  hw.joyChan[2] = 20;
  hw.joyType[2] = 3;
  hw.joyVeloAxis[1] = 9;
  const Opened axis = open(pageJoystickAxis, 2);
  // A stored 20 would be channel 21, so the control stops at its top, 16. Saving that back blindly
  // would turn 20 into 15.
  EXPECT_EQ(axis.values.at("cbjoystickChan").number, 16);
  EXPECT_EQ(axis.values.at("cbjoystickTypeMidi").text, "");
  // Just the data control is marked in this copy, so the save must write the 5 and leave channel
  // 20 and kind 3 alone.
  PageValues untouched = axis.values;
  set(untouched, "cbjoystickData1", 5);
  save(axis, untouched);
  EXPECT_EQ(hw.joyChan[2], 20);
  EXPECT_EQ(hw.joyType[2], 3);
  EXPECT_EQ(hw.joyData1[2], 5);
  PageValues changed = axis.values;
  set(changed, "cbjoystickChan", 3);
  // The text is the one already shown; the mark alone makes the save replace the stored 3 with -1.
  choose(changed, "cbjoystickTypeMidi", "");
  save(axis, changed);
  EXPECT_EQ(hw.joyChan[2], 2);
  EXPECT_EQ(hw.joyType[2], -1);

  const Opened velocity = open(pageJoystickVelocity, 1);
  EXPECT_EQ(velocity.values.at("cbjoyVelo").text, "Axe Rudder");
  // With nothing marked, the save reports no hardware change, although the entry shown differs
  // from the stored 9.
  EXPECT_FALSE(save(velocity, velocity.values).hardwareChanged);
  EXPECT_EQ(hw.joyVeloAxis[1], 9);
  PageValues chosen = velocity.values;
  choose(chosen, "cbjoyVelo", "Axe Y");
  save(velocity, chosen);
  EXPECT_EQ(hw.joyVeloAxis[1], 1);
  // The other velocity entry still holds its default 5, which shows as "Axe Rudder".
  EXPECT_EQ(hw.joyVeloAxis[0], 5);
}

// The hardware's default axis channel (-1) shows as channel 0, stays
// while the spin is left alone and comes back when the user sets 0.
TEST_F(JoystickPages, ChannelZeroIsTheHardwaresDefaultAxisChannel) {
  TavuMateriel& hw = hardware();
  hw.joyChan[4] = -1;
  const Opened axis = open(pageJoystickAxis, 4);
  // The spin has to reach down to 0, or the user could not get back to the default channel.
  EXPECT_EQ(spec(axis, "cbjoystickChan").min, 0);
  EXPECT_EQ(axis.values.at("cbjoystickChan").number, 0);
  save(axis, axis.values);
  EXPECT_EQ(hw.joyChan[4], -1);
  PageValues changed = axis.values;
  set(changed, "cbjoystickChan", 5);
  save(axis, changed);
  EXPECT_EQ(hw.joyChan[4], 4);
  // The page is opened again so that its values start from the stored 4 rather than from the
  // earlier -1. Setting 0 then stores 0 - 1 = -1.
  const Opened again = open(pageJoystickAxis, 4);
  PageValues back = again.values;
  set(back, "cbjoystickChan", 0);
  save(again, back);
  EXPECT_EQ(hw.joyChan[4], -1);
}

// An axis is there when the joystick opens and its index is below the
// joystick's axis count; the mark is never the user's to change.
TEST_F(JoystickPages, AnAxisIsMarkedPresentWhenItsJoystickHasIt) {
  struct Case {
    std::vector<int> axes;  // per joystick; negative: cannot be opened
    // Counts across the joysticks: the joystick is k / 6 and its own axis k % 6.
    int k;
    bool present;
  };
  // With {5, 2}, axis 7 is axis 1 of the second joystick and 1 < 2, so it is present; axis 8 is
  // axis 2 there and is not. With {-1, 6}, axis 11 is axis 5 of the second joystick and present,
  // though the first one does not open: a joystick that fails keeps its six places.
  const std::vector<Case> cases = {
      {{}, 0, false},      {{}, 7, false},      {{5}, 0, true},      {{5}, 4, true},
      {{5}, 5, false},     {{5, 2}, 6, true},   {{5, 2}, 7, true},   {{5, 2}, 8, false},
      {{-1, 6}, 0, false}, {{-1, 6}, 11, true}, {{6, -1}, 6, false}, {{2}, 2, false},
  };
  for (const Case& c : cases) {
    // The joysticks must be in place before the page opens, since the mark is read from the values
    // filled at that point.
    installJoystickDevices(std::make_unique<TestJoysticks>(c.axes));
    const Opened axis = open(pageJoystickAxis, c.k);
    EXPECT_EQ(axis.values.ticked("cxjoystickOn"), c.present) << "axis " << c.k << " of " << c.axes.size();
    EXPECT_FALSE(axis.values.at("cxjoystickOn").enabled);
  }
}

TEST_F(JoystickPages, TheXAxesSayTheirChannelAlsoGivesTheButtons) {
  // A page without controls gives an empty help text, which then fails the search for "boutons"
  // below instead of looking up a control that is not there.
  const std::string buttons = open(pageJoystickAxis, 0).page.controls.empty()
                                  ? std::string()
                                  : spec(open(pageJoystickAxis, 0), "cbjoystickChan").help;
  EXPECT_NE(buttons.find("boutons"), std::string::npos);
  EXPECT_EQ(spec(open(pageJoystickAxis, 6), "cbjoystickChan").help, buttons);
  // The axes right after an X axis and at the end of each group carry the plain help, without the
  // buttons.
  for (int k : {1, 5, 7, 11})
    EXPECT_EQ(spec(open(pageJoystickAxis, k), "cbjoystickChan").help, "Canal MIDI d'envoi des messages du joystick.")
        << k;
}

TEST_F(JoystickPages, ThePluginFileIsSetClearedAndKeptWhenMissing) {
  const std::string plugin = folder.file("joystick.so");
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the page opens.
  std::ofstream(plugin) << "plugin";
  const Opened dll = open(pageJoystickDll);
  EXPECT_NE(spec(dll, "txtDll").wildcard.find("*.so;*.SO"), std::string::npos);

  PageValues values = dll.values;
  set(values, "cxDll", 1);
  // `set` changes just the value; the handler has to be called by hand to get what a click does,
  // here opening the path field.
  dll.page.onCheck(dll.context, values);
  EXPECT_TRUE(values.at("txtDll").enabled);
  values["txtDll"].text = plugin;
  values.markChanged("txtDll");
  EXPECT_TRUE(save(dll, values).hardwareChanged);
  EXPECT_EQ(hardware().joystickDll, plugin);
  PageValues shown = open(pageJoystickDll).values;
  EXPECT_TRUE(shown.ticked("cxDll"));
  EXPECT_EQ(shown.at("txtDll").text, plugin);

  // Unticked, the path goes at once and OK stores none.
  set(shown, "cxDll", 0);
  dll.page.onCheck(dll.context, shown);
  EXPECT_EQ(shown.at("txtDll").text, "");
  EXPECT_FALSE(shown.at("txtDll").enabled);
  save(dll, shown);
  EXPECT_EQ(hardware().joystickDll, "");

  // A plug-in that is not on this computer shows as the document names
  // it, and stays.
  hardware().joystickDll = folder.file("gone.so");
  // The record holds two things: the path to load and the name the document gave when that file
  // was not found. An untouched save must keep both.
  hardware().joystickDllUnresolved = "gone.so";
  const Opened missing = open(pageJoystickDll);
  EXPECT_TRUE(missing.values.ticked("cxDll"));
  EXPECT_TRUE(missing.values.at("txtDll").enabled);
  EXPECT_EQ(missing.values.at("txtDll").text, folder.file("gone.so"));
  save(missing, missing.values);
  EXPECT_EQ(hardware().joystickDll, folder.file("gone.so"));
  EXPECT_EQ(hardware().joystickDllUnresolved, "gone.so");
  // With no path at all, the page falls back to the unresolved name. Saving it untouched must not
  // turn that name into a path.
  hardware().joystickDll.clear();
  const Opened elsewhere = open(pageJoystickDll);
  EXPECT_TRUE(elsewhere.values.ticked("cxDll"));
  EXPECT_EQ(elsewhere.values.at("txtDll").text, "gone.so") << "never found here";
  save(elsewhere, elsewhere.values);
  EXPECT_EQ(hardware().joystickDll, "");
  EXPECT_EQ(hardware().joystickDllUnresolved, "gone.so");
  // Choosing a file that exists replaces the path and clears the unresolved name, which would
  // otherwise still speak for the old plug-in.
  PageValues replaced = missing.values;
  replaced["txtDll"].text = plugin;
  replaced.markChanged("txtDll");
  save(missing, replaced);
  EXPECT_EQ(hardware().joystickDll, plugin);
  EXPECT_EQ(hardware().joystickDllUnresolved, "");
}

TEST_F(JoystickPages, APluginChosenInTheDialogIsAllowed) {
  // Starts from an empty list, so whatever it holds at the end was added by the two picks below.
  requireAllowedPlugins(std::vector<std::string>{});
  const std::string chosen = folder.file("chosen.so");
  const std::string typed = folder.file("typed.so");
  const Opened dll = open(pageJoystickDll);
  ASSERT_TRUE(dll.page.onPick);
  PageValues values = dll.values;
  values["txtDll"].text = typed;
  // The context is the one from opening, without the dialog flag, so the typed path must not be
  // allowed.
  dll.page.onPick(dll.context, "txtDll", values);
  PageContext fromDialog = dll.context;
  fromDialog.pickedInDialog = true;
  values["txtDll"].text = chosen;
  dll.page.onPick(fromDialog, "txtDll", values);
  // Comparing the whole list checks both picks at once: the chosen path is in it and the typed one
  // is not.
  EXPECT_EQ(allowedPlugins(), std::vector<std::string>{chosen});
  // The list is held outside the fixture, so it is taken away again before other tests run.
  requireAllowedPlugins(std::nullopt);
}

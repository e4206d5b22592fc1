// The audio pages without a display, over the offline audio devices: the
// device list, the controls each kind of device leaves usable, a stored
// device that is not installed, the effect files that are or are not here,
// the six input rows, and the values a document may hold that the
// controls cannot show.

#include "panel/audio_pages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/plugin_trust.h"
#include "engine/hardware_startup.h"
#include "engine/midi/port_numbers.h"
#include "engine/neighbours.h"
#include "engine/records/document_kind.h"
#include "panel/page_description.h"
#include "platform/sound/offline_audio.h"
#include "tests/panel/opened_page.h"
#include "tests/support/solution_fixture.h"
#include "tests/support/temp_folder.h"

namespace {
using platform::sound::DeviceRole;

// What the configuration keeps for a document that leaves the device to it.
constexpr int kConfiguredDelay = 30;

// The fixture gives the pages a known world: three offline devices, a configuration that answers
// with a fixed delay, and a set of choices. A page opened from it points straight at the record
// from hardware(), so a test reads the result of a save back from the same record.
class AudioPages : public SolutionTest {
 protected:
  AudioPages() {
    // The order of the lowLatency devices is part of the tests: Studio has place 0 and Rack place
    // 1, and those places are what bassasio stores. The device with the systemDefault role is
    // reached through the default entry instead.
    auto backend = std::make_unique<platform::sound::OfflineAudio>();
    backend->addDevice(DeviceRole::lowLatency, "Studio");
    backend->addDevice(DeviceRole::lowLatency, "Rack");
    backend->addDevice(DeviceRole::systemDefault, "Default");
    platform::sound::installAudioBackend(std::move(backend));
    // Starting from a copy of the saved services replaces just the one function; the others stay
    // as they were before the test.
    Neighbours services = saved_;
    services.shell.readAudioDriverSettings = [](int& driver, int& delay) {
      driver = -1;
      delay = kConfiguredDelay;
    };
    installNeighbours(services);
    choices = makePanelChoices();
  }
  ~AudioPages() override {
    // Audio is closed while the backend that supplied its device is still installed, since one
    // test leaves the engine running. The services, the backend and the plugin list outlive the
    // fixture object, so each is put back here for the next test.
    closeAudio();
    installNeighbours(saved_);
    platform::sound::installAudioBackend(nullptr);
    requireAllowedPlugins(std::nullopt);
  }

  using Opened = OpenedPage;
  Opened open(PanelPageType type) { return openPage(type, {&hardware(), 0, hardwareDocument, &choices}); }
  // A check box or the device choice changed, as the panel reports it.
  static void check(const Opened& opened, PageValues& values, const std::string& name) {
    // The mark is set before the hook runs, as a later save goes by marks to tell a value the user
    // chose from one the page merely shows.
    values.markChanged(name);
    opened.page.onCheck(opened.context, values);
  }
  static void save(const Opened& opened, const PageValues& values) {
    // This holds for a page saved without a change as well, because several tests save straight
    // after opening.
    EXPECT_TRUE(savePage(opened, values).hardwareChanged) << "the devices follow only after a restart";
  }
  std::string makeFile(const std::string& name) {
    const std::string path = folder.file(name);
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // its path is returned. One byte is enough, as the pages tests need a file that exists and not
    // a library that loads.
    std::ofstream(path) << "x";
    return path;
  }

  // Opened pages keep the address of this member, so it has to live as long as they do.
  PanelChoices choices;
  TempFolder folder;

 private:
  // The initialiser runs before the constructor's body, so this holds the services as they were
  // before the test installed its own.
  Neighbours saved_ = neighbours();
};
}  // namespace

TEST_F(AudioPages, TheDriverListIsTheLowLatencyDevicesAfterTheTwoModes) {
  const Opened opened = open(pageAudioInterface);
  const ControlValue& driver = opened.values.at("cbBassasio");
  // Two fixed entries come first, so the device at place n is entry n + 2: Rack, stored as 1, is
  // entry 3. The device named Default is missing because its role is not lowLatency.
  EXPECT_EQ(driver.items, (std::vector<std::string>{"(default)", "(No device)", "Studio", "Rack"}));
  EXPECT_EQ(driver.text, "(default)") << "a new record leaves the device to the configuration";
  EXPECT_TRUE(opened.values.notices().empty());
  EXPECT_TRUE(choices[ChoiceListId::audioDevice].empty()) << "the shared list stays as it is";
}

// Which controls each kind of device leaves usable, as the page opens and
// as the user chooses another.
TEST_F(AudioPages, TheDeviceDecidesWhichControlsAreUsable) {
  struct Case {
    int stored;
    const char* shown;
    bool channel, button, delay;
  };
  // The stored number picks the mode: -2 is the configuration's device and greys all three
  // controls, -1 is no device and leaves just the delay, and a place in the device list leaves the
  // channel and the button.
  const Case cases[] = {
      {-2, "(default)", false, false, false},
      {-1, "(No device)", false, false, true},
      {1, "Rack", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // One check serves both ways of reaching a device, the fill and the hook, so the two cannot
    // drift apart in which controls they grey.
    auto expectUsable = [&c](const PageValues& values) {
      EXPECT_EQ(values.at("cbchanAsio").enabled, c.channel);
      EXPECT_EQ(values.at("bprogasio").enabled, c.button);
      EXPECT_EQ(values.at("bassdelay").enabled, c.delay);
    };
    hardware().bassasio = c.stored;
    const Opened opened = open(pageAudioInterface);
    EXPECT_EQ(opened.values.at("cbBassasio").text, c.shown);
    expectUsable(opened.values);
    // Reached from another device.
    hardware().bassasio = c.stored == -1 ? 0 : -1;
    // The page starts from a device with different usable controls, or the check would pass with a
    // hook that does nothing. No device (-1) is reached from Studio (0), and the other two cases
    // from no device.
    Opened other = open(pageAudioInterface);
    other.values["cbBassasio"].text = c.shown;
    check(other, other.values, "cbBassasio");
    expectUsable(other.values);
  }
}

TEST_F(AudioPages, TheInterfaceSavesWhatTheUserChose) {
  TavuMateriel& hw = hardware();
  hw.bassasio = -1;
  hw.canalasio = 2;
  hw.bassmididelay = 40;
  hw.audioVol = 90;
  const Opened opened = open(pageAudioInterface);
  // The record counts channels from 0 and the control from 1, so a stored 2 shows as 3, and the 16
  // chosen further down is stored as 15.
  EXPECT_EQ(opened.values.at("cbchanAsio").number, 3);
  EXPECT_EQ(opened.values.at("bassdelay").number, 40);
  EXPECT_EQ(opened.values.at("cbvol").number, 90);
  EXPECT_EQ(opened.values.at("txtaudiorecord").text, "audio.wav") << "shown whether or not the file exists";

  PageValues values = opened.values;
  // The delay is edited while no device is chosen, which is when it is usable. Choosing Rack
  // afterwards greys the control, and the 25 typed before must still reach the record.
  values["bassdelay"].number = 25;
  values.markChanged("bassdelay");
  values["cbBassasio"].text = "Rack";
  check(opened, values, "cbBassasio");
  values["cbchanAsio"].number = 16;
  values.markChanged("cbchanAsio");
  values["txtaudiorecord"].text = "/tmp/take.wav";
  values.markChanged("txtaudiorecord");
  values["cbvol"].number = 127;
  values.markChanged("cbvol");
  save(opened, values);
  // Rack is entry 3 of the driver list; less the two fixed entries that gives place 1.
  EXPECT_EQ(hw.bassasio, 1) << "stored as its place in the device list";
  EXPECT_EQ(hw.canalasio, 15);
  EXPECT_EQ(hw.bassmididelay, 25) << "the delay is stored in every mode but the configuration's";
  EXPECT_EQ(hw.fileout, "/tmp/take.wav");
  EXPECT_EQ(hw.audioVol, 127);
}

// While the engine plays through the default device, its entry names that
// device; it is still the same choice, and stores the same.
TEST_F(AudioPages, TheDefaultEntryNamesTheDeviceItPlaysThroughNow) {
  struct Case {
    int stored;
    const char* entry;
    const char* shown;
  };
  // With -2 the engine opens the device named Default, so the first entry carries its name. With 1
  // it plays through Rack, and the first entry goes back to the plain text.
  const Case cases[] = {
      {-2, "(default: Default)", "(default: Default)"},
      {1, "(default)", "Rack"},
  };
  TavuMateriel& hw = hardware();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    hw.bassasio = c.stored;
    // The restart has to come after the record is set and before the page opens: it opens the
    // device the record names, and the page then builds its first entry from the device that is
    // running.
    restartHardware();
    ASSERT_NE(audioOutput().device, nullptr);
    const Opened opened = open(pageAudioInterface);
    const ControlValue& driver = opened.values.at("cbBassasio");
    EXPECT_EQ(driver.items.at(0), c.entry);
    EXPECT_EQ(driver.text, c.shown);
    // The text shown may now be "(default: Default)". Saving must take it for the default mode and
    // not look for a device of that name.
    save(opened, opened.values);
    EXPECT_EQ(hw.bassasio, c.stored) << "saved untouched";
    PageValues values = opened.values;
    // In the second case this moves from Rack to the default entry, and in the first it chooses
    // again what is already shown. Both must end in the configuration's mode.
    values["cbBassasio"].text = c.entry;
    check(opened, values, "cbBassasio");
    EXPECT_FALSE(values.at("bassdelay").enabled) << "the configuration's mode";
    save(opened, values);
    EXPECT_EQ(hw.bassasio, kAnyFreeDevice);
  }
}

// Under "(default)" the greyed delay is the configuration's; the record
// keeps its own for the other modes.
TEST_F(AudioPages, TheConfigurationsDelayIsShownButNotStored) {
  TavuMateriel& hw = hardware();
  hw.bassasio = -2;
  hw.bassmididelay = 70;
  const Opened opened = open(pageAudioInterface);
  // The control shows the 30 answered by the fixture's service while the record holds 70. A save
  // that copied the shown number would lose the 70, which the check after it rules out.
  EXPECT_EQ(opened.values.at("bassdelay").number, kConfiguredDelay);
  save(opened, opened.values);
  EXPECT_EQ(hw.bassmididelay, 70);

  PageValues values = opened.values;
  // The values hold just one delay at a time, here the configured 30. Leaving the default mode
  // therefore has to fetch 70 from the record again, and going back has to bring 30 back.
  values["cbBassasio"].text = "(No device)";
  check(opened, values, "cbBassasio");
  EXPECT_EQ(values.at("bassdelay").number, 70) << "the record's own delay again";
  values["cbBassasio"].text = "(default)";
  check(opened, values, "cbBassasio");
  EXPECT_EQ(values.at("bassdelay").number, kConfiguredDelay);
}

TEST_F(AudioPages, ADeviceNotInstalledIsReportedAndKept) {
  TavuMateriel& hw = hardware();
  hw.bassasio = 2;  // two devices: 0 and 1
  hw.bassmididelay = 60;
  const Opened opened = open(pageAudioInterface);
  // The count is asserted first because the next lines index the list, and a missing notice would
  // otherwise read past its end.
  ASSERT_EQ(opened.values.notices().size(), 1u);
  EXPECT_EQ(opened.values.notices()[0].message, "Le device ASIO #2 n'est pas connecte");
  EXPECT_EQ(opened.values.notices()[0].caption, "ASIO");
  // The page falls back to showing the default mode, greyed channel included, while the record
  // still holds 2. From here on the screen and the record differ on purpose.
  EXPECT_EQ(opened.values.at("cbBassasio").text, "(default)");
  EXPECT_FALSE(opened.values.at("cbchanAsio").enabled);
  EXPECT_EQ(hw.bassasio, 2) << "a fill writes nothing";

  PageValues values = opened.values;
  // Only the volume is marked, so the save must write neither the default mode shown for the
  // device nor the configured delay shown for the record's 60.
  values["cbvol"].number = 10;
  values.markChanged("cbvol");
  save(opened, values);
  EXPECT_EQ(hw.bassasio, 2) << "kept until the user chooses another";
  EXPECT_EQ(hw.bassmididelay, 60);
  EXPECT_EQ(hw.audioVol, 10);

  values["cbBassasio"].text = "(No device)";
  check(opened, values, "cbBassasio");
  save(opened, values);
  EXPECT_EQ(hw.bassasio, -1);
}

// A document may hold what the controls cannot show: it stays until the
// user changes that control.
TEST_F(AudioPages, ValuesTheControlsCannotShowAreKept) {
  TavuMateriel& hw = hardware();
  // No device is the mode in which the delay control shows the record's own delay, so the stray
  // 250 really passes through the control.
  hw.bassasio = -1;
  hw.canalasio = 40;
  hw.bassmididelay = 250;
  hw.audioVol = 300;
  // Each of the four row fields gets its stray value in a different row, so that a value kept by
  // luck of its neighbour would not go unnoticed.
  hw.chanasio[0] = 9;
  hw.pitch[1] = 0;
  hw.chanplay[2] = 20;
  hw.chanpitch0[3] = -7;
  hw.vol[kAudioInstrumentPort] = -3;
  // The page and the values come from two openings of the same record. Neither opening writes to
  // it, so the pair behaves like one page confirmed at once.
  save(open(pageAudioInterface), open(pageAudioInterface).values);
  save(open(pageAudioInstrument), open(pageAudioInstrument).values);
  EXPECT_EQ(hw.canalasio, 40);
  EXPECT_EQ(hw.bassmididelay, 250);
  EXPECT_EQ(hw.audioVol, 300);
  EXPECT_EQ(hw.chanasio[0], 9);
  EXPECT_EQ(hw.pitch[1], 0);
  EXPECT_EQ(hw.chanplay[2], 20);
  EXPECT_EQ(hw.chanpitch0[3], -7);
  EXPECT_EQ(hw.vol[kAudioInstrumentPort], -3);

  const Opened opened = open(pageAudioInterface);
  PageValues values = opened.values;
  // The number is left alone and only marked. The stored 40 lies beyond the 16 channels, so the
  // control shows its last one, and the save turns that 16 into 15.
  values.markChanged("cbchanAsio");
  save(opened, values);
  EXPECT_EQ(hw.canalasio, 15) << "the user took the value shown";
}

TEST_F(AudioPages, TheSixInputRowsRoundTrip) {
  TavuMateriel& hw = hardware();
  struct Row {
    int input, pitch, play, reference;
  };
  // Stored values; -1 shows as 0 and comes back as -1.
  const Row rows[kAudioInstrumentRows] = {{0, 60, 0, -1}, {-1, 48, -1, -1}, {6, 127, 15, 15},
                                          {3, 1, 2, 4},   {5, 72, -1, 9},   {1, 64, 8, -1}};
  hw.porton[kAudioInstrumentPort] = 1;
  hw.vol[kAudioInstrumentPort] = 77;
  for (int row = 0; row < kAudioInstrumentRows; ++row) {
    hw.chanasio[row] = rows[row].input;
    hw.pitch[row] = rows[row].pitch;
    hw.chanplay[row] = rows[row].play;
    hw.chanpitch0[row] = rows[row].reference;
  }
  const Opened opened = open(pageAudioInstrument);
  EXPECT_TRUE(opened.values.ticked("cbasioinon"));
  EXPECT_EQ(opened.values.at("cbvol").number, 77);
  for (int row = 0; row < kAudioInstrumentRows; ++row) {
    SCOPED_TRACE(row);
    const std::string n = std::to_string(row);
    // Input, play and reference are shown one higher than stored, so -1 becomes 0 and 15 becomes
    // 16. The pitch has no such shift: 127 shows as 127.
    EXPECT_EQ(opened.values.at("cbinAudioInput" + n).number, rows[row].input + 1);
    EXPECT_EQ(opened.values.at("cbinAudioPitch0" + n).number, rows[row].pitch);
    EXPECT_EQ(opened.values.at("cbinAudioChanPlay" + n).number, rows[row].play + 1);
    EXPECT_EQ(opened.values.at("cbinAudioChanPitch0" + n).number, rows[row].reference + 1);
  }

  // The user reverses the rows and switches the instrument off.
  PageValues values = opened.values;
  for (int row = 0; row < kAudioInstrumentRows; ++row) {
    // Row 0 takes the values of the last row, {1, 64, 8, -1}, and so on inwards. With an even
    // number of rows none keeps its own, so a control tied to the wrong row shows up.
    const Row& from = rows[kAudioInstrumentRows - 1 - row];
    const std::string n = std::to_string(row);
    values["cbinAudioInput" + n].number = from.input + 1;
    values["cbinAudioPitch0" + n].number = from.pitch;
    values["cbinAudioChanPlay" + n].number = from.play + 1;
    values["cbinAudioChanPitch0" + n].number = from.reference + 1;
    for (const char* stem : {"cbinAudioInput", "cbinAudioPitch0", "cbinAudioChanPlay", "cbinAudioChanPitch0"})
      values.markChanged(stem + n);
  }
  // This box gets no change mark, and the save must still store 0: its number alone decides.
  values["cbasioinon"].number = 0;
  values["cbvol"].number = 5;
  values.markChanged("cbvol");
  save(opened, values);
  EXPECT_EQ(hw.porton[kAudioInstrumentPort], 0);
  EXPECT_EQ(hw.vol[kAudioInstrumentPort], 5);
  for (int row = 0; row < kAudioInstrumentRows; ++row) {
    SCOPED_TRACE(row);
    const Row& from = rows[kAudioInstrumentRows - 1 - row];
    EXPECT_EQ(hw.chanasio[row], from.input);
    EXPECT_EQ(hw.pitch[row], from.pitch);
    EXPECT_EQ(hw.chanplay[row], from.play);
    EXPECT_EQ(hw.chanpitch0[row], from.reference);
  }
}

// The effect group over each page's pair of fields: what it shows for
// files that are here or not, and what OK stores.
TEST_F(AudioPages, TheEffectGroupShowsOnlyFilesThatAreHere) {
  const std::string library = makeFile("effect.so");
  const std::string preset = makeFile("effect.fxp");
  // The path lies in the temporary folder, but no file is ever made there.
  const std::string gone = folder.file("gone.so");
  struct Case {
    const char* what;
    std::string file, preset;
    bool effectShown, presetShown, presetBoxUsable;
  };
  // The settings file depends on the library: with the library gone, a preset that does exist is
  // not shown either. With the library here, the settings box stays usable without a preset, so
  // that the user can add one.
  const Case cases[] = {
      {"both here", library, preset, true, true, true},
      {"no settings file", library, "", true, false, true},
      {"settings file gone", library, folder.file("gone.fxp"), true, false, true},
      {"library gone", gone, preset, false, false, false},
      {"none", "", "", false, false, false},
  };
  struct Page {
    PanelPageType type;
    // Pointers to members let the same cases run over both pages, which keep their effect in
    // different fields of the one record.
    std::string TavuMateriel::*file;
    std::string TavuMateriel::*preset;
  };
  for (const Page& page : {Page{pageAudioInterface, &TavuMateriel::vsteout, &TavuMateriel::vsteoutfxp},
                           Page{pageAudioInstrument, &TavuMateriel::vstein, &TavuMateriel::vsteinfxp}})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " on page " + std::to_string(page.type));
      hardware().*page.file = c.file;
      hardware().*page.preset = c.preset;
      const Opened opened = open(page.type);
      const PageValues& values = opened.values;
      EXPECT_EQ(values.ticked("cxbvste"), c.effectShown);
      EXPECT_EQ(values.at("txtvste").enabled, c.effectShown);
      EXPECT_EQ(values.at("txtvste").text, c.effectShown ? c.file : "");
      EXPECT_EQ(values.ticked("cxbvstefxp"), c.presetShown);
      EXPECT_EQ(values.at("cxbvstefxp").enabled, c.presetBoxUsable);
      EXPECT_EQ(values.at("txtvstefxp").enabled, c.presetShown);
      EXPECT_EQ(values.at("txtvstefxp").text, c.presetShown ? c.preset : "");
      // OK without touching the group: a file that is not here is kept.
      save(opened, values);
      // For a file that is gone the page showed an empty field, so this fails if the save copies
      // the text without asking whether the user changed the group.
      EXPECT_EQ(hardware().*page.file, c.file);
      EXPECT_EQ(hardware().*page.preset, c.preset);
    }
}

TEST_F(AudioPages, TheEffectBoxesEmptyAndStoreTheGroup) {
  TavuMateriel& hw = hardware();
  const std::string library = makeFile("effect.so");
  hw.vsteout = library;
  hw.vsteoutfxp = makeFile("effect.fxp");
  hw.vsteoutUnresolved = "C:\\old\\effect.dll";

  // Unticking the effect empties both fields at once; OK empties both.
  Opened opened = open(pageAudioInterface);
  PageValues values = opened.values;
  // Unticking the effect takes the settings file with it, since that belongs to the library: both
  // texts empty and the settings box greys before anything is saved.
  values["cxbvste"].number = 0;
  check(opened, values, "cxbvste");
  EXPECT_EQ(values.at("txtvste").text, "");
  EXPECT_FALSE(values.at("txtvste").enabled);
  EXPECT_EQ(values.at("txtvstefxp").text, "");
  EXPECT_FALSE(values.at("cxbvstefxp").enabled);
  save(opened, values);
  EXPECT_EQ(hw.vsteout, "");
  EXPECT_EQ(hw.vsteoutUnresolved, "") << "the user chose none";
  EXPECT_EQ(hw.vsteoutfxp, "");

  // Ticking the settings box without a file stores no settings file.
  hw.vsteout = library;
  hw.vsteoutfxp = folder.file("gone.fxp");
  opened = open(pageAudioInterface);
  values = opened.values;
  // The box opened unticked because its file is gone. Ticking it enables an empty field, and that
  // counts as the user's change: the save now stores the empty path, where an untouched page would
  // have kept the old one.
  values["cxbvstefxp"].number = 1;
  check(opened, values, "cxbvstefxp");
  EXPECT_TRUE(values.at("txtvstefxp").enabled);
  save(opened, values);
  EXPECT_EQ(hw.vsteout, library);
  EXPECT_EQ(hw.vsteoutfxp, "");

  // A library picked with the effect unticked before.
  hw.vstein.clear();
  // The record knows only a path that could not be resolved, so the page opens with the effect
  // unticked. Picking a library must also clear this old path, or the record would name two.
  hw.vsteinUnresolved = "D:\\plugins\\resonance.dll";
  opened = open(pageAudioInstrument);
  values = opened.values;
  values["cxbvste"].number = 1;
  check(opened, values, "cxbvste");
  EXPECT_TRUE(values.at("txtvste").enabled);
  EXPECT_TRUE(values.at("cxbvstefxp").enabled);
  EXPECT_FALSE(values.at("txtvstefxp").enabled);
  values["txtvste"].text = library;
  values.markChanged("txtvste");
  save(opened, values);
  EXPECT_EQ(hw.vstein, library);
  EXPECT_EQ(hw.vsteinUnresolved, "");
}

// A library chosen in the page's file dialog is allowed to open at the
// next start; a typed one is left to the start's question.
TEST_F(AudioPages, ALibraryChosenInTheDialogIsAllowed) {
  const std::string chosen = makeFile("chosen.so");
  const std::string typed = makeFile("typed.so");
  for (PanelPageType type : {pageAudioInterface, pageAudioInstrument}) {
    SCOPED_TRACE(type);
    // An empty list allows no plugin at all. It is set again for each page, so that permission
    // granted on the first cannot make the second pass.
    requireAllowedPlugins(std::vector<std::string>{});
    Opened opened = open(type);
    PageValues values = opened.values;
    values["txtvste"].text = typed;
    opened.page.onPick(opened.context, "txtvste", values);
    EXPECT_FALSE(mayOpenPlugin(typed));
    // The chosen file is offered as a settings file first, while it is not yet allowed. A page
    // that allowed any file from the dialog would be caught here, before the library pick grants
    // the permission.
    values["txtvstefxp"].text = chosen;
    // The flag stays set for the library pick below; it is what sets that pick apart from the
    // typed one above.
    opened.context.pickedInDialog = true;
    opened.page.onPick(opened.context, "txtvstefxp", values);
    EXPECT_FALSE(mayOpenPlugin(chosen)) << "a settings file is no program";
    values["txtvste"].text = chosen;
    opened.page.onPick(opened.context, "txtvste", values);
    EXPECT_TRUE(mayOpenPlugin(chosen));
  }
}

TEST_F(AudioPages, TheDriverSettingsButtonSaysThereIsNoControlPanel) {
  // An installed device leaves the button usable and the opening free of notices, so the one
  // notice counted below comes from the button.
  hardware().bassasio = 0;
  const Opened opened = open(pageAudioInterface);
  PageValues values = opened.values;
  EXPECT_FALSE(opened.page.onButton(opened.context, "bprogasio", values));
  ASSERT_EQ(values.notices().size(), 1u);
  EXPECT_EQ(values.notices()[0].message, "Impossible d'afficher la configuration du driver Asio");
  EXPECT_EQ(values.notices()[0].caption, "Asio");
}

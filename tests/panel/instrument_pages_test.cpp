// The synthesiser and plug-in instrument pages without a display: what a
// new record shows, each setting stored on the page's own port, the two
// font boxes and the harmonics they set, files that are not here, values
// the controls cannot show, and the plug-ins the user chose in the dialog.

#include "panel/instrument_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/plugin_trust.h"
#include "engine/midi/port_numbers.h"
#include "engine/records/document_kind.h"
#include "tests/panel/opened_page.h"
#include "tests/support/solution_fixture.h"
#include "tests/support/temp_folder.h"

namespace {
// Each opened page carries its description, context and first values together, so a test can keep
// several pages open on the one hardware record. Edits go into a copy of those values, and save()
// takes the opened page along with that copy.
class InstrumentPages : public SolutionTest {
 protected:
  InstrumentPages() {
    choices = makePanelChoices();
    // The two files only have to exist, since the pages show a path as none when its file is
    // missing. What they contain plays no part.
    std::ofstream(font) << "font";
    std::ofstream(plugin) << "plugin";
  }

  using Opened = OpenedPage;
  // The slot picks one of the plug-in instruments. The synthesiser has a single set of fields, so
  // its tests leave the slot at 0 or pass one without effect.
  Opened open(PanelPageType type, int slot = 0) {
    return openPage(type, {&hardware(), slot, hardwareDocument, &choices});
  }
  static SaveEffects save(const Opened& opened, const PageValues& values) { return savePage(opened, values); }
  // The user ticks or unticks a box of the page.
  static void tick(const Opened& opened, PageValues& values, const std::string& box, bool ticked) {
    // The box changes first and the handler runs after it, because the handler reads the new state
    // to set the controls that depend on it. A page without such a handler is accepted.
    values[box].number = ticked;
    values.markChanged(box);
    if (opened.page.onCheck) opened.page.onCheck(opened.context, values);
  }
  // Returns a reference into the opened page's own list of controls. Keep that page alive while
  // using it, or copy the field needed within the same expression, as the filter test does.
  static const ControlSpec& spec(const Opened& opened, const std::string& name) {
    const auto found = std::find_if(opened.page.controls.begin(), opened.page.controls.end(),
                                    [&](const ControlSpec& spec) { return spec.name == name; });
    EXPECT_NE(found, opened.page.controls.end()) << name;
    return *found;
  }

  PanelChoices choices;
  // Must stay above the two paths: members are initialised in the order they are declared, and
  // both paths are built from this folder.
  TempFolder folder;
  std::string font = folder.file("piano.sf2");
  std::string plugin = folder.file("strings.so");
};
}  // namespace

TEST_F(InstrumentPages, ANewHardwareRecordOpensWithItsDefaults) {
  const Opened synth = open(pageSf2Synth);
  const PageValues& shown = synth.values;
  EXPECT_TRUE(shown.ticked("basson"));
  EXPECT_TRUE(shown.ticked("bassHqSF2"));
  EXPECT_TRUE(shown.at("bassHqSF2").enabled);
  EXPECT_FALSE(shown.ticked("cxbBasssf2"));
  EXPECT_EQ(shown.at("txtBasssf2").text, "");
  EXPECT_FALSE(shown.at("txtBasssf2").enabled);
  // 64 and 50 are the harmonics that go with the built-in bank in high quality, the state in which
  // a new record opens.
  EXPECT_EQ(shown.at("dbSustain").number, 64);
  EXPECT_EQ(shown.at("volSustain").number, 50);
  EXPECT_EQ(shown.at("cbvol").number, 100);
  EXPECT_EQ(shown.at("finetuning").number, 0);
  for (int channel = 0; channel < 16; ++channel)
    EXPECT_TRUE(shown.ticked("restriction" + std::to_string(channel))) << channel;

  const Opened instrument = open(pageVstiOutput, 4);
  EXPECT_TRUE(instrument.values.ticked("cbvstion"));
  EXPECT_EQ(instrument.values.at("txtvstidll").text, "");
  EXPECT_EQ(instrument.values.at("delayon").number, 1000);
  EXPECT_FALSE(instrument.values.ticked("cbpanvolume"));
  EXPECT_EQ(instrument.values.at("cbvol").number, 100);
}

// Each control reaches its field, on the page's own port and slot only.
TEST_F(InstrumentPages, EachSettingIsStoredOnThePagesOwnPort) {
  TavuMateriel& hw = hardware();
  const Opened synth = open(pageSf2Synth);
  PageValues edited = synth.values;
  // These numbers are edited without a change mark, and the save must store them all the same.
  edited["basson"].number = 0;
  edited["finetuning"].number = -700;
  edited["delayport"].number = 45;
  edited["dbSustain"].number = 3;
  edited["volSustain"].number = 90;
  edited["cbvol"].number = 77;
  edited["restriction9"].number = 0;
  EXPECT_TRUE(save(synth, edited).hardwareChanged);
  EXPECT_EQ(hw.porton[kSynthPort], 0);
  EXPECT_EQ(hw.finetune[kSynthPort], -700);
  EXPECT_EQ(hw.delayport[kSynthPort], 45);
  EXPECT_EQ(hw.bassddbsustain, 3);
  EXPECT_EQ(hw.bassvolsustain, 90);
  EXPECT_EQ(hw.vol[kSynthPort], 77);
  EXPECT_EQ(hw.chanport[kSynthPort][9], 0);
  // Channel 8 is the neighbour of the one just unticked and must still be on.
  EXPECT_EQ(hw.chanport[kSynthPort][8], 1);
  EXPECT_EQ(hw.hqsf2, 1);
  EXPECT_EQ(hw.bassmidisf2, "");

  const Opened instrument = open(pageVstiOutput, 2);
  edited = instrument.values;
  edited["cbvstion"].number = 0;
  edited["txtvstidll"].text = plugin;
  edited.markChanged("txtvstidll");
  edited["finetuning"].number = 1200;
  edited["delayon"].number = 2500;
  edited["delayport"].number = 12;
  edited["cbpanvolume"].number = 1;
  edited["cbvol"].number = 60;
  edited["restriction0"].number = 0;
  EXPECT_TRUE(save(instrument, edited).hardwareChanged);
  // Two numberings meet here. The on state, tuning, delay, volume and channels are indexed by
  // port, so slot 2 means the first plug-in port plus 2; the plug-in path, its start delay and the
  // pan setting are indexed by the slot itself.
  const int port = kFirstVstPort + 2;
  EXPECT_EQ(hw.porton[port], 0);
  EXPECT_EQ(hw.vsti[2], plugin);
  EXPECT_EQ(hw.finetune[port], 1200);
  EXPECT_EQ(hw.vstdelayon[2], 2500);
  EXPECT_EQ(hw.delayport[port], 12);
  EXPECT_EQ(hw.panvolumevsti[2], 1);
  EXPECT_EQ(hw.vol[port], 60);
  EXPECT_EQ(hw.chanport[port][0], 0);
  // The ports beside the two edited ones must keep their defaults, which catches an index that is
  // one too high or too low.
  for (int other : {kSynthPort + 1, kFirstVstPort + 1, kFirstVstPort + 3}) {
    // The audio instrument's port is the exception among these neighbours, as it is off by
    // default.
    EXPECT_EQ(hw.porton[other], other == kAudioInstrumentPort ? 0 : 1) << other;
    EXPECT_EQ(hw.finetune[other], 0) << other;
    EXPECT_EQ(hw.chanport[other][0], 1) << other;
  }
  EXPECT_EQ(hw.vsti[1], "");
  EXPECT_EQ(hw.vstdelayon[3], 1000);

  // What was stored shows again.
  const Opened again = open(pageVstiOutput, 2);
  EXPECT_EQ(again.values.at("txtvstidll").text, plugin);
  EXPECT_EQ(again.values.at("delayon").number, 2500);
  EXPECT_FALSE(again.values.ticked("restriction0"));
}

// The own-file box and the high-quality box choose the harmonics that go
// with the bank; OK stores the boxes as they show.
TEST_F(InstrumentPages, TheFontBoxesSetTheHarmonicsOfTheBank) {
  // Volume 50 with bank 64 appears only when the built-in bank plays in high quality; an own font
  // or low quality gives 0 and -1. Unticking the own file also ticks high quality again, even
  // where the record had it off, whereas ticking the own file keeps that box as it was and only
  // greys it.
  struct Case {
    const char* what;
    bool ownFont, highQuality;  // the record
    const char* box;
    bool ticked;
    int volume, bank;
    bool highQualityTicked, highQualityEnabled, fileEnabled;
  } cases[] = {
      {"ticking the own file", false, true, "cxbBasssf2", true, 0, -1, true, false, true},
      {"ticking it keeps the quality unticked", false, false, "cxbBasssf2", true, 0, -1, false, false, true},
      {"unticking the own file", true, false, "cxbBasssf2", false, 50, 64, true, true, false},
      {"unticking the high quality", false, true, "bassHqSF2", false, 0, -1, false, true, false},
      {"ticking the high quality", false, false, "bassHqSF2", true, 50, 64, true, true, false},
  };
  TavuMateriel& hw = hardware();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The own font has to be the file that exists, because a missing one would open with the box
    // unticked and the case would start from the wrong state.
    hw.bassmidisf2 = c.ownFont ? font : "";
    hw.hqsf2 = c.highQuality;
    // 20 and 7 belong to neither pair of harmonics, so the values checked after the tick must have
    // been set by it.
    hw.bassvolsustain = 20;
    hw.bassddbsustain = 7;
    const Opened opened = open(pageSf2Synth);
    PageValues values = opened.values;
    tick(opened, values, c.box, c.ticked);
    EXPECT_EQ(values.at("volSustain").number, c.volume);
    EXPECT_EQ(values.at("dbSustain").number, c.bank);
    EXPECT_EQ(values.ticked("bassHqSF2"), c.highQualityTicked);
    EXPECT_EQ(values.at("bassHqSF2").enabled, c.highQualityEnabled);
    EXPECT_EQ(values.at("txtBasssf2").enabled, c.fileEnabled);
    if (!c.fileEnabled) {
      EXPECT_EQ(values.at("txtBasssf2").text, "");
    }
    save(opened, values);
    EXPECT_EQ(hw.hqsf2, c.highQualityTicked);
    EXPECT_EQ(hw.bassvolsustain, c.volume);
    EXPECT_EQ(hw.bassddbsustain, c.bank);
  }

  // Ticked without a file chosen: no own font, and the box shows so.
  hw.bassmidisf2 = "";
  const Opened opened = open(pageSf2Synth);
  PageValues values = opened.values;
  tick(opened, values, "cxbBasssf2", true);
  save(opened, values);
  EXPECT_EQ(hw.bassmidisf2, "");
  // The page is opened again because the box is not stored: it is worked out from whether the
  // record names a font.
  EXPECT_FALSE(open(pageSf2Synth).values.ticked("cxbBasssf2"));
}

// A font or a plug-in that is not here (gone since it was chosen, or
// named by a document from another machine) shows as none, and stays in
// the record until the user sets that file.
TEST_F(InstrumentPages, FilesThatAreNotHereStayUntilTheUserSetsThem) {
  TavuMateriel& hw = hardware();
  const std::string gone = folder.file("gone.sf2");
  const std::string goneTool = folder.file("gone.so");
  struct Case {
    const char* what;
    PanelPageType type;
    // References into the hardware record, so that one row can store the starting state and check
    // the result whichever page it is for.
    std::string& path;
    std::string& unresolved;
    std::string stored, storedUnresolved;
    // Three different things: no value means the user leaves the file alone, an empty string means
    // the font is turned off, and a path means a new choice. The first keeps a missing path; the
    // second clears it.
    std::optional<std::string> set;  // what the user sets, if anything
    // Setting a file also empties the unresolved name, so the record does not go on naming two
    // files.
    std::string savedPath, savedUnresolved;
  } cases[] = {
      {"a font gone since", pageSf2Synth, hw.bassmidisf2, hw.bassmidisf2Unresolved, gone, "", std::nullopt, gone, ""},
      {"a font from elsewhere", pageSf2Synth, hw.bassmidisf2, hw.bassmidisf2Unresolved, "", "C:\\sons\\a.sf2",
       std::nullopt, "", "C:\\sons\\a.sf2"},
      {"a font set anew", pageSf2Synth, hw.bassmidisf2, hw.bassmidisf2Unresolved, "", "C:\\sons\\a.sf2", font, font,
       ""},
      {"a font turned off", pageSf2Synth, hw.bassmidisf2, hw.bassmidisf2Unresolved, gone, "", "", "", ""},
      {"a plug-in gone since", pageVstiOutput, hw.vsti[1], hw.vstiUnresolved[1], goneTool, "", std::nullopt, goneTool,
       ""},
      {"a plug-in from elsewhere", pageVstiOutput, hw.vsti[1], hw.vstiUnresolved[1], "", "D:\\vst\\x.dll", std::nullopt,
       "", "D:\\vst\\x.dll"},
      {"a plug-in set anew", pageVstiOutput, hw.vsti[1], hw.vstiUnresolved[1], goneTool, "", plugin, plugin, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both fields are written in each round, since the rows share one record and the previous save
    // may have left something in either.
    c.path = c.stored;
    c.unresolved = c.storedUnresolved;
    // Slot 1 matches the index used in the plug-in rows of the table.
    const Opened opened = open(c.type, 1);
    const bool synth = c.type == pageSf2Synth;
    const char* file = synth ? "txtBasssf2" : "txtvstidll";
    EXPECT_EQ(opened.values.at(file).text, "");
    if (synth) {
      EXPECT_FALSE(opened.values.ticked("cxbBasssf2"));
    }
    PageValues values = opened.values;
    // An unrelated edit gives the save something to write, so the file is shown to survive a real
    // change and not just an empty OK.
    values["finetuning"].number = 10;
    values.markChanged("finetuning");
    if (c.set) {
      // The box goes before the text because its handler governs the file field, which is enabled
      // only while the box is ticked and is emptied when it is unticked.
      if (synth) tick(opened, values, "cxbBasssf2", !c.set->empty());
      values[file].text = *c.set;
      values.markChanged(file);
    }
    save(opened, values);
    EXPECT_EQ(c.path, c.savedPath);
    EXPECT_EQ(c.unresolved, c.savedUnresolved);
  }
}

// Values from a document beyond what a spin or a slider can show stay
// through an OK that did not touch them; what the user sets is stored.
TEST_F(InstrumentPages, ValuesTheControlsCannotShowStayUntilChanged) {
  TavuMateriel& hw = hardware();
  // Moves the range of the tuning spin to -8292..8091, which is why 8150 shows as 8091 and -9000
  // as -8292 below.
  user().finetune = 100;
  struct Case {
    PanelPageType type;
    const char* control;
    int& field;
    int stored, shown, set;
  } cases[] = {
      {pageSf2Synth, "delayport", hw.delayport[kSynthPort], 900, 500, 20},
      {pageSf2Synth, "volSustain", hw.bassvolsustain, 300, 127, 40},
      {pageSf2Synth, "dbSustain", hw.bassddbsustain, -5, -1, 2},
      {pageSf2Synth, "cbvol", hw.vol[kSynthPort], 200, 127, 90},
      {pageSf2Synth, "finetuning", hw.finetune[kSynthPort], 8150, 8091, -50},
      {pageVstiOutput, "delayon", hw.vstdelayon[0], 9000, 5000, 300},
      {pageVstiOutput, "finetuning", hw.finetune[kFirstVstPort], -9000, -8292, 5},
      {pageVstiOutput, "cbvol", hw.vol[kFirstVstPort], -3, 0, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    c.field = c.stored;
    const Opened opened = open(c.type, 0);
    EXPECT_EQ(opened.values.at(c.control).number, c.shown);
    // First an OK with the values exactly as filled. The number on display differs from the stored
    // one in each row, so writing it back would show up at once.
    save(opened, opened.values);
    EXPECT_EQ(c.field, c.stored);
    // Starts again from the values of the same fill, so the marked control is the only difference
    // from the save before.
    PageValues values = opened.values;
    values[c.control].number = c.set;
    values.markChanged(c.control);
    save(opened, values);
    EXPECT_EQ(c.field, c.set);
  }

  // The font boxes set the harmonics, which are then the user's.
  hw.bassvolsustain = 300;
  const Opened opened = open(pageSf2Synth);
  PageValues values = opened.values;
  tick(opened, values, "bassHqSF2", true);
  save(opened, values);
  // The user touched only the box, yet the volume it set counts as changed. Otherwise the 300 that
  // the slider cannot show would have been kept.
  EXPECT_EQ(hw.bassvolsustain, 50);
}

// The engine takes the user's and the port's tuning together within
// -8192..8191: both pages offer only what keeps the sum inside.
TEST_F(InstrumentPages, TheTuningSpinKeepsTheSumWithinTheEngineRange) {
  struct Case {
    // The user's tuning is taken off both ends. With 100 the range is -8192 - 100 = -8292 to 8191
    // - 100 = 8091; with -8000 it is -192 to 16191. At 8191 nothing is left above 0.
    int user, min, max;
  } cases[] = {{0, -8192, 8191}, {100, -8292, 8091}, {-8000, -192, 16191}, {8191, -16380, 0}};
  for (const Case& c : cases)
    for (PanelPageType type : {pageSf2Synth, pageVstiOutput}) {
      // Set before the page is opened, because the limits belong to the page description made at
      // that moment.
      user().finetune = c.user;
      const Opened opened = open(type);
      const ControlSpec& tuning = spec(opened, "finetuning");
      EXPECT_EQ(tuning.min, c.min) << type << " user " << c.user;
      EXPECT_EQ(tuning.max, c.max) << type << " user " << c.user;
      EXPECT_TRUE(tuning.live) << "heard at once";
    }
}

// A plug-in chosen in the file dialog is allowed to open; one typed by
// hand is left to the question of the next start, as are fonts.
TEST_F(InstrumentPages, APluginChosenInTheDialogIsAllowed) {
  // Starts from an empty list, so that any plug-in found to be allowed later got there through
  // this test.
  requireAllowedPlugins(std::vector<std::string>{});
  const Opened instrument = open(pageVstiOutput, 3);
  ASSERT_TRUE(instrument.page.onPick);
  // A copy of the context carries the dialog flag. The page's own context stays without it and
  // serves for the typed path below.
  PageContext fromDialog = instrument.context;
  fromDialog.pickedInDialog = true;
  PageValues picked = instrument.values;
  picked["txtvstidll"].text = plugin;
  instrument.page.onPick(fromDialog, "txtvstidll", picked);
  // The permission comes with the pick itself, before anything is saved.
  EXPECT_TRUE(mayOpenPlugin(plugin));
  const std::string typed = folder.file("typed.so");
  // The typed file is created too, so that its absence cannot be what keeps it from being allowed.
  std::ofstream(typed) << "plugin";
  PageValues values = instrument.values;
  values["txtvstidll"].text = typed;
  values.markChanged("txtvstidll");
  if (instrument.page.onPick) instrument.page.onPick(instrument.context, "txtvstidll", values);
  // Neither the handler without the dialog flag nor the save may add the typed path to the list.
  save(instrument, values);
  EXPECT_FALSE(mayOpenPlugin(typed));

  const Opened synth = open(pageSf2Synth);
  PageContext fontFromDialog = synth.context;
  fontFromDialog.pickedInDialog = true;
  PageValues fontPicked = synth.values;
  fontPicked["txtBasssf2"].text = font;
  if (synth.page.onPick) synth.page.onPick(fontFromDialog, "txtBasssf2", fontPicked);
  // One entry in all: the typed plug-in is not there, nor is the font, although the font was
  // picked with the dialog flag set.
  EXPECT_EQ(allowedPlugins(), std::vector<std::string>{plugin});
  // The list is kept outside the fixture, so it has to be reset here or it would carry over into
  // tests that run later in the same process.
  requireAllowedPlugins(std::nullopt);
}

// File dialogs here match extensions by case: every pattern in both
// cases; plug-ins are shared libraries.
TEST_F(InstrumentPages, FileFiltersListBothCases) {
  const std::pair<PanelPageType, const char*> pickers[] = {{pageSf2Synth, "txtBasssf2"},
                                                           {pageVstiOutput, "txtvstidll"}};
  for (const auto& [type, name] : pickers) {
    // The opened page is a temporary that ends with this statement, so the filter is copied into a
    // string of its own.
    const std::string wildcard = spec(open(type), name).wildcard;
    // The patterns follow the first bar. With no bar, find gives npos, and adding 1 wraps round to
    // 0, so the whole text counts as patterns.
    const std::string patterns = wildcard.substr(wildcard.find('|') + 1);
    std::vector<std::string> each;
    // Splits at the semicolons. For "*.so;*.SO" the first piece ends at 4 and the next starts at
    // 5; no further semicolon is found, so the end becomes the length 9, and the next start of 10
    // stops the loop.
    for (std::size_t start = 0; start <= patterns.size();) {
      const std::size_t end = std::min(patterns.find(';', start), patterns.size());
      each.push_back(patterns.substr(start, end - start));
      start = end + 1;
    }
    // Each pattern must find both its upper-case and its lower-case form in the list. "*.so" finds
    // itself as the lower form and needs "*.SO" beside it.
    for (const std::string& pattern : each) {
      std::string upper = pattern;
      // The character is taken as unsigned because toupper is undefined for negative values other
      // than EOF, which a plain char above 127 may be.
      std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
      std::string lower = pattern;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      EXPECT_NE(std::find(each.begin(), each.end(), upper), each.end()) << wildcard;
      EXPECT_NE(std::find(each.begin(), each.end(), lower), each.end()) << wildcard;
    }
  }
  const std::string plugins = spec(open(pageVstiOutput), "txtvstidll").wildcard;
  EXPECT_NE(plugins.find("*.so;*.SO"), std::string::npos) << plugins;
  EXPECT_EQ(plugins.find(".dll"), std::string::npos) << plugins;
  const std::string fonts = spec(open(pageSf2Synth), "txtBasssf2").wildcard;
  // One pattern in lower case and one in upper case, for two different extensions; the loop above
  // has already shown that each has its counterpart.
  for (const char* pattern : {"*.sf2", "*.SF3"}) EXPECT_NE(fonts.find(pattern), std::string::npos) << pattern;
}

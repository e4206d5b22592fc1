// The channel settings page without a display: what a programme record
// shows, what the user's changes store, the programme chooser's merge, the
// lists of channels and curves, presets, and the settings file.

#include "panel/channel_settings_page.h"

#include <gtest/gtest.h>
#include <wx/intl.h>

#include <fstream>
#include <functional>
#include <string>
#include <tuple>

#include "engine/interpreter/note_names.h"
#include "engine/records/curves_programmes.h"
#include "engine/records/document_kind.h"
#include "engine/records/translateur.h"
#include "panel/page_registry.h"
#include "tests/support/solution_fixture.h"
#include "tests/support/temp_folder.h"

namespace {
// The separator follows each number, the last one too: 1 and 2 with a comma give "1,2,".
std::string joined(const std::string& separator, std::initializer_list<int> numbers) {
  std::string out;
  for (int n : numbers) out += std::to_string(n) + separator;
  return out;
}

// Turns a record into one line of text, so that a single comparison covers it and a failure prints
// both sides. A field left out here goes unchecked in the tests that compare dumps; isPreset is
// one of those.
std::string dump(const ProgrammeRecord& p) {
  std::string out = p.name + " chan " + std::to_string(p.chan) + " ext " + std::to_string(p.extension) + " sent " +
                    joined(",", {p.prog, p.bank, p.vol, p.volumetrack, p.pan, p.chorus, p.reverb, p.bendrange}) +
                    " curves " + joined(",", {p.equalizer, p.compressor}) + " ports ";
  for (int state : p.portrestriction) out += std::to_string(state) + ",";
  out += " cc ";
  // Both halves of a controller row are written side by side, so 7 with value 100 reads "7=100,".
  // The number is kept even for a row that sends nothing.
  for (int i = 0; i < 6; ++i) out += std::to_string(p.data1[i]) + "=" + std::to_string(p.data2[i]) + ",";
  return out + " file " + p.sysex + "|" + p.sysexUnresolved + "@" + std::to_string(p.portsysex);
}

// Expected texts go through the same translation as the page's own, so the tests do not depend on
// the language in use.
std::string tr(const char* id) { return wxGetTranslation(id).utf8_string(); }

// The fixture holds one record and the page last described for it. A test opens the page, changes
// the values as a user would, saves, and compares the record. open() must come before tick(),
// save() and spec(), which work on the page it leaves behind.
class ChannelSettingsPage : public SolutionTest {
 public:  // the cases' lambdas drive it
  ChannelSettingsPage() { choices = makePanelChoices(); }
  // The context is built anew for each call but points at the same record and choices, so a save
  // is seen by the next open().
  PageContext context(int documentKind = userDocument) { return {&record, 0, documentKind, &choices}; }
  PageValues open(int documentKind = userDocument) {
    // The page is described again at each opening, because the description itself depends on the
    // record and the user's settings: the range of the programme number and the hidden controls
    // are fixed here.
    page = describePage(pageChannelSettings, context(documentKind));
    return fillPageValues(page, context(documentKind));
  }
  // The user's change, as the panel sees it: the control is marked changed,
  // and a box's change runs the page's check hook.
  static void set(PageValues& values, const std::string& name, int number) {
    values[name].number = number;
    values.markChanged(name);
  }
  // The hook runs after the mark, and with the context of a user document whichever kind the page
  // was opened for.
  void tick(PageValues& values, const std::string& name, bool ticked) {
    set(values, name, ticked);
    page.onCheck(context(), values);
  }
  // An entry is chosen by its text and not by its place, so two entries with equal texts cannot be
  // told apart afterwards.
  static void choose(PageValues& values, const std::string& name, const std::string& entry) {
    values[name].text = entry;
    values.markChanged(name);
  }
  bool save(const PageValues& values, int documentKind = userDocument) {
    // The effects are dropped, as these tests look only at the record and at what the save
    // returns.
    SaveEffects effects;
    return page.save(context(documentKind), values, effects);
  }
  // The pointer leads into the current page's controls and does not survive the next open(). A
  // name that is not there gives null, so callers assert it before they read through it.
  const ControlSpec* spec(const std::string& name) const {
    for (const ControlSpec& control : page.controls)
      if (control.name == name) return &control;
    return nullptr;
  }

  ProgrammeRecord record;
  PanelChoices choices;
  PageDescription page;
};

TEST_F(ChannelSettingsPage, ANewProgrammeShowsNothingSentAndSavesAsItWas) {
  record.name = "strings";
  const std::string before = dump(record);
  PageValues values = open();
  for (const char* box : {"cxextension", "cxprog", "cxbank", "cxvol", "cxvolPiste", "cxpan", "cxchorus", "cxreverb",
                          "cxbendrange", "cxccnr0", "cxccnr5", "cxbsysex"})
    EXPECT_FALSE(values.ticked(box)) << box;
  for (const char* value : {"cbextension", "cbprog", "cbbank", "cbvol", "cbvolPiste", "cbpan", "cbchorus", "cbreverb",
                            "cbbendrange", "cbccnr3", "cbccval3", "txtsysex", "cbportsysex"})
    EXPECT_FALSE(values.at(value).enabled) << value;
  // The greyed controls already hold the value they would send once ticked: the middle for volumes
  // and pan, 0 for the others. The save below must not store these numbers while their boxes are
  // unticked.
  for (const char* loud : {"cbvol", "cbvolPiste", "cbpan"}) EXPECT_EQ(values.at(loud).number, 64) << loud;
  for (const char* quiet : {"cbreverb", "cbchorus", "cbbank", "cbbendrange"}) EXPECT_EQ(values.at(quiet).number, 0);
  EXPECT_EQ(values.at("cbchan").text, values.at("cbchan").items.at(0));
  EXPECT_EQ(values.at("cbnrFxEqualizer").text, tr("(Pas de changement)"));
  EXPECT_EQ(values.at("cbnrFxCompresseur").text, tr("(Pas de changement)"));
  // 2 is the grey third state of a port box, which stands for a stored -1.
  for (int port = 0; port < 12; ++port) EXPECT_EQ(values.at("cxport" + std::to_string(port)).number, 2) << port;
  EXPECT_EQ(values.at("txtsysex").text, "");
  EXPECT_TRUE(save(values));
  EXPECT_EQ(dump(record), before);
}

// A programme opened and confirmed at once keeps every value, also those
// the controls cannot show.
TEST_F(ChannelSettingsPage, ConfirmingAnUnchangedPageKeepsEveryValue) {
  // Two curves share a name on purpose. The list shows texts, so a save that looked the shown text
  // up again would turn the second curve into the first.
  user().curves.insert(nullptr, -1)->name = "soft";
  user().curves.insert(nullptr, -1)->name = "soft";
  const std::function<void(ProgrammeRecord&)> cases[] = {
      [](ProgrammeRecord& p) {
        // This first case stays at the edges of what the controls can show, including all three
        // port states and the controller numbers and values at 65536 either side of zero.
        p.chan = 15;
        p.extension = 16;
        p.prog = 127;
        p.bank = 0;
        p.vol = p.volumetrack = p.pan = p.chorus = p.reverb = p.bendrange = 127;
        p.portrestriction = {0, 1, -1, 0, 1, -1, 0, 1, -1, 0, 1, -1};
        p.data1 = {0, 127, -1, -65536, kNoControlChange, 7};
        p.data2 = {0, 127, 65536, 300, 9, 0};
        p.equalizer = -1;
        p.compressor = 1;  // the second of two curves with the same name
      },
      [](ProgrammeRecord& p) {
        // The second case goes past those edges: channel 20 of 16, a programme above 127, a port
        // state that no box has, and curves that are not in the list.
        p.chan = 20;
        p.extension = 40;
        p.prog = 300;
        p.vol = 200;
        p.pan = -7;
        p.portrestriction[3] = 5;
        p.data1[0] = -70000;
        p.data2[0] = 70000;
        p.equalizer = 9;
        p.compressor = -5;
      },
  };
  // The offset shifts the programme number on screen, so a stored 127 passes through the control
  // as 127 or 128 and has to come back the same either way.
  for (int offset : {0, 1}) {
    user().offsetprog = offset;
    for (const auto& make : cases) {
      record = ProgrammeRecord{};
      make(record);
      const std::string before = dump(record);
      SCOPED_TRACE(before + " offsetprog " + std::to_string(offset));
      // open() is evaluated as the argument, so the page is described before save() uses it.
      EXPECT_TRUE(save(open()));
      EXPECT_EQ(dump(record), before);
    }
  }
}

TEST_F(ChannelSettingsPage, EachControlStoresWhatTheUserSet) {
  // A case prepares the record, acts as the user, and then edits a copy of the prepared record
  // into the expected one. It therefore names only the fields that should differ, and the dump
  // checks that the rest stayed.
  struct Case {
    const char* name;
    std::function<void(ProgrammeRecord&)> before;
    std::function<void(ChannelSettingsPage&, PageValues&)> change;
    std::function<void(ProgrammeRecord&)> expected;
  };
  // Box states and stored port states are numbered differently: 0 is stored as 1, 1 as 0 and 2 as
  // -1. The port cases below rely on that.
  const Case cases[] = {
      {"a volume ticked from nothing sends the middle value", [](ProgrammeRecord&) {},
       [](ChannelSettingsPage& t, PageValues& v) { t.tick(v, "cxvol", true); }, [](ProgrammeRecord& p) { p.vol = 64; }},
      {"an unticked value is sent no more", [](ProgrammeRecord& p) { p.reverb = 90; },
       [](ChannelSettingsPage& t, PageValues& v) { t.tick(v, "cxreverb", false); },
       [](ProgrammeRecord& p) { p.reverb = -1; }},
      {"a value shown whatever the other boxes", [](ProgrammeRecord& p) { p.bank = 5; },
       [](ChannelSettingsPage& t, PageValues& v) {
         t.tick(v, "cxchorus", true);
         set(v, "cbchorus", 33);
       },
       [](ProgrammeRecord& p) {
         p.bank = 5;
         p.chorus = 33;
       }},
      {"a stray value typed over", [](ProgrammeRecord& p) { p.vol = 200; },
       [](ChannelSettingsPage&, PageValues& v) { set(v, "cbvol", 100); }, [](ProgrammeRecord& p) { p.vol = 100; }},
      {"an unticked controller keeps its value", [](ProgrammeRecord& p) { p.data1[2] = 10, p.data2[2] = 20; },
       [](ChannelSettingsPage& t, PageValues& v) {
         // The row's two halves are stored apart: the unticked box replaces the number with
         // kNoControlChange, while the value typed afterwards is still saved as 21.
         t.tick(v, "cxccnr2", false);
         set(v, "cbccval2", 21);
       },
       [](ProgrammeRecord& p) { p.data1[2] = kNoControlChange, p.data2[2] = 21; }},
      {"a controller row ticked from nothing sends controller 0", [](ProgrammeRecord&) {},
       [](ChannelSettingsPage& t, PageValues& v) { t.tick(v, "cxccnr1", true); },
       [](ProgrammeRecord& p) { p.data1[1] = 0; }},
      {"an NRPN number and a large value", [](ProgrammeRecord&) {},
       [](ChannelSettingsPage& t, PageValues& v) {
         t.tick(v, "cxccnr4", true);
         set(v, "cbccnr4", -300);
         set(v, "cbccval4", 4000);
       },
       [](ProgrammeRecord& p) { p.data1[4] = -300, p.data2[4] = 4000; }},
      {"port boxes grey, ticked and unticked", [](ProgrammeRecord& p) { p.portrestriction[1] = 1; },
       [](ChannelSettingsPage&, PageValues& v) {
         set(v, "cxport0", 1);
         set(v, "cxport1", 2);
         set(v, "cxport2", 0);
       },
       [](ProgrammeRecord& p) { p.portrestriction = {0, -1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1}; }},
      {"a stray port state the user unticks", [](ProgrammeRecord& p) { p.portrestriction[4] = 7; },
       [](ChannelSettingsPage&, PageValues& v) { set(v, "cxport4", 0); },
       [](ProgrammeRecord& p) { p.portrestriction[4] = 1; }},
      {"the channel chosen", [](ProgrammeRecord&) {},
       [](ChannelSettingsPage&, PageValues& v) { choose(v, "cbchan", v.at("cbchan").items.at(9)); },
       [](ProgrammeRecord& p) { p.chan = 9; }},
      {"no filter, and a curve", [](ProgrammeRecord&) {},
       [](ChannelSettingsPage&, PageValues& v) {
         choose(v, "cbnrFxEqualizer", tr("(Plus de filtre)"));
         choose(v, "cbnrFxCompresseur", "soft");
       },
       [](ProgrammeRecord& p) { p.equalizer = -1, p.compressor = 0; }},
      {"the second of two same-named curves chosen stores the first", [](ProgrammeRecord&) {},
       [](ChannelSettingsPage&, PageValues& v) { choose(v, "cbnrFxEqualizer", v.at("cbnrFxEqualizer").items.at(3)); },
       [](ProgrammeRecord& p) { p.equalizer = 0; }},
      {"the name, with a %", [](ProgrammeRecord&) {},
       [](ChannelSettingsPage&, PageValues& v) {
         // The percent signs show that the name is stored as it is typed and never used as a
         // format.
         v["name"].text = "50% %s";
         v.markChanged("name");
       },
       [](ProgrammeRecord& p) { p.name = "50% %s"; }},
  };
  // After the two fixed entries the curves take entries 2 and 3, both reading "soft". Choosing
  // entry 3 passes on just that text, and the first match is stored, which is curve 0.
  user().curves.insert(nullptr, -1)->name = "soft";
  user().curves.insert(nullptr, -1)->name = "soft";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record = ProgrammeRecord{};
    c.before(record);
    // The copy is taken after the preparation and before the page opens, so it holds the stray
    // values a case starts from.
    ProgrammeRecord expected = record;
    c.expected(expected);
    PageValues values = open();
    c.change(*this, values);
    EXPECT_TRUE(save(values));
    EXPECT_EQ(dump(record), dump(expected));
  }
}

TEST_F(ChannelSettingsPage, TheProgrammeNumberFollowsTheUsersCounting) {
  struct Case {
    int offsetprog;
    int stored;
    int shown, min, max;
    int typed, saved;
  };
  // With an offset of 1 a stored 127 shows as 128 in a range of 1 to 128, and a typed 128 is saved
  // as 127. With 0 the screen and the record agree.
  const Case cases[] = {{1, 0, 1, 1, 128, 1, 0}, {1, 127, 128, 1, 128, 128, 127}, {0, 0, 0, 0, 127, 127, 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE("offsetprog " + std::to_string(c.offsetprog) + " prog " + std::to_string(c.stored));
    user().offsetprog = c.offsetprog;
    record.prog = c.stored;
    // The offset is set before the page opens, because the limits checked below belong to the
    // description and not to the values.
    PageValues values = open();
    EXPECT_EQ(values.at("cbprog").number, c.shown);
    ASSERT_NE(spec("cbprog"), nullptr);
    EXPECT_EQ(spec("cbprog")->min, c.min);
    EXPECT_EQ(spec("cbprog")->max, c.max);
    set(values, "cbprog", c.typed);
    save(values);
    EXPECT_EQ(record.prog, c.saved);
  }
}

TEST_F(ChannelSettingsPage, TheChannelsNameTheTracksThatUseThem) {
  // The first index is the channel and the second the track, so channel 3 is used by tracks 0 and
  // 5.
  currentSolution->channelTrackUsed[3][0] = 1;
  currentSolution->channelTrackUsed[3][5] = 1;
  translator().trackNames[5] = "Bass";
  const PageValues values = open();
  const ChoiceList& channels = values.at("cbchan").items;
  ASSERT_EQ(channels.size(), 16u);
  EXPECT_EQ(channels[0], wxString::Format(wxGetTranslation("%d :"), 0).utf8_string() + tr(" non utilise"));
  EXPECT_EQ(channels[3], wxString::Format(wxGetTranslation("%d :"), 3).utf8_string() + " " + formatTrackName(0) + " " +
                             formatTrackName(5));
  // The expected text above comes from formatTrackName() itself; this line makes sure that the
  // given name really appears in it.
  EXPECT_NE(channels[3].find("Bass"), std::string::npos);
}

TEST_F(ChannelSettingsPage, TheCurvesAreThoseOfTheDocumentThatOwnsTheProgramme) {
  // Each document gets curves with names of its own, so a list taken from the wrong document
  // cannot match.
  translator().curves.insert(nullptr, -1)->name = "hard";
  // This curve has no name and appears as a generic word with its place in brackets, here 1,
  // because it is the second one.
  translator().curves.insert(nullptr, -1);
  user().curves.insert(nullptr, -1)->name = "soft";
  score().curves.insert(nullptr, -1)->name = "score";
  currentSolution->hardware->curves.insert(nullptr, -1)->name = "rig";
  const std::string fixed[] = {tr("(Pas de changement)"), tr("(Plus de filtre)")};
  struct Case {
    int document;
    ChoiceList expected;
  };
  const Case cases[] = {
      {translatorDocument,
       {fixed[0], fixed[1], "hard", wxString::Format("%s (%d)", wxGetTranslation("curseurs"), 1).utf8_string()}},
      {userDocument, {fixed[0], fixed[1], "soft"}},
      {scoreDocument, {fixed[0], fixed[1], "score"}},
      {hardwareDocument, {fixed[0], fixed[1], "rig"}},
  };
  // A copy taken before the first opening. The curve entries must go into the page's own values,
  // or one document's curves would stay in the list of the next.
  const PanelChoices shared = choices;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    const PageValues values = open(c.document);
    EXPECT_EQ(values.at("cbnrFxEqualizer").items, c.expected);
    EXPECT_EQ(values.at("cbnrFxCompresseur").items, c.expected);
    EXPECT_EQ(choices.lists, shared.lists) << "the panel's shared lists stay as they were";
  }
  // A curve the list cannot show survives a save.
  record.equalizer = 5;
  // The score has one curve, so 5 points past the list and the page shows the first fixed entry.
  // The save must not take that entry for the user's choice.
  EXPECT_EQ(open(scoreDocument).at("cbnrFxEqualizer").text, fixed[0]);
  EXPECT_TRUE(save(open(scoreDocument), scoreDocument));
  EXPECT_EQ(record.equalizer, 5);
}

TEST_F(ChannelSettingsPage, APresetHidesTheChannelsOwnControlsAndKeepsTheirValues) {
  // The flag is set before opening, since the controls are hidden when the page is described.
  record.isPreset = 1;
  // These values differ from those of a new record, so a hidden control that wrote its default
  // back would be noticed.
  record.chan = 4;
  record.extension = 2;
  record.equalizer = -1;
  record.compressor = -1;
  record.portrestriction[6] = 0;
  PageValues values = open();
  for (const char* name :
       {"label:Canal Midi", "cbchan", "cxextension", "cbextension", "button", "label:Activation Ports", "cxport0",
        "cxport11", "label:Equaliseur", "cbnrFxEqualizer", "label:Compresseur", "cbnrFxCompresseur"}) {
    ASSERT_NE(spec(name), nullptr) << name;
    EXPECT_TRUE(spec(name)->hidden) << name;
  }
  for (const char* name : {"cxprog", "cbvol", "cxbsysex", "cxccnr0", "name"}) EXPECT_FALSE(spec(name)->hidden) << name;
  set(values, "cbvol", 90);
  // The box is ticked after the value was set; the hook must leave the 90 alone and not put the
  // middle value back.
  tick(values, "cxvol", true);
  const ProgrammeRecord before = record;
  EXPECT_TRUE(save(values));
  EXPECT_EQ(record.vol, 90);
  EXPECT_EQ(std::tie(record.chan, record.extension, record.equalizer, record.compressor, record.portrestriction),
            std::tie(before.chan, before.extension, before.equalizer, before.compressor, before.portrestriction));

  // The fixture's page is still the preset's until it is opened again; only then does spec() see
  // the controls shown.
  record.isPreset = 0;
  open();
  EXPECT_FALSE(spec("cbchan")->hidden);
  EXPECT_FALSE(spec("button")->hidden);
}

TEST_F(ChannelSettingsPage, AChosenProgrammeSetsOnlyWhatItSends) {
  user().offsetprog = 1;
  record.pan = 10;
  record.reverb = 50;
  // The chosen programme has nothing in this row. The row must survive the merge, along with the
  // pan and reverb above.
  record.data1[1] = 7;
  record.data2[1] = 100;
  PageValues values = open();
  ProgrammeRecord chosen;
  chosen.prog = 4;
  chosen.vol = 99;
  chosen.pan = 120;  // the channel's own: not taken
  // The fields from here to the channel are set so that taking them over would show: the page
  // ignores them although the chosen programme has values for them.
  chosen.volumetrack = 3;
  chosen.bendrange = 12;
  chosen.extension = 3;
  chosen.chan = 7;
  chosen.data1[3] = -200;
  chosen.data2[3] = 1000;
  chosen.portrestriction.fill(0);
  // The last argument matches the user's offset. Programme 4 is put on screen as 5, and the save
  // takes the 1 off again; with another number here the stored programme would shift.
  applyProgramChoice(values, chosen, 1);
  EXPECT_TRUE(values.ticked("cxprog"));
  EXPECT_TRUE(values.at("cbprog").enabled);
  EXPECT_EQ(values.at("cbprog").number, 5);
  EXPECT_TRUE(values.ticked("cxvol"));
  EXPECT_EQ(values.at("cbvol").number, 99);
  EXPECT_TRUE(values.ticked("cxccnr3"));
  EXPECT_TRUE(values.at("cbccnr3").enabled);
  for (const char* untaken : {"cxbank", "cxvolPiste", "cxbendrange", "cxextension"})
    EXPECT_FALSE(values.ticked(untaken));
  EXPECT_EQ(values.at("cbpan").number, 10);
  EXPECT_EQ(values.at("cbreverb").number, 50);
  EXPECT_EQ(values.at("cbchan").text, values.at("cbchan").items.at(0));
  EXPECT_EQ(values.at("cxport0").number, 2);
  // Merged, not replaced: the record's own controller stays.
  EXPECT_TRUE(values.ticked("cxccnr1"));
  EXPECT_EQ(record.prog, -1) << "the record waits for OK";
  EXPECT_TRUE(save(values));
  // The expected record is built from a new one: programme, volume and controller row 3 from the
  // choice, the rest from the record that was opened.
  EXPECT_EQ(dump(record), [] {
    ProgrammeRecord p;
    p.prog = 4;
    p.vol = 99;
    p.pan = 10;
    p.reverb = 50;
    p.data1[1] = 7;
    p.data2[1] = 100;
    p.data1[3] = -200;
    p.data2[3] = 1000;
    return dump(p);
  }());

  // A chosen value over a stray one the page kept.
  record = ProgrammeRecord{};
  // A volume of 300 cannot be shown, so an untouched control would keep it at the save. The merge
  // has to count as a change for the chosen 20 to replace it.
  record.vol = 300;
  values = open();
  ProgrammeRecord quiet;
  quiet.vol = 20;
  applyProgramChoice(values, quiet, 1);
  EXPECT_TRUE(save(values));
  EXPECT_EQ(record.vol, 20);
}

// Adds a settings file that really exists. The path is built from the folder, so the folder must
// stay declared before it; both are ready when the constructor writes the file.
class ChannelSettingsFile : public ChannelSettingsPage {
 protected:
  ChannelSettingsFile() { std::ofstream(file) << "\xF0\x7E\xF7"; }
  TempFolder folder;
  std::string file = folder.file("gm-on.dat");
};

TEST_F(ChannelSettingsFile, AnExistingFileIsShownWithItsPort) {
  record.sysex = file;
  record.portsysex = 5;
  PageValues values = open();
  EXPECT_TRUE(values.ticked("cxbsysex"));
  EXPECT_EQ(values.at("txtsysex").text, file);
  // The port is shown by its text in the shared list of outputs and stored as its place there, so
  // choosing entry 7 stores 7.
  EXPECT_EQ(values.at("cbportsysex").text, choices[ChoiceListId::outputPort][5]);
  EXPECT_TRUE(values.at("txtsysex").enabled);
  choose(values, "cbportsysex", choices[ChoiceListId::outputPort][7]);
  EXPECT_TRUE(save(values));
  EXPECT_EQ(record.sysex, file);
  EXPECT_EQ(record.portsysex, 7);

  // Unticking empties the path at once and saves no file.
  values = open();
  tick(values, "cxbsysex", false);
  EXPECT_EQ(values.at("txtsysex").text, "");
  EXPECT_FALSE(values.at("txtsysex").enabled);
  EXPECT_FALSE(values.at("cbportsysex").enabled);
  // Unticking already threw the path away, so ticking again does not bring it back. The user would
  // have to pick the file anew.
  tick(values, "cxbsysex", true);
  EXPECT_EQ(values.at("txtsysex").text, "") << "ticked again, the picker is empty";
  tick(values, "cxbsysex", false);
  EXPECT_TRUE(save(values));
  EXPECT_EQ(record.sysex, "");
  // The port goes back to 0 together with the file, though the user never touched the port list in
  // this opening.
  EXPECT_EQ(record.portsysex, 0);
}

TEST_F(ChannelSettingsFile, AFileThatIsNotHereIsShownAsNoneAndKeptUntilTheUserChangesIt) {
  // A file gone since the document was read, and one never found.
  struct Case {
    const char* name;
    std::string sysex, unresolved;
  };
  // Two ways for a file to be missing: a path in sysex with no file behind it, and an empty sysex
  // with the old path kept in sysexUnresolved. The page shows both alike, but the record must keep
  // them apart.
  const Case cases[] = {{"gone", folder.file("gone.dat"), ""}, {"unresolved", "", "D:\\presets\\gm.dat"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record.sysex = c.sysex;
    record.sysexUnresolved = c.unresolved;
    record.portsysex = 3;
    PageValues values = open();
    EXPECT_FALSE(values.ticked("cxbsysex"));
    EXPECT_EQ(values.at("txtsysex").text, "");
    EXPECT_FALSE(values.at("txtsysex").enabled);
    set(values, "cbvol", 70);
    // Only the volume is changed, so the save must leave path, unresolved path and port alone even
    // though the page shows no file.
    tick(values, "cxvol", true);
    EXPECT_TRUE(save(values));
    EXPECT_EQ(record.vol, 70);
    EXPECT_EQ(std::tie(record.sysex, record.sysexUnresolved, record.portsysex),
              std::make_tuple(c.sysex, c.unresolved, 3));

    // The user's choice of no file removes it.
    values = open();
    // Ticking and unticking leaves the box just as it opened. Only the change mark tells this from
    // an untouched page, and it is what makes the save clear the file.
    tick(values, "cxbsysex", true);
    tick(values, "cxbsysex", false);
    EXPECT_TRUE(save(values));
    EXPECT_EQ(record.sysex, "");
    EXPECT_EQ(record.sysexUnresolved, "");
    EXPECT_EQ(record.portsysex, 0);
  }

  // A file picked in place of the one not here.
  record.sysexUnresolved = "D:\\presets\\gm.dat";
  PageValues values = open();
  tick(values, "cxbsysex", true);
  values["txtsysex"].text = file;
  values.markChanged("txtsysex");
  // The new path, its port and the cleared old path must arrive in one save, as the check below
  // compares the three together.
  choose(values, "cbportsysex", choices[ChoiceListId::outputPort][2]);
  EXPECT_TRUE(save(values));
  EXPECT_EQ(std::tie(record.sysex, record.sysexUnresolved, record.portsysex), std::make_tuple(file, std::string(), 2));
}
}  // namespace

// The MIDI options and MIDI processor pages without a display: the kind
// names of the type fields and the nibbles they stand for, each filter and
// rewrite as the page shows and stores it, the port range of each list, the
// curve lists, the values a document may hold that the controls cannot
// show, and what a save hands to the running MIDI layer.

#include "panel/midi_options_pages.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/midi/midi_options.h"
#include "engine/records/document_kind.h"
#include "engine/records/materiel.h"
#include "panel/page_description.h"
#include "tests/panel/opened_page.h"
#include "tests/support/solution_fixture.h"

namespace {
// Runs the pages through the steps a dialog would take: open builds a page description and its
// values from a record of the fixture's hardware document, change edits a copy of those values and
// marks the control, and save writes them back. The tests then read the record's fields, the
// returned effects or the running layer's options. Those running options are shared state that
// outlives a page, so they are reset on both sides of a test.
class MidiOptionsPages : public SolutionTest {
 protected:
  MidiOptionsPages() {
    // The lists must be filled before the first open, because a page takes its kind names from
    // them through the pointer open hands over.
    choices = makePanelChoices();
    resetMidiOptions();
  }
  ~MidiOptionsPages() override { resetMidiOptions(); }

  using Opened = OpenedPage;
  // record2 is the page's second argument, carried as an integer. Left at 0 it names no list, so a
  // processor page has to find the processor's list by itself. The pointer to choices ties what is
  // opened to the life of the fixture.
  Opened open(PanelPageType type, void* record, std::intptr_t record2 = 0) {
    return openPage(type, {record, record2, hardwareDocument, &choices});
  }
  // The list comes by reference because its address is what the page receives, cast to an integer.
  // The address of a copy would match none of the hardware's lists.
  Opened openProcessor(ProcessorRecord* processor, ProcessorList& list) {
    return open(pageMidiProcessor, processor, reinterpret_cast<std::intptr_t>(&list));
  }
  static SaveEffects save(const Opened& opened, const PageValues& values) { return savePage(opened, values); }
  // The user's change of one control, then OK.
  template <typename Change>
  SaveEffects change(const Opened& opened, const std::string& name, Change&& edit) {
    // Working on a copy leaves opened as it was, so several changes can start from the same opened
    // page. Each one begins with the values read at the opening, not with those an earlier save
    // stored.
    PageValues values = opened.values;
    edit(values[name]);
    // The mark makes the entry count as the user's own even if it equals what was shown. Without
    // it, a stored value the control cannot show would survive the save.
    values.markChanged(name);
    return save(opened, values);
  }
  const ChoiceList& kinds() const { return choices[ChoiceListId::midiEventKind]; }
  // Looks a control up by name and returns a pointer into opened.page, valid only as long as
  // opened lives. An unknown name gives nullptr, so callers assert the result before they read a
  // range from it.
  static const ControlSpec* spec(const Opened& opened, const std::string& name) {
    for (const ControlSpec& control : opened.page.controls)
      if (control.name == name) return &control;
    return nullptr;
  }
  // Replaces the hardware's curves. The order of the names gives the curves their numbers, counted
  // from 0, and these numbers are what the nrfx fields hold.
  void nameCurves(std::vector<std::string> names) {
    hardware().curves.clear();
    for (const std::string& name : names) hardware().curves.insert(nullptr, -1)->name = name;
  }

  PanelChoices choices;
};
}  // namespace

TEST_F(MidiOptionsPages, KindNamesStandForTheStatusNibbles) {
  // status is the high half of a MIDI status byte: 9 is the note-on of 0x90 to 0x9F. -1 stands for
  // no kind. The blanks that end "NOTE_ON " and "KEY_AFT " belong to the names, since the lookup
  // compares whole texts.
  struct Kind {
    const char* name;
    int status;
  } table[] = {
      {"NULL", -1},     {"NOTE_OFF", 8},  {"NOTE_ON ", 9},  {"KEY_AFT ", 10},
      {"CTRL_CHG", 11}, {"PROG_CHG", 12}, {"CHAN_AFT", 13}, {"PITCH_BD", 14},
  };
  // The sizes must agree, or a kind added to the list without a row here would go untested.
  ASSERT_EQ(kinds().size(), std::size(table));
  for (const Kind& kind : table) {
    EXPECT_EQ(processorTypeText(kinds(), kind.status), kind.name);
    EXPECT_EQ(processorTypeOf(kinds(), kind.name), kind.status) << kind.name;
  }
}

TEST_F(MidiOptionsPages, TypeTextsOutsideTheKindNames) {
  // A text that is no kind name is read as a decimal number with an optional sign, and must be a
  // number from end to end: "9x" and " 9" give -1, not 9. "NOTE_ON" without its final blank is no
  // name either. Numbers too large for an int stop at its limits; the eleven digits would still
  // fit in 64 bits, the thirty would not, and both end at INT_MAX.
  struct Typed {
    const char* text;
    int stored;
  } typed[] = {
      {"9", 9},
      {"+12", 12},
      {"15", 15},
      {"-1", -1},
      {"0", 0},
      {"", -1},
      {"+", -1},
      {"-", -1},
      {"NOTE_ON", -1},
      {"note_on ", -1},
      {" 9", -1},
      {"9x", -1},
      {"1-2", -1},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"123456789012345678901234567890", INT_MAX},
  };
  for (const Typed& t : typed) EXPECT_EQ(processorTypeOf(kinds(), t.text), t.stored) << '"' << t.text << '"';
  // Numbers without a kind name are shown as plain digits. 7 and 15 lie just outside the named
  // range 8 to 14, and -5 shows that only -1 becomes "NULL".
  for (int stored : {0, 7, 15, -5, INT_MAX}) EXPECT_EQ(processorTypeText(kinds(), stored), std::to_string(stored));
}

// Each spin and type field: what a stored value shows, and what the
// user's entry stores.
TEST_F(MidiOptionsPages, FiltersAndRewritesGoBothWays) {
  // Channels and ports are stored from 0 but shown from 1, so a stored 3 shows 4 and an entered 16
  // stores 15. -1 means no filter and is shown unshifted; an entry of 0 or -1 stores -1. The data
  // fields and pitchminmax are not shifted, so there 0 is a real value: data1 entered as 0 stores
  // 0.
  struct Case {
    const char* control;
    int ProcessorRecord::*field;
    int stored;
    int shows;
    int entered;
    int storedAfter;
  } cases[] = {
      {"chan", &ProcessorRecord::chan, 3, 4, 0, -1},
      {"chan", &ProcessorRecord::chan, 3, 4, -1, -1},
      {"chan", &ProcessorRecord::chan, -1, -1, 16, 15},
      {"chanDest", &ProcessorRecord::chandest, 0, 1, 10, 9},
      {"chanDest", &ProcessorRecord::chandest, 15, 16, 0, -1},
      {"data1", &ProcessorRecord::data1, 60, 60, -1, -1},
      {"data1", &ProcessorRecord::data1, -1, -1, 0, 0},
      {"data1Dest", &ProcessorRecord::data1dest, 0, 0, 127, 127},
      {"data2", &ProcessorRecord::data2, 127, 127, 64, 64},
      {"data2Dest", &ProcessorRecord::data2dest, -1, -1, 1, 1},
      {"pitchminmax", &ProcessorRecord::pitchminmax, 36, 36, -1, -1},
      {"port", &ProcessorRecord::port, 5, 6, 6, 5},
      {"port", &ProcessorRecord::port, 0, 1, 5, 4},
      {"port", &ProcessorRecord::port, -1, -1, 1, 0},
      {"port", &ProcessorRecord::port, 2, 3, 0, -1},
  };
  for (const Case& c : cases) {
    // A new processor for each row, so that no row starts from what an earlier one stored.
    ProcessorRecord* processor = hardware().inputProcessors.insert(nullptr, -1);
    processor->*c.field = c.stored;
    const Opened opened = openProcessor(processor, hardware().inputProcessors);
    EXPECT_EQ(opened.values.at(c.control).number, c.shows) << c.control << " " << c.stored;
    change(opened, c.control, [&](ControlValue& v) { v.number = c.entered; });
    EXPECT_EQ(processor->*c.field, c.storedAfter) << c.control << " " << c.entered;
  }

  struct TypeCase {
    // Type fields travel as text, not as a number: 9 shows its name, 15 its digits. An entry that
    // is neither a name nor a number, such as "controle", stores -1.
    const char* control;
    int ProcessorRecord::*field;
    int stored;
    const char* shows;
    const char* entered;
    int storedAfter;
  } types[] = {
      {"type", &ProcessorRecord::type, 9, "NOTE_ON ", "15", 15},
      {"type", &ProcessorRecord::type, 15, "15", "9", 9},
      {"type", &ProcessorRecord::type, -1, "NULL", "", -1},
      {"type", &ProcessorRecord::type, 0, "0", "PITCH_BD", 14},
      {"typeDest", &ProcessorRecord::typedest, 11, "CTRL_CHG", "NULL", -1},
      {"typeDest", &ProcessorRecord::typedest, -1, "NULL", "controle", -1},
      {"typeDest", &ProcessorRecord::typedest, -1, "NULL", "-", -1},
  };
  for (const TypeCase& c : types) {
    ProcessorRecord* processor = hardware().inputProcessors.insert(nullptr, -1);
    processor->*c.field = c.stored;
    const Opened opened = openProcessor(processor, hardware().inputProcessors);
    EXPECT_EQ(opened.values.at(c.control).text, c.shows) << c.control << " " << c.stored;
    change(opened, c.control, [&](ControlValue& v) { v.text = c.entered; });
    EXPECT_EQ(processor->*c.field, c.storedAfter) << c.control << " \"" << c.entered << '"';
  }
}

// Input and thru processors filter the MIDI-in devices and the program's
// own sources (5); output processors the twelve output ports.
TEST_F(MidiOptionsPages, ThePortFilterFollowsTheProcessorsList) {
  struct Case {
    // A pointer to the member, so that the row names a list and the loop takes it from the
    // hardware of the running test.
    ProcessorList TavuMateriel::*list;
    bool byItem;  // opened with its list given, or found in it
    int highest;  // the spin's top
  } cases[] = {
      {&TavuMateriel::inputProcessors, true, 6},
      {&TavuMateriel::thruProcessors, true, 6},
      {&TavuMateriel::outputProcessors, true, 12},
      {&TavuMateriel::outputProcessors, false, 12},
  };
  for (const Case& c : cases) {
    ProcessorList& list = hardware().*c.list;
    ProcessorRecord* processor = list.insert(nullptr, -1);
    // With byItem false only the processor is passed and record2 stays 0. The page must then find
    // the processor among the output processors; taking the input range instead would give a top
    // of 6, not 12.
    const Opened opened = c.byItem ? openProcessor(processor, list) : open(pageMidiProcessor, processor);
    const ControlSpec* port = spec(opened, "port");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->min, -1);
    EXPECT_EQ(port->max, c.highest);
    // The top of the range must be storable as well as shown: 12 goes into the record as 11, and 6
    // as 5.
    change(opened, "port", [&](ControlValue& v) { v.number = c.highest; });
    EXPECT_EQ(processor->port, c.highest - 1);
  }
}

// A document may hold what the spins cannot show: it stays unless the
// user sets the spin.
TEST_F(MidiOptionsPages, StoredValuesTheSpinsCannotShowStayUntilSet) {
  // The stored values lie outside what the spins offer: channel 20 would need to show 21, and port
  // 9 is beyond the six ports of an input processor. The entered values then follow the usual
  // shift, so port 3 stores 2.
  struct Case {
    const char* control;
    int ProcessorRecord::*field;
    int stored;
    int entered;
    int storedAfter;
  } cases[] = {
      {"chan", &ProcessorRecord::chan, 20, 2, 1},    {"chan", &ProcessorRecord::chan, -7, 0, -1},
      {"data1", &ProcessorRecord::data1, 200, 5, 5}, {"pitchminmax", &ProcessorRecord::pitchminmax, -3, 10, 10},
      {"port", &ProcessorRecord::port, 9, 3, 2},
  };
  for (const Case& c : cases) {
    ProcessorRecord* processor = hardware().inputProcessors.insert(nullptr, -1);
    processor->*c.field = c.stored;
    const Opened opened = openProcessor(processor, hardware().inputProcessors);
    // Saving with no mark comes first and must leave the odd value alone. The change after it uses
    // the same opened page and must replace it.
    save(opened, opened.values);
    EXPECT_EQ(processor->*c.field, c.stored) << c.control;
    change(opened, c.control, [&](ControlValue& v) { v.number = c.entered; });
    EXPECT_EQ(processor->*c.field, c.storedAfter) << c.control;
  }
}

TEST_F(MidiOptionsPages, CurveListsNameTheHardwareCurves) {
  nameCurves({"", "Doux", "Dur"});
  ProcessorRecord* processor = hardware().inputProcessors.insert(nullptr, -1);
  // Number 2 is the third curve, "Dur". Since "(no)" heads the list, a curve's entry sits one
  // place after its number, and "curseurs (0)" takes the place of curve 0.
  processor->nrfx2 = 2;
  const Opened opened = openProcessor(processor, hardware().inputProcessors);
  const ChoiceList expected = {"(no)", "curseurs (0)", "Doux", "Dur"};
  for (const char* box : {"nrFx1", "nrFx2", "nrFx3"}) EXPECT_EQ(opened.values.at(box).items, expected) << box;
  EXPECT_EQ(opened.values.at("nrFx1").text, "(no)");
  EXPECT_EQ(opened.values.at("nrFx2").text, "Dur");
  EXPECT_TRUE(choices[ChoiceListId::table].empty()) << "the panel's shared list is not the page's";

  // The stored number is the entry's position less one: "Doux" is at position 2 and stores 1,
  // "(no)" is at 0 and stores -1. The last row finds nrfx3 at 0 from the row before, so its -1
  // proves that an unknown name is written as no curve and not ignored.
  struct Case {
    const char* box;
    int ProcessorRecord::*field;
    const char* chosen;
    int stored;
  } cases[] = {
      {"nrFx1", &ProcessorRecord::nrfx1, "Doux", 1},
      {"nrFx2", &ProcessorRecord::nrfx2, "(no)", -1},
      {"nrFx3", &ProcessorRecord::nrfx3, "curseurs (0)", 0},
      {"nrFx3", &ProcessorRecord::nrfx3, "Absente", -1},
  };
  for (const Case& c : cases) {
    change(opened, c.box, [&](ControlValue& v) { v.text = c.chosen; });
    EXPECT_EQ(processor->*c.field, c.stored) << c.box << " " << c.chosen;
  }
}

// A curve removed since the document was written names nothing: the page
// shows none and stores none. Two curves of one name keep the one stored.
TEST_F(MidiOptionsPages, ACurveNumberThatNamesNoCurveStoresNone) {
  // Two curves give the valid numbers 0 and 1. So 2 is the first number past the end, -4 lies
  // below the range, and 1 is the second of two equal names.
  nameCurves({"Egal", "Egal"});
  ProcessorRecord* processor = hardware().outputProcessors.insert(nullptr, -1);
  processor->nrfx1 = 2;
  processor->nrfx2 = -4;
  processor->nrfx3 = 1;
  const Opened opened = openProcessor(processor, hardware().outputProcessors);
  EXPECT_EQ(opened.values.at("nrFx1").text, "(no)");
  EXPECT_EQ(opened.values.at("nrFx2").text, "(no)");
  EXPECT_EQ(opened.values.at("nrFx3").text, "Egal");
  // Nothing is marked, yet the numbers that name no curve become -1, unlike the spins, which keep
  // what they cannot show. nrfx3 must stay 1: looking "Egal" up by its text alone would find curve
  // 0 first.
  save(opened, opened.values);
  EXPECT_EQ(processor->nrfx1, -1);
  EXPECT_EQ(processor->nrfx2, -1);
  EXPECT_EQ(processor->nrfx3, 1);
}

TEST_F(MidiOptionsPages, EachBoxStoresItsOwnFlagAndNoRestartIsAsked) {
  // Pairs a box with its flag. Ticking one box at a time and then reading all the flags reveals a
  // box wired to another's field, which a test of the ticked flag alone would miss.
  struct Box {
    const char* name;
    std::uint8_t ProcessorRecord::*field;
  } boxes[] = {
      {"cancel", &ProcessorRecord::cancel},
      {"curseur", &ProcessorRecord::slider},
      {"curseurMaitre", &ProcessorRecord::slidermaster},
      {"autoAdjust", &ProcessorRecord::autoadjust},
      {"actif", &ProcessorRecord::actif},
  };
  for (const Box& ticked : boxes) {
    ProcessorRecord* processor = hardware().thruProcessors.insert(nullptr, -1);
    // Clears the flags first, so the result does not depend on the values a new processor starts
    // with.
    for (const Box& box : boxes) processor->*box.field = 0;
    const Opened opened = openProcessor(processor, hardware().thruProcessors);
    for (const Box& box : boxes) EXPECT_EQ(opened.values.at(box.name).number, 0) << box.name;
    const SaveEffects effects = change(opened, ticked.name, [](ControlValue& v) { v.number = 1; });
    // The names are compared as pointers. That is enough here because both loops walk the same
    // table, so the same row has the same pointer; names from another source would have to be
    // compared as text.
    for (const Box& box : boxes) EXPECT_EQ(processor->*box.field, box.name == ticked.name) << ticked.name;
    EXPECT_FALSE(effects.hardwareChanged) << "the engine reads processors for every message";
  }
}

TEST_F(MidiOptionsPages, TheProcessorsNameLabelsItsItem) {
  ProcessorRecord* processor = hardware().inputProcessors.insert(nullptr, -1);
  processor->name = "Ancien";
  const Opened opened = openProcessor(processor, hardware().inputProcessors);
  EXPECT_EQ(opened.values.at("name").text, "Ancien");
  // The percent sign must reach both the record and the label unaltered, so the name may not pass
  // through a format string on its way.
  SaveEffects effects = change(opened, "name", [](ControlValue& v) { v.text = "Pedale 100%"; });
  EXPECT_EQ(processor->name, "Pedale 100%");
  EXPECT_EQ(effects.itemLabel, "Pedale 100%");
  // An empty name is stored like any other, but the effects then carry no label at all, which a
  // caller must tell apart from a label with a text.
  effects = change(opened, "name", [](ControlValue& v) { v.text.clear(); });
  EXPECT_EQ(processor->name, "");
  EXPECT_FALSE(effects.itemLabel);
}

TEST_F(MidiOptionsPages, OptionsShowAndStoreTheHardwareRecord) {
  TavuMateriel& hw = hardware();
  // Set before the page is opened, because the values are read from the record at that moment. The
  // three numbers differ from one another, so exchanged fields would be noticed.
  hw.setgeneralmidi = 0;
  hw.doublenoteoff = 0;
  hw.delaylegato = 17;
  hw.maxextensioncanal = 4;
  hw.clockresolution = 7;
  hw.clockin = 1;
  hw.clockout = 0;
  hw.mastervolumesysex = 0;
  hw.masterautoadjust = 1;
  hw.optmisechan = 0;
  const Opened opened = open(pageMidiOptions, &hw);
  // Lists the control names with the values just set. The same table drives the check of what is
  // shown and the edits below.
  struct Shown {
    const char* name;
    int value;
  } shown[] = {
      {"setGeneralMidi", 0},    {"doublenoteoff", 0},     {"delayLegato", 17},
      {"MaxExtensionCanal", 4}, {"cbtemporesolution", 7}, {"tempoIn", 1},
      {"tempoOut", 0},          {"masterVolumeSysex", 0}, {"masterVolumeSysexAutoAdjust", 1},
      {"optimiseChan", 0},
  };
  for (const Shown& s : shown) EXPECT_EQ(opened.values.at(s.name).number, s.value) << s.name;

  PageValues values = opened.values;
  for (const Shown& s : shown) {
    // Gives each control a value it did not show: 0 becomes 1, 1 becomes 0, and the others go up
    // by one, so 17 becomes 18.
    values[s.name].number = s.value == 0 ? 1 : s.value == 1 ? 0 : s.value + 1;
    values.markChanged(s.name);
  }
  // Puts the running delay at the old value before the save. The record then gets 18, and a
  // running delay still at 17 shows that the save did not hand it over.
  setLegatoDelay(17);
  const SaveEffects effects = save(opened, values);
  EXPECT_EQ(hw.setgeneralmidi, 1);
  EXPECT_EQ(hw.doublenoteoff, 1);
  EXPECT_EQ(hw.delaylegato, 18);
  EXPECT_EQ(hw.maxextensioncanal, 5);
  EXPECT_EQ(hw.clockresolution, 8);
  EXPECT_EQ(hw.clockin, 0);
  EXPECT_EQ(hw.clockout, 1);
  EXPECT_EQ(hw.mastervolumesysex, 1);
  EXPECT_EQ(hw.masterautoadjust, 0);
  EXPECT_EQ(hw.optmisechan, 1);
  EXPECT_TRUE(effects.hardwareChanged);
  EXPECT_TRUE(doubleNoteOff) << "handed to the running layer at once";
  EXPECT_EQ(legatoDelay, 17) << "the legato delay waits for a restart";

  // The control still carries its mark from the first save, so a second save from the same values
  // switches the running option off again.
  values["doublenoteoff"].number = 0;
  save(opened, values);
  EXPECT_FALSE(doubleNoteOff);
}

TEST_F(MidiOptionsPages, OptionSpinsHoldTheirRanges) {
  TavuMateriel& hw = hardware();
  const Opened opened = open(pageMidiOptions, &hw);
  // The bounds the page must give its spins. They do not wrap, so a step past one end does not
  // jump to the other.
  struct Range {
    const char* name;
    int min, max;
  } ranges[] = {{"cbtemporesolution", 1, 100}, {"MaxExtensionCanal", 0, 500}, {"delayLegato", 0, 500}};
  for (const Range& r : ranges) {
    const ControlSpec* control = spec(opened, r.name);
    ASSERT_NE(control, nullptr) << r.name;
    EXPECT_EQ(control->min, r.min) << r.name;
    EXPECT_EQ(control->max, r.max) << r.name;
    EXPECT_FALSE(control->wrap) << r.name;
  }

  // A document's value beyond a spin shows the bound and stays until set.
  hw.maxextensioncanal = 900;
  // Opened anew, since the first page's values were read before 900 was written to the record.
  const Opened stray = open(pageMidiOptions, &hw);
  EXPECT_EQ(stray.values.at("MaxExtensionCanal").number, 500);
  save(stray, stray.values);
  EXPECT_EQ(hw.maxextensioncanal, 900);
  change(stray, "MaxExtensionCanal", [](ControlValue& v) { v.number = 12; });
  EXPECT_EQ(hw.maxextensioncanal, 12);
}

// The MIDI port pages without a display, over loopback devices: which
// devices a port is offered, what a device that left the machine does to
// the record, the direct rule's hexadecimal fields, the fine tuning heard
// at once, and the values a document may hold that the controls cannot
// show.

#include "panel/midi_port_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/midi/midi_input.h"
#include "engine/midi/midi_options.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/records/document_kind.h"
#include "panel/page_description.h"
#include "platform/midi/loopback_midi.h"
#include "platform/midi/midi_bytes.h"
#include "platform/midi/midi_ports.h"
#include "tests/panel/opened_page.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"

namespace {
using platform::midi::Direction;

// Runs the port pages against loopback devices in place of real ones. A test adds devices, sets
// the ports' device numbers in the hardware record, opens a page for one port, saves changed
// values and checks the record; where sound matters it also reads the bytes the loopback was sent.
// The installed backend and the open ports are shared by the whole process, so both are taken down
// after a test.
class MidiPortPages : public SolutionTest {
 protected:
  MidiPortPages() {
    auto backend = std::make_unique<platform::midi::LoopbackMidi>();
    // The plain pointer is taken before the move, because installBackend receives the ownership
    // and leaves backend empty.
    loopback = backend.get();
    platform::midi::installBackend(std::move(backend));
    choices = makePanelChoices();
  }
  ~MidiPortPages() override {
    // Ports are closed while the backend that opened them is still installed; only then is it
    // taken out. From there on loopback must not be used.
    closeAllPorts();
    platform::midi::installBackend(nullptr);
  }
  // A device's number is its place in the order of adding, counted from 0 for inputs and outputs
  // separately. These numbers are what the tests write into the record.
  void addDevices(Direction direction, std::initializer_list<const char*> names) {
    for (const char* name : names) loopback->addDevice(direction, name);
  }

  struct Opened : OpenedPage {
    ChoiceList devices;  // the device list as the page offers it
  };
  // The port travels as the page's second record argument. Pages that serve no single port are
  // opened with the default 0.
  Opened open(PanelPageType type, int port = 0) {
    Opened opened{openPage(type, {&hardware(), port, hardwareDocument, &choices}), {}};
    // Only these two pages have a device list. On another page, at would find no such control.
    if (type == pageMidiIn || type == pageMidiOut)
      opened.devices = opened.values.at(type == pageMidiIn ? "portMidiIn" : "portMidiOut").items;
    return opened;
  }
  static SaveEffects save(const Opened& opened, const PageValues& values) { return savePage(opened, values); }
  // The user's change of one control, then OK.
  template <typename Change>
  SaveEffects change(const Opened& opened, const std::string& name, Change&& edit) {
    // Edits a copy, so one opened page can serve several changes. The mark is what turns an entry
    // equal to the shown text or number into a choice of the user.
    PageValues values = opened.values;
    edit(values[name]);
    values.markChanged(name);
    return save(opened, values);
  }

  PanelChoices choices;
  // Not owned. It is valid from the constructor until the destructor removes the backend.
  platform::midi::LoopbackMidi* loopback = nullptr;
};

// The entries that come before the devices: "(default)" stands for any free device and is stored
// as -2, "(No device)" as -1. Only inputs have the default entry.
const ChoiceList kInFixed = {"(default)", "(No device)"};
const ChoiceList kOutFixed = {"(No device)"};

// Takes the list by value and extends that copy, so the constants above stay as they are.
ChoiceList with(ChoiceList list, std::initializer_list<const char*> more) {
  list.insert(list.end(), more.begin(), more.end());
  return list;
}
}  // namespace

// A port is offered the devices no other port holds, and always its own.
TEST_F(MidiPortPages, PortsAreOfferedTheDevicesOtherPortsDoNotHold) {
  addDevices(Direction::input, {"Keys A", "Keys B"});
  addDevices(Direction::output, {"Synth A", "Synth B"});
  // Port 1 holds Keys B and port 2 is on the default, which claims no device by number. The sixth
  // entry names Keys A, yet ports 0 and 2 are still offered it, so that entry withholds nothing
  // from them.
  hardware().midiInDevice = {-1, 1, -2, -1, -1, 0};
  hardware().midiOutDevice[2] = 0;
  // Port 1 sees both inputs because Keys B is its own, while ports 0 and 2 see only Keys A. For
  // the outputs, port 2 holds Synth A, so port 0 is offered Synth B alone.
  struct Case {
    PanelPageType page;
    int port;
    ChoiceList offered;
    const char* shown;
  } cases[] = {
      {pageMidiIn, 0, with(kInFixed, {"Keys A"}), "(No device)"},
      {pageMidiIn, 1, with(kInFixed, {"Keys A", "Keys B"}), "Keys B"},
      {pageMidiIn, 2, with(kInFixed, {"Keys A"}), "(default)"},
      {pageMidiOut, 0, with(kOutFixed, {"Synth B"}), "(No device)"},
      {pageMidiOut, 2, with(kOutFixed, {"Synth A", "Synth B"}), "Synth A"},
  };
  for (const Case& c : cases) {
    const Opened opened = open(c.page, c.port);
    const char* name = c.page == pageMidiIn ? "portMidiIn" : "portMidiOut";
    EXPECT_EQ(opened.devices, c.offered) << c.page << " port " << c.port;
    EXPECT_EQ(opened.values.at(name).text, c.shown) << c.page << " port " << c.port;
    EXPECT_TRUE(opened.values.notices().empty());
  }

  // A document that gave one device to two ports: each still shows it.
  hardware().midiInDevice[3] = 1;
  const Opened shared = open(pageMidiIn, 3);
  EXPECT_EQ(shared.values.at("portMidiIn").text, "Keys B");
  EXPECT_EQ(shared.devices, with(kInFixed, {"Keys A", "Keys B"}));
  save(shared, shared.values);
  EXPECT_EQ(hardware().midiInDevice[3], 1);
}

// While a port on "(default)" has a device open, its entry names it; it is
// still the same choice, and stores the same.
TEST_F(MidiPortPages, TheDefaultEntryNamesTheDeviceThePortTookForIt) {
  addDevices(Direction::input, {"Keys A", "Keys B"});
  hardware().midiInDevice = {-1, 1, -2, -2, -1, 0};
  // Opens port 1 on device 1, which it names, and port 2 on device 0, which it takes for its
  // default. Port 3 is on the default too but stays closed.
  ASSERT_TRUE(openMidiInPort(1, 1, 0, false, 0));
  ASSERT_TRUE(openMidiInPort(2, 0, 0, false, 0));
  // Only a port that is on the default and open gets the longer entry. Port 1 is open as well, but
  // on a device chosen by name, so its default entry stays plain.
  struct Case {
    int port;
    const char* entry;
    const char* shown;
  } cases[] = {
      {2, "(default: Keys A)", "(default: Keys A)"},
      {1, "(default)", "Keys B"},
      {3, "(default)", "(default)"},  // no device left for it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    // Kept for two uses: to prove that an untouched save writes the same number, and to restore
    // the record at the end of the row.
    const int stored = hardware().midiInDevice[c.port];
    const Opened opened = open(pageMidiIn, c.port);
    EXPECT_EQ(opened.devices.at(0), c.entry);
    EXPECT_EQ(opened.values.at("portMidiIn").text, c.shown);
    save(opened, opened.values);
    EXPECT_EQ(hardware().midiInDevice[c.port], stored) << "saved untouched";
    // The user picks the entry by the text it has at that moment, device name included. It must
    // still store the number for any free device, not that of Keys A.
    change(opened, "portMidiIn", [&](ControlValue& v) { v.text = c.entry; });
    EXPECT_EQ(hardware().midiInDevice[c.port], kAnyFreeDevice);
    // Puts the port's device back, since the devices other ports hold decide what the next row's
    // page offers.
    hardware().midiInDevice[c.port] = stored;
  }
}

TEST_F(MidiPortPages, TheChosenDeviceIsStoredByItsIndexNow) {
  addDevices(Direction::input, {"Keys A", "Keys B"});
  addDevices(Direction::output, {"Synth A", "Synth B"});
  // The text must match an entry in full. "Keys" is only the beginning of a name and "Synth A "
  // has a blank too many, so both store -1, as does "(default)" on an output, where no such entry
  // exists.
  struct Case {
    PanelPageType page;
    const char* chosen;
    int stored;
  } cases[] = {
      {pageMidiIn, "(default)", -2},  {pageMidiIn, "(No device)", -1},  {pageMidiIn, "Keys B", 1},
      {pageMidiIn, "Keys", -1},       {pageMidiOut, "(No device)", -1}, {pageMidiOut, "Synth B", 1},
      {pageMidiOut, "(default)", -1}, {pageMidiOut, "Synth A ", -1},
  };
  for (const Case& c : cases) {
    // Starts both ports at device 0, so that a stored -1 can only come from the save.
    hardware().midiInDevice[1] = hardware().midiOutDevice[1] = 0;
    const Opened opened = open(c.page, 1);
    const bool in = c.page == pageMidiIn;
    const SaveEffects effects =
        change(opened, in ? "portMidiIn" : "portMidiOut", [&](ControlValue& v) { v.text = c.chosen; });
    EXPECT_EQ(in ? hardware().midiInDevice[1] : hardware().midiOutDevice[1], c.stored) << c.chosen;
    EXPECT_TRUE(effects.hardwareChanged) << "a device opens only at a restart";
  }
}

// A device that was unplugged since the document was read: the page says
// so and shows no device, and the record keeps its device until the user
// chooses another.
TEST_F(MidiPortPages, APortWhoseDeviceLeftShowsNoDeviceAndSaysSo) {
  addDevices(Direction::input, {"Keys A", "Keys B"});
  addDevices(Direction::output, {"Synth A", "Synth B"});
  // An unplugged device keeps its place in the list: output 1 still has its number but is gone.
  // The other two rows use numbers past the end, as two devices have only 0 and 1.
  loopback->unplug(Direction::output, 1);
  // The number in the message is the device's, not the port's: the port is 4 in all the rows while
  // the messages say 3, 2 and 1.
  struct Case {
    PanelPageType page;
    int device;
    const char* message;
    const char* caption;
  } cases[] = {
      {pageMidiIn, 3, "Le port Midi-In  #3 n'est pas connecte", "Midi-In"},
      {pageMidiOut, 2, "Le port Midi-Out #2 n'est pas connecte", "Midi Out"},
      {pageMidiOut, 1, "Le port Midi-Out #1 n'est pas connecte", "Midi Out"},  // listed, but gone
  };
  for (const Case& c : cases) {
    const bool in = c.page == pageMidiIn;
    // A reference into the record, so the later checks read what the page left there and not a
    // copy.
    int& device = in ? hardware().midiInDevice[4] : hardware().midiOutDevice[4];
    device = c.device;
    // Cleared before the page opens, so that a fill which marked the document as modified would
    // show.
    hardware().modified = 0;
    const Opened opened = open(c.page, 4);
    ASSERT_EQ(opened.values.notices().size(), 1u) << c.message;
    EXPECT_EQ(opened.values.notices()[0].message, c.message);
    EXPECT_EQ(opened.values.notices()[0].caption, c.caption);
    EXPECT_EQ(opened.values.at(in ? "portMidiIn" : "portMidiOut").text, "(No device)");
    EXPECT_EQ(device, c.device) << "the fill writes nothing";
    EXPECT_EQ(hardware().modified, 0);
    save(opened, opened.values);
    EXPECT_EQ(device, c.device) << "an OK that left the device alone keeps it";
    PageValues chosen = opened.values;
    chosen[in ? "portMidiIn" : "portMidiOut"].text = "(No device)";
    // The text already was "(No device)", so the mark alone tells this save from the one before
    // it. Without the mark the record would keep the missing device.
    chosen.markChanged(in ? "portMidiIn" : "portMidiOut");
    save(opened, chosen);
    EXPECT_EQ(device, -1) << "no device, once chosen";
    EXPECT_EQ(std::count(opened.devices.begin(), opened.devices.end(), ""), 0) << "a gone device is not offered";
  }
}

TEST_F(MidiPortPages, WithoutDevicesThePageAsksForOneAndOffersNone) {
  for (PanelPageType type : {pageMidiIn, pageMidiOut}) {
    const Opened opened = open(type);
    // This notice belongs to the page description, whereas the one about a missing device comes
    // with the values. A test that looked in the wrong place would find nothing.
    ASSERT_EQ(opened.page.notices.size(), 1u);
    EXPECT_EQ(opened.devices, type == pageMidiIn ? kInFixed : kOutFixed);
  }
  EXPECT_EQ(open(pageMidiIn).page.notices[0].message, "Connectez un clavier MIDI sur votre ordinateur");
  EXPECT_EQ(open(pageMidiIn).page.notices[0].caption, "Pas de Midi-In");
  EXPECT_EQ(open(pageMidiOut).page.notices[0].caption, "Pas de Midi Out");

  // Notices are made when a page is opened, so the page is opened again after the device is added.
  // One input is enough to silence the input page.
  addDevices(Direction::input, {"Keys A"});
  EXPECT_TRUE(open(pageMidiIn).page.notices.empty());
}

// The direct rule's mask and value are typed in hexadecimal, whole and
// within the signed 32-bit range, or the field keeps what it held.
TEST_F(MidiPortPages, MaskAndValueReadWholeHexadecimalNumbers) {
  // f0 is 15 * 16 = 240, with or without 0x and in either case. Blanks are accepted before the
  // digits but not after them, and "0x" has no digit to read. "ffffffff" is 4294967295, above
  // INT_MAX, and is refused rather than wrapped to -1; "-80000000" is exactly INT_MIN and still
  // fits.
  struct Case {
    const char* typed;
    std::optional<int> read;
  } cases[] = {
      {"f0", 240},
      {"0xf0", 240},
      {"F0", 240},
      {"  f0", 240},
      {"-1", -1},
      {"7fffffff", INT_MAX},
      {"-80000000", INT_MIN},
      {"", std::nullopt},
      {"xyz", std::nullopt},
      {"f0 ", std::nullopt},
      {"0x", std::nullopt},
      {"ffffffff", std::nullopt},
      {"80000000", std::nullopt},
      {"123456789", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseHexInt(c.typed), c.read) << '"' << c.typed << '"';

  InputMask& rule = hardware().inputMasks[2];
  // Runs both fields through the same steps. From 77, a readable entry stores 240; then "f0 "
  // cannot be read and leaves 240, so a failed entry neither clears the field nor stores the
  // digits before the blank.
  for (const char* field : {"txtmasque", "txtvaleur"}) {
    // The name is made a std::string so that the comparison is by text and not by pointer.
    int& stored = std::string(field) == "txtmasque" ? rule.mask : rule.maskvalue;
    stored = 77;
    change(open(pageMidiIn, 2), field, [](ControlValue& v) { v.text = "0xf0"; });
    EXPECT_EQ(stored, 240) << field;
    change(open(pageMidiIn, 2), field, [](ControlValue& v) { v.text = "f0 "; });
    EXPECT_EQ(stored, 240) << field << " keeps its value";
  }

  // Shown in lower-case digits; a negative one as its 32 bits, which do
  // not read back, so that it stays.
  rule = {-1, 0x0f0000, 1};
  const Opened opened = open(pageMidiIn, 2);
  EXPECT_EQ(opened.values.at("txtmasque").text, "ffffffff");
  EXPECT_EQ(opened.values.at("txtvaleur").text, "f0000");
  EXPECT_TRUE(opened.values.ticked("cxthru"));
  // Changes only the box while the mask field shows "ffffffff", a text parseHexInt refuses. The
  // save must therefore leave -1 in place and store the flag alone.
  change(opened, "cxthru", [](ControlValue& v) { v.number = 0; });
  EXPECT_EQ(rule.mask, -1);
  EXPECT_EQ(rule.maskvalue, 0x0f0000);
  EXPECT_EQ(rule.maskthru, 0);
}

// A device the document named but this machine lacks is written back,
// until the user chooses the port's device.
TEST_F(MidiPortPages, AnUnmatchedDeviceNameStaysUntilTheDeviceIsChosen) {
  addDevices(Direction::input, {"Keys A"});
  addDevices(Direction::output, {"Synth A"});
  struct Case {
    PanelPageType page;
    const char* choice;
    // A reference, so a row reads and writes the hardware's own entry, even through the const row
    // of the loop.
    std::optional<std::string>& unmatched;
  } cases[] = {
      {pageMidiIn, "portMidiIn", hardware().midiInUnmatched[0]},
      {pageMidiOut, "portMidiOut", hardware().midiOutUnmatched[0]},
  };
  for (const Case& c : cases) {
    hardware().midiInDevice[0] = hardware().midiOutDevice[0] = -1;
    c.unmatched = "Studio keys";
    const Opened opened = open(c.page);
    // Changes a control that has nothing to do with the device. Text and number are both set
    // because the same edit serves a text field on the input page and a box on the output page.
    change(opened, c.page == pageMidiIn ? "txtmasque" : "localoff", [](ControlValue& v) {
      v.text = "1";
      v.number = 1;
    });
    EXPECT_EQ(c.unmatched, "Studio keys") << c.choice;
    // With device -1 the page already shows "(No device)". Choosing it again is still a choice,
    // known by the mark, and drops the remembered name.
    change(opened, c.choice, [](ControlValue& v) { v.text = "(No device)"; });
    EXPECT_EQ(c.unmatched, std::nullopt) << c.choice;
  }
}

TEST_F(MidiPortPages, TheOutputPageStoresEachSetting) {
  addDevices(Direction::output, {"Synth A"});
  TavuMateriel& hw = hardware();
  hw.midiOutDevice[3] = 0;
  hw.porton[3] = 1;
  hw.localoff[3] = 0;
  hw.generalmidi[3] = 1;
  hw.finetune[3] = -300;
  hw.delayport[3] = 40;
  // All channels are on except index 9. The restriction boxes count from 0 as the array does, so
  // restriction9 shows index 9 and restriction10 its neighbour, which is still ticked.
  hw.chanport[3].fill(1);
  hw.chanport[3][9] = 0;
  const Opened opened = open(pageMidiOut, 3);
  const PageValues& shown = opened.values;
  EXPECT_EQ(shown.at("portMidiOut").text, "Synth A");
  EXPECT_EQ(shown.at("finetuning").number, -300);
  EXPECT_EQ(shown.at("delayport").number, 40);
  EXPECT_TRUE(shown.ticked("portOn"));
  EXPECT_FALSE(shown.ticked("localoff"));
  EXPECT_TRUE(shown.ticked("gm"));
  EXPECT_FALSE(shown.ticked("restriction9"));
  EXPECT_TRUE(shown.ticked("restriction10"));

  // Moves the settings away from what was shown and leaves the device choice alone, so device 0
  // has to survive the save.
  PageValues edited = opened.values;
  edited["portOn"].number = 0;
  edited["localoff"].number = 1;
  edited["gm"].number = 0;
  edited["finetuning"].number = 1200;
  edited["delayport"].number = 120;
  edited["restriction9"].number = 1;
  edited["restriction0"].number = 0;
  for (const char* name : {"portOn", "localoff", "gm", "finetuning", "delayport", "restriction9", "restriction0"})
    edited.markChanged(name);
  EXPECT_TRUE(save(opened, edited).hardwareChanged);
  EXPECT_EQ(hw.midiOutDevice[3], 0);
  EXPECT_EQ(hw.porton[3], 0);
  EXPECT_EQ(hw.localoff[3], 1);
  EXPECT_EQ(hw.generalmidi[3], 0);
  EXPECT_EQ(hw.finetune[3], 1200);
  EXPECT_EQ(hw.delayport[3], 120);
  EXPECT_EQ(hw.chanport[3][0], 0);
  EXPECT_EQ(hw.chanport[3][9], 1);
  // A channel whose box was not touched keeps its 1, so the save does not disturb the rest of the
  // row.
  EXPECT_EQ(hw.chanport[3][15], 1);
  EXPECT_EQ(hw.finetune[2], 0) << "only the page's port";
}

// Values beyond what a spin or a choice can show, from a document, stay
// through an OK that did not touch them; what the user sets is stored.
TEST_F(MidiPortPages, ValuesTheControlsCannotShowStayUntilChanged) {
  TavuMateriel& hw = hardware();
  // 900 is above the delay spin's top of 500, and default input channel 20 would have to show 21
  // on a spin that ends at 16. Output channel 15 is in range and shows 16 as well, so the two
  // spins look alike while the record differs. Thru mode 7 has no text.
  hw.delayport[0] = 900;
  hw.defaultin = 20;
  hw.defaultout = 15;
  hw.thru[4] = 7;
  hw.thru[5] = 1;

  const Opened out = open(pageMidiOut);
  EXPECT_EQ(out.values.at("delayport").number, 500);
  save(out, out.values);
  EXPECT_EQ(hw.delayport[0], 900);
  // The entry equals the 500 already shown, yet it replaces 900, because a marked control is
  // stored whatever it showed before.
  change(out, "delayport", [](ControlValue& v) { v.number = 500; });
  EXPECT_EQ(hw.delayport[0], 500);

  const Opened channels = open(pageDefaultChannels);
  EXPECT_EQ(channels.values.at("defaultIn").number, 16);
  EXPECT_EQ(channels.values.at("defaultOut").number, 16);
  save(channels, channels.values);
  EXPECT_EQ(hw.defaultin, 20);
  EXPECT_EQ(hw.defaultout, 15);
  change(channels, "defaultIn", [](ControlValue& v) { v.number = 1; });
  EXPECT_EQ(hw.defaultin, 0);

  const Opened thru = open(pageMidiThru);
  // An unknown mode is shown as no thru. The known ones are 1 for "Midi Thru" and 2 for "Midi Thru
  // transpose".
  EXPECT_EQ(thru.values.at("thruChannel4").text, "Pas de Midi Thru");
  EXPECT_EQ(thru.values.at("thruChannel5").text, "Midi Thru");
  save(thru, thru.values);
  EXPECT_EQ(hw.thru[4], 7);
  change(thru, "thruChannel4", [](ControlValue& v) { v.text = "Midi Thru transpose"; });
  EXPECT_EQ(hw.thru[4], 2);
}

// The two pages whose values the engine reads as it needs them: no
// restart is asked; the thru page hands the legato delay over.
TEST_F(MidiPortPages, ChannelAndThruPagesActWithoutARestart) {
  TavuMateriel& hw = hardware();
  hw.defaultin = 3;
  hw.defaultout = 9;
  const Opened channels = open(pageDefaultChannels);
  EXPECT_EQ(channels.values.at("defaultIn").number, 4);
  EXPECT_EQ(channels.values.at("defaultOut").number, 10);
  // No control is marked here: a number that differs from the one shown is stored all the same. 16
  // becomes 15 and 1 becomes 0, the two ends of the range.
  PageValues edited = channels.values;
  edited["defaultIn"].number = 16;
  edited["defaultOut"].number = 1;
  EXPECT_FALSE(save(channels, edited).hardwareChanged);
  EXPECT_EQ(hw.defaultin, 15);
  EXPECT_EQ(hw.defaultout, 0);

  hw.delaylegato = 37;
  // The running delay starts away from the record's 37, so finding 37 after the save proves that
  // the thru page handed it over.
  setLegatoDelay(0);
  hw.mixthru = 0;
  const Opened thru = open(pageMidiThru);
  EXPECT_FALSE(thru.values.ticked("mixthru"));
  // The test sets no mode for channel 15: the hardware record comes with 2 there, and the save
  // below must leave it so.
  EXPECT_EQ(thru.values.at("thruChannel15").text, "Midi Thru transpose");
  const SaveEffects effects = change(thru, "thruChannel0", [](ControlValue& v) { v.text = "Midi Thru"; });
  EXPECT_FALSE(effects.hardwareChanged);
  EXPECT_EQ(hw.thru[0], 1);
  EXPECT_EQ(hw.thru[15], 2);
  EXPECT_EQ(legatoDelay, 37) << "handed over even when only a thru mode changed";
  // The running delay outlives the test and this fixture's destructor does not reset it, so it is
  // put back here.
  setLegatoDelay(0);
}

// Each value of the fine-tuning spin goes to the running port with the
// user's own tuning; a sum the engine refuses sends nothing.
TEST_F(MidiPortPages, FineTuningIsHeardOnThePortAtOnce) {
  addDevices(Direction::output, {"Synth A", "Synth B"});
  // Opens port 1 on device 1, Synth B. Whatever the opening sends is then cleared, so that only
  // the tuning's own messages are counted.
  ASSERT_TRUE(openMidiOutPort(1, 1, 0));
  loopback->clearSent();
  // Must be set before the page is opened, because the range of the spin is worked out from it.
  user().finetune = 100;
  const Opened opened = open(pageMidiOut, 1);
  // Calling an empty callback would throw, so the test stops here if the page has none.
  ASSERT_TRUE(opened.page.onSlide);
  // Collects the bytes sent since the last clear and checks on the way that they went to device 1,
  // the one the port has open.
  auto sentBytes = [&] {
    std::vector<std::vector<std::uint8_t>> bytes;
    for (const auto& message : loopback->sent()) {
      EXPECT_EQ(message.device, 1);
      bytes.push_back(message.bytes);
    }
    return bytes;
  };

  opened.page.onSlide(opened.context, "finetuning", 50);
  // 8192 + 100 + 50 = 8342 = 65 * 128 + 22
  const auto sent = sentBytes();
  // Four messages on each of the sixteen channels.
  ASSERT_EQ(sent.size(), 64u);
  for (int channel = 0; channel < 16; ++channel) {
    // 0xB0 plus the channel is a control change. Controllers 0x65 and 0x64 select registered
    // parameter 0, 1, the fine tuning; 0x06 and 0x26 then carry the high and low seven bits, here
    // 65 and 22. The selection has to come first, or the data would go to whatever parameter was
    // selected before.
    const std::vector<std::vector<std::uint8_t>> expected = {{std::uint8_t(0xB0 + channel), 0x65, 0},
                                                             {std::uint8_t(0xB0 + channel), 0x64, 1},
                                                             {std::uint8_t(0xB0 + channel), 0x06, 65},
                                                             {std::uint8_t(0xB0 + channel), 0x26, 22}};
    EXPECT_EQ(std::vector(sent.begin() + 4 * channel, sent.begin() + 4 * channel + 4), expected) << channel;
  }

  loopback->clearSent();
  LogCapture log;
  // 8192 + 100 + 8100 = 16392, above 16383, the most that fourteen bits can hold. Nothing may be
  // sent, not even the selection, and the error is logged once with both parts of the sum.
  opened.page.onSlide(opened.context, "finetuning", 8100);
  EXPECT_TRUE(sentBytes().empty());
  EXPECT_EQ(log.count(wxLOG_Error, "Fine tuning error port 1 , value 100+8100"), 1);

  // So the spin offers only what the engine takes with the user's tuning.
  const auto spin = std::find_if(opened.page.controls.begin(), opened.page.controls.end(),
                                 [](const ControlSpec& spec) { return spec.name == "finetuning"; });
  ASSERT_NE(spin, opened.page.controls.end());
  // The bounds keep the sum within 0 to 16383: 8192 + 100 - 8292 = 0 and 8192 + 100 + 8091 =
  // 16383. The 8100 refused above lies beyond this top.
  EXPECT_EQ(spin->min, -8192 - 100);
  EXPECT_EQ(spin->max, 8191 - 100);
}

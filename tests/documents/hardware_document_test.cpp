// The hardware document: every stored field and every full list comes back
// from either container, devices are found again by name (or kept by name
// while they are not here), values the engine could not use are refused,
// and an overlay resets every port's device.

#include "documents/hardware_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/document_container.h"
#include "documents/hardware_audio_elements.h"
#include "platform/midi/jack_midi_backend.h"
#include "platform/midi/loopback_midi.h"
#include "platform/midi/midi_ports.h"
#include "tests/documents/document_fixtures.h"
#include "tests/documents/element_round_trip.h"
#include "tests/documents/full_materiel.h"
#include "tests/documents/unreadable_files.h"
#include "tests/support/jack_peer.h"
#include "tests/support/jack_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"

namespace {
using platform::midi::Direction;

// A name's place in the list is its device number in the loopback backend. full_materiel::make()
// uses devices 0 to 4 on both sides, so five names are needed in each list. They differ, so a name
// leads back to one device, and the accented ones test the text encoding.
const std::vector<std::string> kDistinctInputs{"Clavier", "Pédalier", "Souffle", "Guitare", "Batterie"};
const std::vector<std::string> kDistinctOutputs{"Synth", "Expandeur", "Échantillonneur", "Orgue", "Piano"};

class HardwareDocumentTest : public SolutionTest {
 protected:
  // The devices have to be installed before a document is loaded, because loading looks up port
  // names among the devices of that moment.
  void SetUp() override {
    currentSolution->filehardware = path;
    installDevices(kDistinctInputs, kDistinctOutputs);
  }
  // Takes the loopback backend away again, so its devices do not reach the next test.
  void TearDown() override { platform::midi::installBackend(nullptr); }

  // Adds the devices in the given order, which fixes their numbers. A test that calls it again
  // replaces the whole set, as if instruments had been unplugged or moved to other numbers.
  static void installDevices(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
    auto loopback = std::make_unique<platform::midi::LoopbackMidi>();
    for (const std::string& name : inputs) loopback->addDevice(Direction::input, name);
    for (const std::string& name : outputs) loopback->addDevice(Direction::output, name);
    platform::midi::installBackend(std::move(loopback));
  }

  // The file `source` is saved as, in the chosen container.
  std::string savedBytes(const TavuMateriel& source, bool plain) {
    // `source` may be the current record itself, as in savedBytes(hardware(), true). The clone is
    // complete before the assignment frees the old record, but `source` must not be used after
    // this statement.
    currentSolution->hardware = cloneMateriel(&source);
    EXPECT_TRUE(saveMaterielXml(plain));
    return readFile(path);
  }
  // Saves as plain XML because the text is parsed directly. The EXPECT lets the caller run on with
  // a null pointer, so callers ASSERT the result before they use it.
  std::unique_ptr<wxXmlDocument> saved(const TavuMateriel& source) {
    auto xml = parsedText(savedBytes(source, true));
    EXPECT_TRUE(xml);
    return xml;
  }

  // Wraps the given elements into a whole document. With `include` it is an overlay, which is laid
  // over the current record; without it, loading starts from a default record.
  static std::string document(const std::string& hardware, bool include = false) {
    return std::string("<?xml version=\"1.0\"?><sorvalinte version=\"2\"") + (include ? " include=\"1\"" : "") +
           "><hardware>" + hardware + "</hardware></sorvalinte>";
  }
  static std::string inMidi(const std::string& content) { return "<in><midi>" + content + "</midi></in>"; }
  static std::string outMidi(const std::string& content) { return "<out><midi>" + content + "</midi></out>"; }

  // Overwrites the document at `path`, so a later load of that path reads this text and not an
  // earlier save.
  bool loadText(const std::string& text) {
    writeFile(path, text);
    return loadMaterielXml(path, allDevicesFound);
  }

  // Must stay above `path` and `full`: members are initialised in the order of their declaration,
  // and both of those use the folder.
  TempFolder folder;
  std::string path = folder.file("Studio.tvm");
  std::unique_ptr<TavuMateriel> full = full_materiel::make(folder);
  bool allDevicesFound = false;
};

// Goes down one level for each name: {"in", "midi"} leads from the hardware element to the midi
// element inside its in element.
const wxXmlNode* at(const wxXmlNode* element, const std::vector<std::string>& names) {
  for (const std::string& name : names) element = findChildElement(element, name);
  return element;
}
const wxXmlNode* hardwareOf(const wxXmlDocument& xml) { return findChildElement(xml.GetRoot(), "hardware"); }

// An attribute's value, or "(none)" when the element or the attribute is
// missing.
std::string valueOf(const wxXmlNode* element, const std::string& name) {
  // An attribute written with an empty value returns "", not "(none)", so tests can tell an empty
  // value from a missing one.
  wxString value;
  return element && element->GetAttribute(name, &value) ? value.utf8_string() : "(none)";
}

// Keeps the order of the numbers: "in" with {5, 4} gives in5, in4, as needed for ports that are
// written from the highest down.
std::vector<std::string> numbered(const std::string& prefix, std::vector<int> numbers) {
  std::vector<std::string> names;
  for (int n : numbers) names.push_back(prefix + std::to_string(n));
  return names;
}

// Zero times gives an empty string, used for a curve list without entries.
std::string repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// Saves the full record, replaces the current one by a new record, and loads the file back, once
// for each container. The replacement matters: with the saved record still in place, a field the
// load skipped would look as if it had been read.
TEST_F(HardwareDocumentTest, AFullRecordComesBackWholeFromEitherContainer) {
  for (bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "plain XML" : "ZIP");
    std::string bytes = savedBytes(*full, plain);
    EXPECT_EQ(isZipFile(path), !plain);
    currentSolution->hardware = cloneMateriel(nullptr);
    LogCapture log;
    ASSERT_TRUE(loadMaterielXml(path, allDevicesFound));
    EXPECT_TRUE(allDevicesFound);
    expectSame(*full, hardware());
    // Any log record fails the test, so a full and valid document has to load without a single
    // message.
    for (const LogCapture::Record& record : log.records()) ADD_FAILURE() << record.text;
    if (plain) {
      // The second save is compared for plain text alone. A ZIP file also stores the times of its
      // entries, so its bytes may differ although the contents agree.
      EXPECT_EQ(savedBytes(hardware(), true), bytes) << "a second save writes the same text";
    }
  }
}

// Pins down the order in which attributes and children are written, not just their presence.
// Adding or moving a field in the writer changes these lists, which then have to be updated here.
TEST_F(HardwareDocumentTest, TheFileListsEachElementsAttributesAndChildrenInTheirOrder) {
  auto xml = saved(*full);
  ASSERT_TRUE(xml);
  const wxXmlNode* hw = hardwareOf(*xml);
  const wxXmlNode* inMidi = at(hw, {"in", "midi"});
  const wxXmlNode* outMidi = at(hw, {"out", "midi"});
  struct Case {
    const char* name;
    const wxXmlNode* element;
    std::vector<std::string> attributes;
    std::vector<std::string> children;
  };
  // The in-ports are expected from 5 down to 0, after the processors and before the thru channels,
  // while the out-ports below run upwards from 0 to 11.
  std::vector<std::string> inMidiChildren{"listeprocess"};
  for (const std::string& port : numbered("in", {5, 4, 3, 2, 1, 0})) inMidiChildren.push_back(port);
  // Resizing appends 16 copies of "thru", one for each channel.
  inMidiChildren.resize(inMidiChildren.size() + 16, "thru");
  std::vector<std::string> outMidiChildren{"listeprocess"};
  for (const std::string& port : numbered("out", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}))
    outMidiChildren.push_back(port);
  // A port's tuning and presets, then its eight channels turned off.
  std::vector<std::string> portChildren{"tuning", "progs"};
  // Two fixed children and eight chanport elements make 10. The full record turns off half of the
  // 16 channels on each port, and a channel left on is not written.
  portChildren.resize(10, "chanport");
  const std::vector<std::string> portAttributes{"val",      "localoff",  "generalmidi", "porton",
                                                "finetune", "delayport", "vol"};
  // Attributes of a special port follow those shared by all ports, so the expected list is the
  // shared one with the extras at its end.
  auto withAttributes = [&](std::vector<std::string> more) {
    std::vector<std::string> all = portAttributes;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const Case cases[] = {
      {"hardware", hw, std::vector<std::string>{}, {"listefx", "audio", "out", "in"}},
      {"in", findChildElement(hw, "in"), std::vector<std::string>{}, {"listeprocess", "listekey", "midi", "joystick"}},
      {"in > midi", inMidi, std::vector<std::string>{"mixthru", "defaultin", "equalizerin", "compressorin", "clockin"},
       inMidiChildren},
      {"out > midi", outMidi,
       std::vector<std::string>{"setgeneralmidi", "delaylegato", "doublenoteoff", "maxextensioncanal", "defaultout",
                                "equalizerout", "compressorout", "clockout", "clockresolution", "optmisechan"},
       outMidiChildren},
      {"in0",
       findChildElement(inMidi, "in0"),
       std::vector<std::string>{"val", "mask", "maskvalue", "maskthru"},
       {"listebalance"}},
      {"thru", findChildElement(inMidi, "thru"), std::vector<std::string>{"chan", "val"}, {}},
      {"out0", findChildElement(outMidi, "out0"), portAttributes, portChildren},
      {"out5", findChildElement(outMidi, "out5"),
       withAttributes({"bassddbsustain", "bassvolsustain", "hqsf2", "bassmidisf2"}), portChildren},
      {"out7", findChildElement(outMidi, "out7"), withAttributes({"vsti", "vstdelayon", "panvolumevsti"}),
       portChildren},
      {"chanport",
       findChildElement(findChildElement(outMidi, "out0"), "chanport"),
       std::vector<std::string>{"chan", "val"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops before the element is used: a missing one would otherwise be passed on as a null
    // pointer.
    ASSERT_NE(c.element, nullptr);
    EXPECT_EQ(attributeNames(c.element), c.attributes);
    EXPECT_EQ(childNames(c.element), c.children);
  }
  // Channels turned off, highest first; thru channels in order.
  std::vector<std::string> offChannels;
  // Port 1 of the full record has its odd channels off, so 15 down to 1 are expected in steps of
  // two, each with the value 0.
  for (const wxXmlNode* c = findChildElement(findChildElement(outMidi, "out1"), "chanport"); c;
       c = findNextSiblingElement(c, "chanport"))
    offChannels.push_back(c->GetAttribute("chan").utf8_string() + "=" + c->GetAttribute("val").utf8_string());
  EXPECT_EQ(offChannels, (std::vector<std::string>{"15=0", "13=0", "11=0", "9=0", "7=0", "5=0", "3=0", "1=0"}));
  // Counts the thru elements while checking their numbers. The comparison with 16 after the loop
  // is needed, since a document with too few of them would pass the loop.
  int channel = 0;
  for (const wxXmlNode* t = findChildElement(inMidi, "thru"); t; t = findNextSiblingElement(t, "thru"))
    EXPECT_EQ(t->GetAttribute("chan"), std::to_string(channel++));
  EXPECT_EQ(channel, 16);
  // Every field of the flat elements shows.
  expectEveryFieldWritten(audioElement(), findChildElement(hw, "audio"));
  const wxXmlNode* joystick = at(hw, {"in", "joystick"});
  ASSERT_NE(joystick, nullptr);
  expectEveryFieldWritten(joystickElement(), joystick);
  std::vector<std::string> joystickAttributes = attributeNames(joystick);
  // The count is 1 for the dll plus, for two joysticks, one velo and six axes of eight attributes:
  // 1 + 2 * (1 + 6 * 8) = 99. It is an ASSERT because the range and the index below need that many
  // names.
  ASSERT_EQ(joystickAttributes.size(), 99u);
  EXPECT_EQ(std::vector<std::string>(joystickAttributes.begin(), joystickAttributes.begin() + 11),
            (std::vector<std::string>{"dll", "velo0", "chan00", "type00", "data100", "mindata200", "button000",
                                      "maxdata200", "neutredata200", "stabilitedata200", "chan01"}));
  // The first joystick takes places 1 to 49 after the dll, so the second begins at 50. The last
  // two digits of an axis attribute are joystick and axis: "stabilitedata215" is stabilitedata2 of
  // joystick 1, axis 5.
  EXPECT_EQ(joystickAttributes[50], "velo1");
  EXPECT_EQ(joystickAttributes.back(), "stabilitedata215");
}

// Shows which elements and attributes are written even at their default values. What is missing
// from these lists is left out of the file and has to come back as its default, which the load at
// the end checks.
TEST_F(HardwareDocumentTest, ADefaultRecordWritesOnlyWhatAlwaysStands) {
  TavuMateriel defaults;
  auto xml = saved(defaults);
  ASSERT_TRUE(xml);
  const wxXmlNode* hw = hardwareOf(*xml);
  EXPECT_EQ(childNames(hw), (std::vector<std::string>{"audio", "out", "in"}));
  EXPECT_EQ(childNames(findChildElement(hw, "in")), (std::vector<std::string>{"listekey", "midi", "joystick"}));
  const wxXmlNode* audio = findChildElement(hw, "audio");
  ASSERT_NE(audio, nullptr);
  // Collects name and value together, so the comparison also fixes the order and the default
  // values that stand in the file.
  std::vector<std::string> audioText;
  for (const wxXmlAttribute* a = audio->GetAttributes(); a; a = a->GetNext())
    audioText.push_back(a->GetName().utf8_string() + "=" + a->GetValue().utf8_string());
  EXPECT_EQ(audioText, (std::vector<std::string>{"bassasio=-2", "canalasio=0", "bassmididelay=50", "vol=100",
                                                 "mastervolumesysex=1", "masterautoadjust=1", "reverb=0",
                                                 "reverb_HighFreqRTRatio=0", "chorus=0", "fileout=audio.wav"}));
  const wxXmlNode* inMidi = at(hw, {"in", "midi"});
  std::vector<std::string> inChildren{"in5"};
  // One port and 16 thru channels make 17 children; the in-ports other than 5 are at their
  // defaults and are not written.
  inChildren.resize(17, "thru");
  EXPECT_EQ(childNames(inMidi), inChildren);
  EXPECT_EQ(valueOf(findChildElement(inMidi, "in5"), "val"), "keyboardin");
  for (const wxXmlNode* t = findChildElement(inMidi, "thru"); t; t = findNextSiblingElement(t, "thru"))
    EXPECT_EQ(t->GetAttribute("val"), "2");
  EXPECT_EQ(childNames(at(hw, {"out", "midi"})), (std::vector<std::string>{"out5", "out6"}));
  const wxXmlNode* keys = at(hw, {"in", "listekey"});
  EXPECT_EQ(valueOf(keys, "veloamplifier"), "150");
  // Files that are always named, even when there is none.
  EXPECT_TRUE(findChildElement(at(hw, {"out", "midi"}), "out5")->HasAttribute("bassmidisf2"));
  const wxXmlNode* joystick = at(hw, {"in", "joystick"});
  ASSERT_NE(joystick, nullptr);
  EXPECT_TRUE(joystick->HasAttribute("dll"));
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(joystick->GetAttribute("velo" + std::to_string(j)), "5");
    for (int a = 0; a < 6; ++a) {
      std::string digits = std::to_string(j) + std::to_string(a);
      EXPECT_EQ(joystick->GetAttribute("type" + digits), "-1");
      EXPECT_EQ(joystick->GetAttribute("neutredata2" + digits), "-1");
      EXPECT_EQ(joystick->GetAttribute("maxdata2" + digits), "127");
    }
  }
  // And reads back as itself.
  currentSolution->hardware = cloneMateriel(full.get());
  // The record in place before this load is the full one, so a field that the load did not set
  // back to its default would show in the comparison.
  ASSERT_TRUE(loadMaterielXml(path, allDevicesFound));
  expectSame(defaults, hardware());
}

// Loads one port per case, checks the device number, the kept name and the log, then saves again
// and looks at the written name. The save shows that a device that is away does not lose its name
// in the file.
TEST_F(HardwareDocumentTest, DevicesAreFoundByNameOrKeptByNameUntilTheyAreBack) {
  // "Double" stands at 1 and 2 on both sides, so the cases that expect device 2 show that the last
  // of two equal names is taken.
  installDevices({"Clavier", "Double", "Double", "Pédalier"}, {"Synth", "Double", "Double"});
  struct Case {
    const char* name;
    std::string hardware;
    bool input;
    int port;
    int device;
    std::optional<std::string> unmatched;
    const char* error;                   // the error logged, or none
    std::optional<std::string> written;  // `val` of the next save ("(none)": no `val`); none: no port
  };
  const Case cases[] = {
      {"an input by its name", inMidi(R"(<in0 val="Clavier"/>)"), true, 0, 0, {}, nullptr, "Clavier"},
      {"the last of two inputs of one name", inMidi(R"(<in1 val="Double"/>)"), true, 1, 2, {}, nullptr, "Double"},
      {"an accented name", inMidi(R"(<in4 val="Pédalier"/>)"), true, 4, 3, {}, nullptr, "Pédalier"},
      {"an input not here", inMidi(R"(<in3 val="Absent"/>)"), true, 3, -1, "Absent", "Port Midi In Absent non connecte",
       "Absent"},
      {"names are matched with their case", inMidi(R"(<in2 val="clavier"/>)"), true, 2, -1, "clavier",
       "Port Midi In clavier non connecte", "clavier"},
      {"no device", inMidi(R"(<in0 val="notconnected"/>)"), true, 0, -1, {}, nullptr, "notconnected"},
      {"any free device", inMidi(R"(<in0 mask="3"/>)"), true, 0, kAnyFreeDevice, {}, nullptr, "(none)"},
      {"the program's own sources", inMidi(R"(<in5 val="Clavier"/>)"), true, 5, 0, {}, nullptr, "keyboardin"},
      {"an output by its name", outMidi(R"(<out0 val="Synth"/>)"), false, 0, 0, {}, nullptr, "Synth"},
      {"the last of two outputs of one name", outMidi(R"(<out1 val="Double"/>)"), false, 1, 2, {}, nullptr, "Double"},
      {"an output not here", outMidi(R"(<out2 val="Loin"/>)"), false, 2, -1, "Loin", "Port Midi Out Loin non connecte",
       "Loin"},
      {"an output named by nothing", outMidi(R"(<out3 val=""/>)"), false, 3, -1, "", "Port Midi Out  non connecte", ""},
      {"an output the file does not list", outMidi(R"(<out4 val="Synth"/>)"), false, 0, -1, {}, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // Set to the opposite of what the case expects: true where a device is missing and false where
    // all are found. A load that left the flag alone would fail either way.
    allDevicesFound = c.unmatched.has_value();  // the load must set it
    ASSERT_TRUE(loadText(document(c.hardware)));
    EXPECT_EQ(allDevicesFound, !c.unmatched);
    int device = c.input ? hardware().midiInDevice[c.port] : hardware().midiOutDevice[c.port];
    EXPECT_EQ(device, c.device);
    EXPECT_EQ(c.input ? hardware().midiInUnmatched[c.port] : hardware().midiOutUnmatched[c.port], c.unmatched);
    // The first count covers any missing-device error, so a second or unexpected one is noticed;
    // the next check looks for the exact text with the device's name.
    EXPECT_EQ(log.count(wxLOG_Error, "non connecte"), c.error ? 1 : 0);
    if (c.error) {
      EXPECT_EQ(log.count(wxLOG_Error, c.error), 1);
    }
    auto xml = saved(hardware());
    ASSERT_TRUE(xml);
    const wxXmlNode* port = findChildElement(at(hardwareOf(*xml), {c.input ? "in" : "out", "midi"}),
                                             (c.input ? "in" : "out") + std::to_string(c.port));
    // A port at its default settings is not written at all, which is another result than a port
    // written without `val`. The ASSERT settles the first before the attribute is looked at.
    ASSERT_EQ(port != nullptr, c.written.has_value());
    if (port) {
      EXPECT_EQ(valueOf(port, "val"), *c.written);
    }
  }
}

// Follows one document through three states: two devices away, all present under other numbers,
// and one away again while the user chooses another. The name in the file decides, until a chosen
// device takes its place.
TEST_F(HardwareDocumentTest, ADeviceNotHereIsFoundAgainWhereItIsAndGivesWayToAChosenOne) {
  installDevices({"Clavier"}, {"Synth"});
  ASSERT_TRUE(loadText(document(inMidi(R"(<in0 val="Souffle"/><in1 val="Clavier"/>)") +
                                outMidi(R"(<out0 val="Orgue" vol="70"/><out1 val="Synth"/>)"))));
  EXPECT_FALSE(allDevicesFound);
  EXPECT_EQ(hardware().midiInDevice[1], 0) << "the other ports load as usual";
  EXPECT_EQ(hardware().midiOutDevice[1], 0);
  EXPECT_EQ(hardware().vol[0], 70) << "a port without its device keeps its settings";
  // Saves while "Souffle" and "Orgue" are away. The next load reads this file, so their names must
  // have been written from the kept ones.
  savedBytes(hardware(), false);

  // "Orgue" now comes before "Synth", which moves from device 0 to 1. A port restored by number
  // instead of by name would end on the wrong device.
  installDevices({"Clavier", "Souffle"}, {"Orgue", "Synth"});
  ASSERT_TRUE(loadMaterielXml(path, allDevicesFound));
  EXPECT_TRUE(allDevicesFound);
  EXPECT_EQ(hardware().midiInDevice[0], 1);
  EXPECT_EQ(hardware().midiOutDevice[0], 0);
  EXPECT_EQ(hardware().midiOutDevice[1], 1);
  EXPECT_EQ(hardware().midiInUnmatched[0], std::nullopt);
  EXPECT_EQ(hardware().vol[0], 70);

  installDevices({"Clavier"}, {"Synth"});
  ASSERT_TRUE(loadMaterielXml(path, allDevicesFound));
  // "Orgue" is away again, so port 0 holds a kept name when this device is set. The save has to
  // write "Synth", the chosen device, and drop the kept name.
  hardware().midiOutDevice[0] = 0;
  auto xml = saved(hardware());
  ASSERT_TRUE(xml);
  EXPECT_EQ(valueOf(findChildElement(at(hardwareOf(*xml), {"out", "midi"}), "out0"), "val"), "Synth");
}

// Each case holds one value outside its range, and each is loaded both as a new record and as an
// overlay. The rest of the document still loads; the field keeps what it had before.
TEST_F(HardwareDocumentTest, ValuesTheEngineCouldNotUseAreRefusedWithOneMessage) {
  struct Case {
    const char* name;
    std::string hardware;
    std::function<int(const TavuMateriel&)> value;
  };
  const Case cases[] = {
      {"equalizerin", R"(<in><midi equalizerin="-2"/></in>)", [](auto& h) { return h.equalizerin; }},
      {"compressorin", R"(<in><midi compressorin="-7"/></in>)", [](auto& h) { return h.compressorin; }},
      {"equalizerout", R"(<out><midi equalizerout="-2"/></out>)", [](auto& h) { return h.equalizerout; }},
      {"compressorout", R"(<out><midi compressorout="-100"/></out>)", [](auto& h) { return h.compressorout; }},
      {"clockresolution", R"(<out><midi clockresolution="0"/></out>)", [](auto& h) { return h.clockresolution; }},
      {"velo0", R"(<in><joystick velo0="6"/></in>)", [](auto& h) { return h.joyVeloAxis[0]; }},
      {"velo1", R"(<in><joystick velo1="-1"/></in>)", [](auto& h) { return h.joyVeloAxis[1]; }},
      {"thru", inMidi(R"(<thru chan="3" val="3"/>)"), [](auto& h) { return h.thru[3]; }},
      {"thru below", inMidi(R"(<thru chan="4" val="-1"/>)"), [](auto& h) { return h.thru[4]; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool include : {false, true}) {
      SCOPED_TRACE(include ? "overlay" : "new record");
      currentSolution->hardware = cloneMateriel(full.get());
      // The value that must survive depends on the kind of load: the full record's for an overlay,
      // a default one for a new record. For thru channel 3 these are 1 and 2.
      int kept = c.value(include ? *full : TavuMateriel());
      LogCapture log;
      ASSERT_TRUE(loadText(document(c.hardware, include)));
      EXPECT_EQ(c.value(hardware()), kept);
      EXPECT_EQ(log.count(wxLOG_Message, "out of range"), 1);
    }
  }
  // Several in one file: still one message, naming them all.
  LogCapture log;
  // Three values are refused at once. The counts below are all 1: a single message was logged, and
  // it contains the names equalizerin and velo0.
  ASSERT_TRUE(loadText(document(R"(<in><midi equalizerin="-3"><thru chan="0" val="9"/></midi>)"
                                R"(<joystick velo0="7"/></in>)")));
  ASSERT_EQ(log.count(wxLOG_Message, "out of range"), 1);
  EXPECT_EQ(log.count(wxLOG_Message, "equalizerin"), 1);
  EXPECT_EQ(log.count(wxLOG_Message, "velo0"), 1);
  EXPECT_EQ(hardware().thru[0], 2);
}
// Each case names the changes it expects to a default record, and the whole chanport and thru
// tables are compared. A channel changed by mistake is noticed on any port.
TEST_F(HardwareDocumentTest, ChannelElementsTakeOnlyChannelsAndChanportTurnsOffOnAnythingButOne) {
  struct Case {
    const char* name;
    std::string hardware;
    std::function<void(TavuMateriel&)> expected;
  };
  const Case cases[] = {
      {"chanport 2 turns off", outMidi(R"(<out5><chanport chan="2" val="2"/></out5>)"),
       [](TavuMateriel& h) { h.chanport[5][2] = 0; }},
      {"chanport 1 leaves on", outMidi(R"(<out6><chanport chan="4" val="1"/><chanport chan="15" val="0"/></out6>)"),
       [](TavuMateriel& h) { h.chanport[6][15] = 0; }},
      {"chanport outside the channels",
       outMidi(R"(<out5><chanport chan="16" val="0"/><chanport chan="-1" val="0"/>)"
               R"(<chanport val="0"/><chanport chan="x" val="0"/></out5>)"),
       [](TavuMateriel&) {}},
      {"chanport without val", outMidi(R"(<out5><chanport chan="6"/></out5>)"), [](TavuMateriel&) {}},
      {"thru", inMidi(R"(<thru chan="1" val="0"/><thru chan="15" val="1"/>)"),
       [](TavuMateriel& h) {
         h.thru[1] = 0;
         h.thru[15] = 1;
       }},
      {"thru outside the channels", inMidi(R"(<thru chan="16" val="0"/><thru val="0"/><thru chan="2"/>)"),
       [](TavuMateriel&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(loadText(document(c.hardware)));
    TavuMateriel expected;
    c.expected(expected);
    EXPECT_EQ(hardware().chanport, expected.chanport);
    EXPECT_EQ(hardware().thru, expected.thru);
  }
}

// The valid indexes run from 0 to one less than the number of curves, with -1 for none. With two
// curves, 1 is kept while 2 and 3 become -1; index 0 without any curve becomes -1 too.
TEST_F(HardwareDocumentTest, CurveIndexesBeyondTheCurvesBecomeNone) {
  struct Case {
    int curves;
    int index;
    int expected;
  };
  const Case cases[] = {{2, 3, -1}, {2, 2, -1}, {2, 1, 1}, {2, -1, -1}, {0, 0, -1}, {64, 63, 63}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " of " + std::to_string(c.curves));
    std::string index = std::to_string(c.index);
    // The same index goes into all four attributes, so one comparison checks the input and output
    // sides together.
    ASSERT_TRUE(
        loadText(document("<listefx>" + repeated("<fx/>", c.curves) + "</listefx>" + R"(<in><midi equalizerin=")" +
                          index + R"(" compressorin=")" + index + R"("/></in><out><midi equalizerout=")" + index +
                          R"(" compressorout=")" + index + R"("/></out>)")));
    EXPECT_EQ(std::vector<int>(
                  {hardware().equalizerin, hardware().compressorin, hardware().equalizerout, hardware().compressorout}),
              std::vector<int>(4, c.expected));
  }
}

// Each document lists more entries than its list can hold. The load must succeed with a full list
// and log one overflow message that names the entry's element.
TEST_F(HardwareDocumentTest, ListsKeepTheirCapacityAndLogWhatIsLeftOver) {
  struct Case {
    const char* entry;
    std::string hardware;
    // A function and not a number, because the count has to be read from the record that the load
    // puts in place.
    std::function<int()> count;
    int capacity;
  };
  const Case cases[] = {
      {"fx", "<listefx>" + repeated("<fx/>", 65) + "</listefx>", [this] { return hardware().curves.count(); },
       SliderList::kCapacity},
      {"key", "<in><listekey>" + repeated("<key/>", 130) + "</listekey></in>",
       [this] { return hardware().shortcuts.count(); }, ShortcutList::kCapacity},
      {"process", inMidi("<listeprocess>" + repeated("<process/>", 129) + "</listeprocess>"),
       [this] { return hardware().inputProcessors.count(); }, ProcessorList::kCapacity},
      {"balance", inMidi("<in2><listebalance>" + repeated("<balance/>", 17) + "</listebalance></in2>"),
       [this] { return hardware().balanceLists[2].count(); }, BalanceList::kCapacity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    LogCapture log;
    ASSERT_TRUE(loadText(document(c.hardware)));
    EXPECT_EQ(c.count(), c.capacity);
    EXPECT_EQ(log.count(wxLOG_Message, std::string("XML : ") + c.entry + " overflow"), 1);
  }
}

// An overlay adds its list entries after the existing ones and changes the fields it names, but
// the devices of all ports are reset, including those it does not mention.
TEST_F(HardwareDocumentTest, AnOverlayListingOnlyOut1KeepsTheRestButResetsEveryDevice) {
  TavuMateriel base = *full;
  // The lists are emptied first because a full one has no room for the overlay's entry. The curves
  // then get back three, so the added one becomes the fourth.
  base.curves.clear();
  base.inputProcessors.clear();
  for (int i = 0; i < 3; ++i) base.curves.insert(full->curves.at(i), -1);
  // Three curves remain, so the curve indexes have to lie below 3. The full record's 63, 10 and 20
  // would become -1 on loading; equalizerout is already 0.
  base.equalizerin = 2;
  base.compressorin = 1;
  base.compressorout = 2;
  currentSolution->hardware = cloneMateriel(&base);
  ASSERT_TRUE(loadText(document(R"(<listefx><fx><name>nouvelle</name></fx></listefx>)" +
                                    inMidi(R"(<listeprocess><process port="3"/></listeprocess>)") +
                                    outMidi(R"(<out1 val="Expandeur" vol="70"/>)"),
                                true)));
  TavuMateriel expected = base;
  expected.curves.insert(nullptr, -1)->name = "nouvelle";
  expected.inputProcessors.insert(nullptr, -1)->port = 3;
  expected.vol[1] = 70;
  // Inputs fall back to any free device and outputs to none. Only port 1 is named in the overlay,
  // and "Expandeur" is output device 1.
  expected.midiInDevice.fill(kAnyFreeDevice);
  expected.midiOutDevice.fill(-1);
  expected.midiOutDevice[1] = 1;
  expectSame(expected, hardware());
  EXPECT_TRUE(allDevicesFound);
}

// Takes three files away after the save, loads, saves again, puts them back and loads once more.
// The second load reads the file written while they were missing, so it succeeds only if their
// names went through that save.
TEST_F(HardwareDocumentTest, AFileNotHereIsKeptAsWrittenAndFoundAgainWhenItIsBack) {
  savedBytes(*full, true);
  std::filesystem::remove(folder.file("vsti2.dll"));
  std::filesystem::remove(folder.file("effet-out.fxp"));
  std::filesystem::remove(folder.file("joystick.so"));
  currentSolution->hardware = cloneMateriel(nullptr);
  ASSERT_TRUE(loadMaterielXml(path, allDevicesFound));
  TavuMateriel expected = *full;
  // The path becomes empty and the name moves to the Unresolved field exactly as the document has
  // it, which is the bare file name without the folder.
  expected.vsti[2].clear();
  expected.vstiUnresolved[2] = "vsti2.dll";
  expected.vsteoutfxp.clear();
  expected.vsteoutfxpUnresolved = "effet-out.fxp";
  expected.joystickDll.clear();
  expected.joystickDllUnresolved = "joystick.so";
  expectSame(expected, hardware());

  auto xml = saved(hardware());
  ASSERT_TRUE(xml);
  // Output port 7 holds VST slot 0, so slot 2 is port 9.
  EXPECT_EQ(valueOf(findChildElement(at(hardwareOf(*xml), {"out", "midi"}), "out9"), "vsti"), "vsti2.dll")
      << "the slot is written while its file is away";
  full_materiel::makeFiles(folder);
  ASSERT_TRUE(loadMaterielXml(path, allDevicesFound));
  expectSame(*full, hardware());
}

// Settings that belong to a plug-in or effect count only if the same element also names its file.
// Without the file, or with an empty name, the overlay must leave both the old file and its
// settings as they were.
TEST_F(HardwareDocumentTest, APluginsSettingsAreReadOnlyWithItsFile) {
  struct Case {
    const char* name;
    std::string hardware;
    bool include;
    std::function<void(TavuMateriel&)> expected;  // from the record before, with the devices reset
  };
  const Case cases[] = {
      {"a VST slot without vsti", outMidi(R"(<out7 vstdelayon="5" panvolumevsti="0"/>)"), true, [](TavuMateriel&) {}},
      {"a VST slot with an empty vsti", outMidi(R"(<out8 vsti="" vstdelayon="5" panvolumevsti="0"/>)"), true,
       [](TavuMateriel&) {}},
      {"a VST slot with its file", outMidi(R"(<out10 vsti="vsti0.dll" vstdelayon="5" panvolumevsti="0"/>)"), true,
       [this](TavuMateriel& h) {
         // Output port 10 is VST slot 3. The document gives a bare name, and the record receives
         // the path inside the document's folder.
         h.vsti[3] = folder.file("vsti0.dll");
         h.vstdelayon[3] = 5;
         h.panvolumevsti[3] = 0;
       }},
      {"a new record's slot without vsti", outMidi(R"(<out7 vstdelayon="5" panvolumevsti="1"/>)"), false,
       [](TavuMateriel& h) { h = TavuMateriel(); }},
      {"an effect's FXP without the effect", R"(<audio vsteinfxp="effet-out.fxp" vsteoutfxp="effet-in.fxp"/>)", true,
       [](TavuMateriel&) {}},
      {"an effect with an empty file", R"(<audio vstein="" vsteinfxp="effet-out.fxp"/>)", true, [](TavuMateriel&) {}},
      {"an effect with its file", R"(<audio vsteout="effet-in.dll" vsteoutfxp="effet-in.fxp"/>)", true,
       [this](TavuMateriel& h) {
         h.vsteout = folder.file("effet-in.dll");
         h.vsteoutfxp = folder.file("effet-in.fxp");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    currentSolution->hardware = cloneMateriel(full.get());
    ASSERT_TRUE(loadText(document(c.hardware, c.include)));
    TavuMateriel expected = *full;
    c.expected(expected);
    expected.midiInDevice.fill(kAnyFreeDevice);
    expected.midiOutDevice.fill(-1);
    // Compares the effect and audio groups alone, since the plug-in and effect settings of these
    // cases lie in them.
    EXPECT_EQ(full_materiel::effectsOf(hardware()), full_materiel::effectsOf(expected));
    EXPECT_EQ(full_materiel::audioOf(hardware()), full_materiel::audioOf(expected));
  }
}

// Two fields are missing from the saved file, and a load fills them with their defaults. For the
// reverb time that is the saved 500; an empty fileout comes back as "audio.wav", so emptiness
// itself is not kept.
TEST_F(HardwareDocumentTest, ValuesLeftUnwrittenReadBackAsTheirDefaults) {
  TavuMateriel source;
  source.fileout.clear();
  source.reverb_ReverbTime = 500;
  source.veloamplifier = 180;
  source.veloduration = 40;
  auto xml = saved(source);
  ASSERT_TRUE(xml);
  const wxXmlNode* audio = findChildElement(hardwareOf(*xml), "audio");
  ASSERT_NE(audio, nullptr);
  EXPECT_FALSE(audio->HasAttribute("fileout"));
  EXPECT_FALSE(audio->HasAttribute("reverb_ReverbTime"));
  ASSERT_TRUE(loadMaterielXml(path, allDevicesFound));
  EXPECT_EQ(hardware().fileout, "audio.wav");
  EXPECT_EQ(hardware().reverb_ReverbTime, 500);
  EXPECT_EQ(hardware().veloamplifier, 180) << "the shortcut list is written for no shortcut too";
  EXPECT_EQ(hardware().veloduration, 40);
}

// What the user sets on a port without a device, or on a row without an
// input, is kept although the device or the input is not there.
TEST_F(HardwareDocumentTest, SettingsOfPortsAndRowsWithoutTheirDeviceComeBack) {
  // One set with one programme is enough here: the question is whether the port is written at all,
  // not whether a full list survives.
  auto presets = [] {
    PresetList list;
    ProgrammeSet* set = list.insert(nullptr, -1);
    set->name = "Cordes";
    set->isPreset = 1;
    ProgrammeRecord* programme = set->programme.insert(nullptr, -1);
    programme->isPreset = 1;
    programme->prog = 48;
    return list;
  };
  struct Case {
    const char* name;
    std::function<void(TavuMateriel&)> set;
  };
  const Case cases[] = {
      {"balances of an in-port on any free device",
       [](TavuMateriel& h) {
         BalanceRecord balance = full_materiel::balance(3);
         h.balanceLists[2].insert(&balance, -1);
       }},
      {"the mask of an in-port on any free device",
       [](TavuMateriel& h) {
         h.inputMasks[0] = {0x90, 0x3C, 1};
       }},
      {"presets of a MIDI-out port on no device", [&](TavuMateriel& h) { h.portPresets[1] = presets(); }},
      {"the tuning of a MIDI-out port on no device", [](TavuMateriel& h) { h.portTunings[3].volumetrack = 90; }},
      {"a channel a MIDI-out port on no device leaves", [](TavuMateriel& h) { h.chanport[4][9] = 0; }},
      {"the volume of a MIDI-out port on no device", [](TavuMateriel& h) { h.vol[0] = 80; }},
      {"presets of a plug-in port with no plug-in", [&](TavuMateriel& h) { h.portPresets[11] = presets(); }},
      {"the tuning of a plug-in port with no plug-in",
       [](TavuMateriel& h) { h.portTunings[9].resetallcontroller = 1; }},
      {"a channel a plug-in port with no plug-in leaves", [](TavuMateriel& h) { h.chanport[10][0] = 0; }},
      {"an audio-instrument row without an input",
       [](TavuMateriel& h) {
         h.pitch[3] = 64;
         h.chanplay[3] = 2;
         h.chanpitch0[3] = 1;
       }},
      {"the programme set's name in a port's tuning",
       [](TavuMateriel& h) { h.portTunings[kSynthPort].listechantuning.name = "Orchestre"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each source is a default record with the changes of one case. The save has to notice them as
    // a reason to write a port or row that would otherwise be left out.
    TavuMateriel source;
    c.set(source);
    for (bool plain : {true, false}) {
      SCOPED_TRACE(plain ? "plain XML" : "ZIP");
      savedBytes(source, plain);
      // Removes the source from the current solution, so the comparison below sees what came from
      // the file.
      currentSolution->hardware = cloneMateriel(nullptr);
      LogCapture log;
      ASSERT_TRUE(loadMaterielXml(path, allDevicesFound));
      EXPECT_TRUE(allDevicesFound);
      expectSame(source, hardware());
      for (const LogCapture::Record& record : log.records()) ADD_FAILURE() << record.text;
    }
  }
}

// A failed load must change neither the record nor the flag. The cases are made from two good
// documents, one per container, and from a valid document that holds a user element but no
// hardware.
TEST_F(HardwareDocumentTest, AFileThatCannotBeReadLeavesTheRecordAndTheDeviceFlagAsTheyWere) {
  for (const UnreadableFile& c :
       unreadableFiles(savedBytes(*full, true), savedBytes(*full, false), "<sorvalinte><user/></sorvalinte>")) {
    SCOPED_TRACE(c.name);
    // Removes the file of the case before. When a case has no bytes, the file stays absent, and
    // that is what it tests.
    std::filesystem::remove(path);
    if (c.bytes) writeFile(path, *c.bytes);
    currentSolution->hardware = cloneMateriel(full.get());
    LogCapture log;
    // Both values are tried: with one alone, a load that set the flag to that same value would not
    // be noticed.
    for (bool flag : {false, true}) {
      allDevicesFound = flag;
      EXPECT_FALSE(loadMaterielXml(path, allDevicesFound));
      EXPECT_EQ(allDevicesFound, flag);
    }
    expectSame(*full, hardware());
  }
  currentSolution->hardware = cloneMateriel(full.get());
  allDevicesFound = false;
  // An empty path is not a failure: the load succeeds, gives a default record and leaves the flag
  // false.
  ASSERT_TRUE(loadMaterielXml("", allDevicesFound));
  EXPECT_FALSE(allDevicesFound);
  expectSame(TavuMateriel(), hardware());
  // Without a record there is nothing to write, and the save reports that by returning false.
  currentSolution->hardware.reset();
  EXPECT_FALSE(saveMaterielXml(true));
}

// A private JACK server with other clients on it and the JACK backend
// installed; stopped and started again within a test.
class HardwareDocumentJackMidi : public SolutionTest {
 protected:
  void SetUp() override {
    // Skipping in SetUp() keeps the test body from running, but TearDown() still does, so stop()
    // has to work when nothing was started.
    if (!JackServer::installed()) GTEST_SKIP() << "jackd is not installed: no JACK server to test against";
  }
  void TearDown() override { stop(); }

  // Starts the server first, then the clients in the given order, and the backend last. An ASSERT
  // in here leaves this function alone and the test body runs on, so the test checks the device
  // numbers itself before it uses them.
  void start(const std::vector<std::string>& clients) {
    server = std::make_unique<JackServer>();
    ASSERT_TRUE(server->waitReady()) << "jackd did not come up";
    for (const std::string& name : clients) {
      peers.push_back(std::make_unique<JackPeer>(name));
      ASSERT_TRUE(peers.back()->ok());
    }
    auto backend = std::make_unique<platform::midi::JackMidiBackend>();
    ASSERT_TRUE(backend->ok());
    platform::midi::installBackend(std::move(backend));
  }
  void stop() {
    // Undoes start() in the opposite order: the backend and the clients go while the server they
    // are connected to is still running.
    platform::midi::installBackend(nullptr);
    peers.clear();
    server.reset();
  }

  // Returns the first device with the name, or -1 if there is none. The number holds for the
  // backend installed now and has to be looked up again after a restart.
  static int device(Direction direction, const std::string& name) {
    for (int i = 0; i < platform::midi::deviceCount(direction); ++i)
      if (platform::midi::deviceName(direction, i) == name) return i;
    return -1;
  }

  TempFolder folder;
  // Declared before `peers`, so that the clients are destroyed first if the fixture goes away
  // without stop().
  std::unique_ptr<JackServer> server;
  std::vector<std::unique_ptr<JackPeer>> peers;
};

// Repeats the search by name with real JACK clients: a port saved on one run of the server has to
// reach the same client on the next, where the device numbers are different.
TEST_F(HardwareDocumentJackMidi, ASavedPortFindsItsClientAgainByNameAfterTheServerRestarts) {
  start({"peer-synth"});
  // A client's "in" port is an output device for this program, since that is where it sends, and
  // the client's "out" port is an input device.
  int output = device(Direction::output, "peer-synth:in");
  int input = device(Direction::input, "peer-synth:out");
  ASSERT_GE(output, 0);
  ASSERT_GE(input, 0);
  hardware().midiOutDevice[0] = output;
  hardware().midiInDevice[0] = input;
  currentSolution->filehardware = folder.file("Scene.tvm");
  ASSERT_TRUE(saveMaterielXml(false));
  stop();

  // Another client comes first this time, so the numbers differ.
  start({"peer-decoy", "peer-synth"});
  // Makes sure that the output number has really changed. If it had not, a port restored by its
  // old number would pass the check below.
  ASSERT_NE(device(Direction::output, "peer-synth:in"), output);
  currentSolution->hardware = cloneMateriel(nullptr);
  bool allDevicesFound = false;
  ASSERT_TRUE(loadMaterielXml(currentSolution->filehardware, allDevicesFound));
  EXPECT_TRUE(allDevicesFound);
  EXPECT_EQ(hardware().midiOutDevice[0], device(Direction::output, "peer-synth:in"));
  EXPECT_EQ(hardware().midiInDevice[0], device(Direction::input, "peer-synth:out"));
}
}  // namespace

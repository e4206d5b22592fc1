/*
 * Maps the hardware record to its document and back through nested tables: the root holds the
 * curves and the audio, out and in elements, and the two midi elements hold one field per port,
 * read and written through a MidiPort view. Saving walks the tables over the current solution's
 * record. Loading first opens the file, then installMateriel forgets the port devices, reads the
 * tree over the record and matches the stored device names with the installed ones. Checks that
 * need the whole record come last, in finishMateriel.
 */
#include "documents/hardware_document.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "documents/atomic_save.h"
#include "documents/document_file.h"
#include "documents/fx_elements.h"
#include "documents/hardware_audio_elements.h"
#include "documents/preset_lists_xml.h"
#include "documents/processor_elements.h"
#include "documents/shortcut_elements.h"
#include "documents/tuning_elements.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/solution.h"

namespace {
using M = TavuMateriel;
using HardwareField = Field<TavuMateriel>;

// Stands in `val` for an input port with device -1 and no kept name; reading turns it back into -1
// without looking for a device.
const char kNotConnected[] = "notconnected";
// Written for the own-sources port. Reading never compares it: that port gets device 0 whatever
// its `val` says.
const char kOwnSources[] = "keyboardin";

// The devices of one direction as the MIDI layer names them: the function
// gives the name of one and returns how many there are.
using DeviceNames = int (*)(int index, std::string& name);

std::string deviceName(DeviceNames names, int device) {
  std::string name;
  names(device, name);
  return name;
}

// The installed device named `wanted`, the highest-numbered when several
// are; -1 when none is.
int deviceNamed(DeviceNames names, const std::string& wanted) {
  std::string name;
  // The first call is made for its count, and the name it fills in is overwritten. Three devices
  // are tried as 2, 1, 0; with none the loop starts at -1 and does not run.
  for (int device = names(0, name) - 1; device >= 0; --device) {
    names(device, name);
    if (name == wanted) return device;
  }
  return -1;
}

// The device a port's stored name stands for on this machine. A name that
// no installed device has is reported and kept in `unmatched`.
int matchDevice(DeviceNames names, const std::string& name, std::optional<std::string>& unmatched,
                const char* message) {
  int device = deviceNamed(names, name);
  if (device < 0) {
    // The text functions below return this name when the port has no device, so a save on a
    // machine without the device writes the name back instead of losing it.
    unmatched = name;
    wxLogError(wxGetTranslation(message), wxString::FromUTF8(name));
  }
  return device;
}

// The files and settings of a VST instrument slot, read only together with
// a file: an empty or absent `vsti` leaves the slot as it was.
struct VstSlot {
  std::string file;
  std::string fileUnresolved;
  int delayon = 0;
  std::uint8_t panvolume = 0;

  // Copies the slot so that a read can change the copy freely; the record sees it only through
  // storeIn.
  static VstSlot of(const M& hardware, int slot) {
    return {hardware.vsti[slot], hardware.vstiUnresolved[slot], hardware.vstdelayon[slot],
            hardware.panvolumevsti[slot]};
  }
  // The file and its two settings go in together, so the record never holds a new plug-in with the
  // old one's settings.
  void storeIn(M& hardware, int slot) const {
    hardware.vsti[slot] = file;
    hardware.vstiUnresolved[slot] = fileUnresolved;
    hardware.vstdelayon[slot] = delayon;
    hardware.panvolumevsti[slot] = panvolume;
  }
};

// A MIDI port's element is read and written through this view: the port's
// fields in the record, its device as the text `val` names it by, and for
// a VST port a copy of its slot.
struct MidiPort {
  // The writer reaches the record only to read it.
  MidiPort(const M& source, int port, std::string deviceText = {})
      : hardware(const_cast<M*>(&source)), device(std::move(deviceText)) {
    // Output ports from kFirstVstPort on map to slots counted from 0. For lower ports the slot
    // stays empty and no field refers to it.
    if (port >= kFirstVstPort) slot = VstSlot::of(source, port - kFirstVstPort);
  }

  // Fields read through this pointer change the record at once, while `device` and `slot` wait for
  // finishRead. Copying the view copies the pointer, not the record, so the `before` that
  // readElement hands to finishRead shows the record as already changed; the port rules therefore
  // do not use it.
  M* hardware;
  std::string device;
  VstSlot slot;
};
using PortField = Field<MidiPort>;

template <typename T>
std::function<T&(MidiPort&)> ofPort(std::function<T&(M&)> access) {
  // Turns an accessor over the hardware record into one over the view, so the port tables can use
  // hardwareEntry and plain member pointers.
  return [access](MidiPort& port) -> T& { return access(*port.hardware); };
}

// The value a default record holds there.
template <typename T>
int defaultOf(const std::function<T&(M&)>& access) {
  // A whole record is built for one value, which is paid only while the static tables are being
  // made.
  M record;
  return access(record);
}

// The default matters although the attribute is always written: holdsSettings compares with it to
// tell whether the user changed the port.
PortField portInteger(std::string name, std::function<int&(M&)> access) {
  return PortField::integer(std::move(name), ofPort(access), defaultOf(access), WriteWhen::always);
}

PortField portFlag(std::string name, std::function<std::uint8_t&(M&)> access) {
  return PortField::flag(std::move(name), ofPort(access), defaultOf(access), WriteWhen::always);
}

void appendChannelValue(wxXmlNode* parent, const std::string& name, int channel, int value) {
  wxXmlNode* element = appendElement(parent, name);
  setIntAttribute(element, "chan", channel);
  setIntAttribute(element, "val", value);
}

// Hands every element named `name` from `first` on whose `chan` is a
// channel to `read`, with that channel; the others are ignored.
template <typename Read>
void readChannelValues(const wxXmlNode* first, const std::string& name, Read&& read) {
  for (const wxXmlNode* element = first; element; element = findNextSiblingElement(element, name)) {
    int channel = -1;
    // The check comes before the channel indexes an array: a `chan` of 16, or none, is skipped.
    // When a channel is listed twice, the later readable value stays.
    if (getLongAttr(element, "chan", channel) && channel >= 0 && channel < 16) read(element, channel);
  }
}

// The fields a port element holds beside its device, and what is read only
// with a plug-in file.
bool settingOfItsOwn(const PortField& field) {
  // A read takes the two VST settings only together with `vsti`, so they must not by themselves
  // cause an element to be written: they would be dropped on the next load.
  return field.name != "val" && field.name != "vstdelayon" && field.name != "panvolumevsti";
}

// Whether the user gave the port something a reader takes without its
// device: a port on no device is written for it, without `val`.
bool holdsSettings(const std::vector<PortField>& fields, const MidiPort& port) {
  // fieldWritten cannot answer this, because the integers and flags of a port are written always
  // and every port would seem to hold settings. Values are compared with their defaults instead;
  // text and path fields are not considered.
  MidiPort& source = const_cast<MidiPort&>(port);  // only read
  for (const PortField& field : fields) {
    if (!settingOfItsOwn(field)) continue;
    if ((field.type == FieldType::integer && field.integerOf(source) != field.defaultValue) ||
        (field.type == FieldType::flag && field.flagOf(source) != field.defaultValue) ||
        (field.type == FieldType::child && field.childPresent(port)))
      return true;
  }
  return false;
}

// The own-sources port counts as having a device whatever number the record holds for it.
bool inPortHasDevice(const M& hardware, int n) {
  return n == kOwnSourcesDevice || hardware.midiInDevice[n] != kAnyFreeDevice;
}

// `in`n: the device, the port's immediate pre-processor and its balances.
// A port on any free device has no `val`, which reads back as that.
ElementDescription<MidiPort> inPortElement(int n) {
  // The lambdas capture `n` by value because the description outlives this call.
  ElementDescription<MidiPort> description{
      .name = "in" + std::to_string(n),
      .fields =
          {
              PortField::text(FieldType::text, "val", &MidiPort::device, WriteWhen::always)
                  .writtenOnlyIf([n](const MidiPort& port) { return inPortHasDevice(*port.hardware, n); }),
              portInteger("mask", [n](M& hardware) -> int& { return hardware.inputMasks[n].mask; }),
              portInteger("maskvalue", [n](M& hardware) -> int& { return hardware.inputMasks[n].maskvalue; }),
              portFlag("maskthru", [n](M& hardware) -> std::uint8_t& { return hardware.inputMasks[n].maskthru; }),
              PortField::custom(
                  "listebalance",
                  [n](wxXmlNode* parent, const MidiPort& port, const ElementContext& context) {
                    // The list element goes in first and the balances beneath it; reading goes
                    // down the same way, from the list to its first balance.
                    writeEntries(appendElement(parent, "listebalance"), port.hardware->balanceLists[n],
                                 balanceElement(), context);
                  },
                  [n](const wxXmlNode* list, MidiPort& port, const ElementContext& context) {
                    readEntries(findChildElement(list, balanceElement().name), port.hardware->balanceLists[n],
                                balanceElement(), context);
                  },
                  [n](const MidiPort& port) { return !port.hardware->balanceLists[n].empty(); }),
          },
      .finishRead =
          [n](const wxXmlNode* element, MidiPort& port, const MidiPort&) {
            // Without `val` the port keeps the device it had before the read, which during a load
            // is the one set by forgetPortDevices.
            if (!element->HasAttribute("val")) return;
            M& hardware = *port.hardware;
            // Cleared before the match, so that a name kept earlier does not outlive a successful
            // one; matchDevice fills it again only on failure.
            hardware.midiInUnmatched[n].reset();
            if (n == kOwnSourcesDevice)
              hardware.midiInDevice[n] = 0;
            else if (port.device == kNotConnected)
              hardware.midiInDevice[n] = -1;
            else
              hardware.midiInDevice[n] = matchDevice(getMidiInDeviceName, port.device, hardware.midiInUnmatched[n],
                                                     "Port Midi In %s non connecte");
          },
  };
  // The condition carries its own copy of the fields. A reference to the local description would
  // dangle once it is returned, and the copy can be taken only when the fields are complete, hence
  // the separate assignment.
  description.writtenIf = [n, fields = description.fields](const MidiPort& port) {
    return inPortHasDevice(*port.hardware, n) || holdsSettings(fields, port);
  };
  return description;
}

std::string inDeviceText(const M& hardware, int n) {
  if (n == kOwnSourcesDevice) return kOwnSources;
  // An installed device is written by its current name, not its number, because numbers may differ
  // between machines. A stored name that found no device has left -1 here and is returned by the
  // last line.
  if (int device = hardware.midiInDevice[n]; device >= 0) return deviceName(getMidiInDeviceName, device);
  return hardware.midiInUnmatched[n].value_or(kNotConnected);
}

std::string outDeviceText(const M& hardware, int p) {
  // From kMidiOutDevices on, `val` is a number read and written straight in the record, so these
  // ports need no text.
  if (p >= kMidiOutDevices) return {};
  if (int device = hardware.midiOutDevice[p]; device >= 0) return deviceName(getMidiOutDeviceName, device);
  // The empty text stands for a port on no device; outPortHasDevice is false for it, so no `val`
  // is written.
  return hardware.midiOutUnmatched[p].value_or("");
}

// Tells the three kinds of output port apart: a device port needs a device or a kept name, a port
// between those and the VST ports always counts, and a VST port needs a plug-in file, found or
// kept as text.
bool outPortHasDevice(const M& hardware, int p) {
  if (p < kMidiOutDevices) return hardware.midiOutDevice[p] != -1 || hardware.midiOutUnmatched[p].has_value();
  if (p < kFirstVstPort) return true;
  int slot = p - kFirstVstPort;
  return hasFile(hardware.vsti[slot], hardware.vstiUnresolved[slot]);
}

// Builds the table for one port number, whose kind decides which fields it gets. The order of the
// pushes is the order in the file, so a field inserted here moves the ones after it in saved
// documents.
std::vector<PortField> outPortFields(int p) {
  std::vector<PortField> fields;
  // Device ports store a name that finishRead must still match; for the others the integer goes
  // directly into `midiOutDevice`.
  if (p < kMidiOutDevices)
    fields.push_back(PortField::text(FieldType::text, "val", &MidiPort::device, WriteWhen::always)
                         .writtenOnlyIf([p](const MidiPort& port) { return outPortHasDevice(*port.hardware, p); }));
  else
    fields.push_back(portInteger("val", hardwareEntry(&M::midiOutDevice, p)));
  fields.push_back(portFlag("localoff", hardwareEntry(&M::localoff, p)));
  fields.push_back(portFlag("generalmidi", hardwareEntry(&M::generalmidi, p)));
  fields.push_back(portFlag("porton", hardwareEntry(&M::porton, p)));
  fields.push_back(portInteger("finetune", hardwareEntry(&M::finetune, p)));
  fields.push_back(portInteger("delayport", hardwareEntry(&M::delayport, p)));
  fields.push_back(portInteger("vol", hardwareEntry(&M::vol, p)));
  // One port alone carries the settings of the built-in synthesizer, which are single members of
  // the record rather than array entries.
  if (p == kSynthPort) {
    fields.push_back(portInteger("bassddbsustain", &M::bassddbsustain));
    fields.push_back(portInteger("bassvolsustain", &M::bassvolsustain));
    fields.push_back(portFlag("hqsf2", &M::hqsf2));
    fields.push_back(PortField::path("bassmidisf2", ofPort<std::string>(&M::bassmidisf2),
                                     ofPort<std::string>(&M::bassmidisf2Unresolved), WriteWhen::always));
  }
  if (p >= kFirstVstPort) {
    // These three fields work on the view's copy of the slot. If they wrote to the record, an
    // element without `vsti` could change the delay of a plug-in it does not name.
    fields.push_back(PortField::path(
        "vsti", [](MidiPort& port) -> std::string& { return port.slot.file; },
        [](MidiPort& port) -> std::string& { return port.slot.fileUnresolved; }));
    int slot = p - kFirstVstPort;
    // The default is the record's for this slot, not the initial value in VstSlot, which only
    // fills the views of ports without a slot.
    fields.push_back(PortField::integer(
        "vstdelayon", [](MidiPort& port) -> int& { return port.slot.delayon; },
        defaultOf(hardwareEntry(&M::vstdelayon, slot)), WriteWhen::always));
    fields.push_back(PortField::flag(
        "panvolumevsti", [](MidiPort& port) -> std::uint8_t& { return port.slot.panvolume; },
        defaultOf(hardwareEntry(&M::panvolumevsti, slot)), WriteWhen::always));
  }
  // The tuning is read and written in place in the record, with the shared tuning table.
  fields.push_back(PortField::child<Tuning>([p](MidiPort& port) -> Tuning& { return port.hardware->portTunings[p]; },
                                            tuningElement()));
  fields.push_back(PortField::custom(
      "progs",
      [p](wxXmlNode* parent, const MidiPort& port, const ElementContext& context) {
        writeProgs(parent, port.hardware->portPresets[p], context);
      },
      [p](const wxXmlNode* progs, MidiPort& port, const ElementContext& context) {
        readProgs(progs, port.hardware->portPresets[p], context);
      },
      [p](const MidiPort& port) { return !port.hardware->portPresets[p].empty(); }));
  // Only the channels the port does not handle, highest first.
  fields.push_back(PortField::custom(
      "chanport",
      [p](wxXmlNode* parent, const MidiPort& port, const ElementContext&) {
        // With channels 3 and 9 unhandled, the port gets two elements: `chan` 9, then `chan` 3,
        // each with `val` 0.
        for (int channel = 15; channel >= 0; --channel)
          if (!port.hardware->chanport[p][channel]) appendChannelValue(parent, "chanport", channel, 0);
      },
      [p](const wxXmlNode* first, MidiPort& port, const ElementContext&) {
        // Channels that are not listed keep their value, so what an absent element means depends
        // on the record the read starts from.
        readChannelValues(first, "chanport", [&](const wxXmlNode* element, int channel) {
          getBoolAttr(element, "val", port.hardware->chanport[p][channel]);
        });
      },
      [p](const MidiPort& port) {
        // Also consulted by holdsSettings: a single unhandled channel is enough for a port without
        // a device to be written.
        for (std::uint8_t handled : port.hardware->chanport[p])
          if (!handled) return true;
        return false;
      }));
  return fields;
}

// A port on no device, or on no plug-in, has no `val` (no `vsti`).
ElementDescription<MidiPort> outPortElement(int p) {
  ElementDescription<MidiPort> description{
      .name = "out" + std::to_string(p),
      .fields = outPortFields(p),
      .finishRead =
          [p](const wxXmlNode* element, MidiPort& port, const MidiPort&) {
            M& hardware = *port.hardware;
            // Runs after the fields, when `device` holds the text. Ports with a numeric `val` are
            // left out, since their number is already in the record.
            if (p < kMidiOutDevices && element->HasAttribute("val")) {
              hardware.midiOutUnmatched[p].reset();
              hardware.midiOutDevice[p] = matchDevice(getMidiOutDeviceName, port.device, hardware.midiOutUnmatched[p],
                                                      "Port Midi Out %s non connecte");
            }
            // The attribute is tested, not the slot's path: a plug-in missing on this machine
            // leaves the path empty but its text kept, and must still replace the slot's old file.
            if (p >= kFirstVstPort && attributeNamesFile(element, "vsti"))
              port.slot.storeIn(hardware, p - kFirstVstPort);
          },
  };
  // Takes a copy of the fields for the same reason as in inPortElement.
  description.writtenIf = [p, fields = description.fields](const MidiPort& port) {
    return outPortHasDevice(*port.hardware, p) || holdsSettings(fields, port);
  };
  return description;
}

// A port's element under `midi`, through its view.
HardwareField portField(const ElementDescription<MidiPort>& description, int number,
                        std::string (*deviceText)(const M&, int)) {
  // Keeps a reference to the description, so it must be given one from the static port lists. The
  // field always reports itself present; writeElement then asks the description's `writtenIf`,
  // which decides whether the element appears.
  return HardwareField::custom(
      description.name,
      [&description, number, deviceText](wxXmlNode* parent, const M& hardware, const ElementContext& context) {
        writeElement(parent, description, MidiPort(hardware, number, deviceText(hardware, number)), context);
      },
      [&description, number](const wxXmlNode* element, M& hardware, const ElementContext& context) {
        // The view starts without device text, and finishRead looks at that text only when the
        // element has a `val`.
        MidiPort port(hardware, number);
        readElement(element, description, port, context);
      },
      [](const M&) { return true; });
}

// The list is complete before it is returned, so the references portField takes are not
// invalidated by the vector growing.
const std::vector<ElementDescription<MidiPort>>& inPortElements() {
  static const std::vector<ElementDescription<MidiPort>> ports = [] {
    std::vector<ElementDescription<MidiPort>> list;
    for (int n = 0; n < kMidiInPorts; ++n) list.push_back(inPortElement(n));
    return list;
  }();
  return ports;
}

const std::vector<ElementDescription<MidiPort>>& outPortElements() {
  static const std::vector<ElementDescription<MidiPort>> ports = [] {
    std::vector<ElementDescription<MidiPort>> list;
    for (int p = 0; p < kOutputPorts; ++p) list.push_back(outPortElement(p));
    return list;
  }();
  return ports;
}

// Nests an element in the document without nesting the data: parent and child work on the same
// record. The description is kept by reference and has to outlive the field.
HardwareField within(const ElementDescription<M>& description) {
  return HardwareField::child<M>([](M& hardware) -> M& { return hardware; }, description);
}

// Sixteen elements, channel 0 first.
HardwareField thruField() {
  return HardwareField::custom(
      "thru",
      [](wxXmlNode* parent, const M& hardware, const ElementContext&) {
        for (int channel = 0; channel < 16; ++channel)
          appendChannelValue(parent, "thru", channel, hardware.thru[channel]);
      },
      [](const wxXmlNode* first, M& hardware, const ElementContext&) {
        // Values are taken as they come; the limit of 0 to 2 is applied by finishMateriel.
        readChannelValues(first, "thru", [&](const wxXmlNode* element, int channel) {
          getLongAttr(element, "val", hardware.thru[channel]);
        });
      },
      [](const M&) { return true; });
}

const ElementDescription<M>& inMidiElement() {
  static const ElementDescription<M> description{
      .name = "midi",
      .fields =
          [] {
            std::vector<HardwareField> fields{
                hardwareFlag("mixthru", &M::mixthru),
                hardwareInteger("defaultin", &M::defaultin),
                hardwareInteger("equalizerin", &M::equalizerin),
                hardwareInteger("compressorin", &M::compressorin),
                hardwareFlag("clockin", &M::clockin),
                processListField(&M::inputProcessors),
            };
            // Inputs stand in the file from the highest port down to 0, unlike the outputs, which
            // ascend. Reading finds each element by name, so the order does not affect which port
            // gets it.
            for (int n = kMidiInPorts - 1; n >= 0; --n)
              fields.push_back(portField(inPortElements()[n], n, inDeviceText));
            fields.push_back(thruField());
            return fields;
          }(),
  };
  return description;
}

const ElementDescription<M>& outMidiElement() {
  static const ElementDescription<M> description{
      .name = "midi",
      .fields =
          [] {
            std::vector<HardwareField> fields{
                hardwareFlag("setgeneralmidi", &M::setgeneralmidi),
                hardwareInteger("delaylegato", &M::delaylegato),
                hardwareFlag("doublenoteoff", &M::doublenoteoff),
                hardwareInteger("maxextensioncanal", &M::maxextensioncanal),
                hardwareInteger("defaultout", &M::defaultout),
                hardwareInteger("equalizerout", &M::equalizerout),
                hardwareInteger("compressorout", &M::compressorout),
                hardwareFlag("clockout", &M::clockout),
                hardwareInteger("clockresolution", &M::clockresolution),
                hardwareFlag("optmisechan", &M::optmisechan),
                processListField(&M::outputProcessors),
            };
            // Each field is tied to its port number twice, by the description and by the number
            // for the view; the two must agree.
            for (int p = 0; p < kOutputPorts; ++p) fields.push_back(portField(outPortElements()[p], p, outDeviceText));
            return fields;
          }(),
  };
  return description;
}

const ElementDescription<M>& inElement() {
  static const ElementDescription<M> description{
      .name = "in",
      .fields =
          {
              processListField(&M::thruProcessors),
              // Written for no shortcut too, so that the velocity values last.
              within(keyListElement<M>(EmptyKeyList::written)),
              within(inMidiElement()),
              within(joystickElement()),
          },
  };
  return description;
}

// Wraps the output ports one level deeper, so that both directions can have a `midi` element with
// different fields.
const ElementDescription<M>& outElement() {
  static const ElementDescription<M> description{.name = "out", .fields = {within(outMidiElement())}};
  return description;
}

// Values the engine indexes or divides with; a document's value outside
// its range is refused and the field keeps the one it had.
struct LimitedValue {
  // Serves only the log message; the value is reached through the accessor, whatever the attribute
  // is called.
  std::string name;
  std::function<int&(M&)> value;
  int min;
  int max;
};

const std::vector<LimitedValue>& limitedValues() {
  static const std::vector<LimitedValue> values = [] {
    // -1 stands for no curve, hence the lower limit of four of these. Their upper limit depends on
    // how many curves were read, so it stays open here and is applied at the end of
    // finishMateriel.
    std::vector<LimitedValue> list{
        {"equalizerin", &M::equalizerin, -1, INT_MAX},        {"compressorin", &M::compressorin, -1, INT_MAX},
        {"equalizerout", &M::equalizerout, -1, INT_MAX},      {"compressorout", &M::compressorout, -1, INT_MAX},
        {"clockresolution", &M::clockresolution, 1, INT_MAX},
    };
    for (int joystick = 0; joystick < 2; ++joystick)
      list.push_back({"velo" + std::to_string(joystick), hardwareEntry(&M::joyVeloAxis, joystick), 0, 5});
    // The array has one entry per channel, so a single bad channel is refused and the other
    // fifteen keep what was read.
    for (int channel = 0; channel < 16; ++channel)
      list.push_back({"thru " + std::to_string(channel), hardwareEntry(&M::thru, channel), 0, 2});
    return list;
  }();
  return values;
}

// Belongs to the root element, so it runs after every nested element was read, and `before` is a
// full copy of the record from before the read. If `thru` of channel 3 is read as 7, it returns to
// its old value and "thru 3" is logged.
void finishMateriel(const wxXmlNode*, M& hardware, const M& before) {
  std::string refused;
  for (const LimitedValue& limited : limitedValues()) {
    int& value = limited.value(hardware);
    if (value >= limited.min && value <= limited.max) continue;
    value = limited.value(const_cast<M&>(before));  // only read
    refused += (refused.empty() ? "" : ", ") + limited.name;
  }
  // Refused values are collected into one message instead of one each.
  if (!refused.empty()) wxLogMessage("XML : values out of range ignored (%s)", wxString::FromUTF8(refused));
  // Comes after the restoring above, since an old index put back may not fit the new curve list
  // either. With three curves, 2 is kept and 4 becomes -1.
  for (int M::*curve : {&M::equalizerin, &M::compressorin, &M::equalizerout, &M::compressorout})
    if (hardware.*curve >= hardware.curves.count()) hardware.*curve = -1;
}

// Every load sets every port's device, whether its file lists the port or
// not.
void forgetPortDevices(M& hardware) {
  // Input ports fall back to any free device and outputs to none, which is what a missing `val`
  // means for each. The kept names must go as well, or everyDeviceFound would count one from the
  // previous document.
  hardware.midiInDevice.fill(kAnyFreeDevice);
  hardware.midiOutDevice.fill(-1);
  hardware.midiInUnmatched.fill(std::nullopt);
  hardware.midiOutUnmatched.fill(std::nullopt);
}

// Only names that were looked for and not found count; a port deliberately left without a device
// does not make the result false.
bool everyDeviceFound(const M& hardware) {
  for (const std::optional<std::string>& name : hardware.midiInUnmatched)
    if (name) return false;
  for (const std::optional<std::string>& name : hardware.midiOutUnmatched)
    if (name) return false;
  return true;
}
}  // namespace

// The field order sets the file order: curves, audio, out, in. The nested descriptions are statics
// too, so the references held here stay valid.
const ElementDescription<TavuMateriel>& materielElement() {
  static const ElementDescription<M> description{
      .name = "hardware",
      .fields =
          {
              fxListField(&M::curves),
              within(audioElement()),
              within(outElement()),
              within(inElement()),
          },
      .finishRead = finishMateriel,
  };
  return description;
}

void writeMateriel(wxXmlNode* parent, const TavuMateriel* hardware, const ElementContext& context) {
  // A null record writes nothing and leaves the parent as it was.
  if (hardware) writeElement(parent, materielElement(), *hardware, context);
}

bool saveMaterielXml(bool plainXml) {
  // Without a solution or its hardware record the save fails before any file is touched.
  if (!currentSolution || !currentSolution->hardware) return false;
  const std::string& path = currentSolution->filehardware;
  std::unique_ptr<wxXmlDocument> document = newDocumentXml(DocumentRoot::settings);
  // Stored paths are formed for the folder of the file being written, so the context must come
  // from the same path as the save below.
  writeMateriel(document->GetRoot(), currentSolution->hardware.get(), ElementContext{documentFolderOf(path)});
  return saveDocumentFile(*document, path, plainXml);
}

// Touches no record, so it can run while the engine plays; the element name tells the opener which
// document to expect.
OpenedDocument openMaterielFile(const std::string& path) { return openDocumentFile(path, materielElement().name); }

// `allDevicesFound` is set only when the element is actually read. After a failure before that it
// keeps the caller's value, so check the returned result first.
bool installMateriel(const OpenedDocument& opened, bool& allDevicesFound) {
  if (!currentSolution) return false;
  return installDocumentRecord(opened, Overlay::allowed, currentSolution->hardware, cloneMateriel,
                               [&allDevicesFound](const wxXmlNode& element, M& hardware, const std::string& folder) {
                                 // Must come before the read, which changes devices only for ports
                                 // with a `val`; done afterwards, it would erase the matches.
                                 forgetPortDevices(hardware);
                                 readElement(&element, materielElement(), hardware, ElementContext{folder});
                                 allDevicesFound = everyDeviceFound(hardware);
                                 // Missing devices do not fail the load: the record is accepted
                                 // and the caller learns of them through `allDevicesFound`.
                                 return true;
                               });
}

// Runs both steps in a row; a caller that wants the file parsed before it pauses the engine calls
// them separately.
bool loadMaterielXml(const std::string& path, bool& allDevicesFound) {
  return installMateriel(openMaterielFile(path), allDevicesFound);
}

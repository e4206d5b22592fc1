#include "panel/midi_port_pages.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "engine/midi/channel_messages.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_options.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/records/materiel.h"
#include "engine/records/utilisateur.h"
#include "engine/solution.h"
#include "panel/shared_controls.h"

namespace {
// Shown as it stands, in every language.
constexpr const char* kNoDevice = "(No device)";

constexpr const char* kMaskLabel = "Masque pre-processeur";
constexpr const char* kValueLabel = "Valeur pre-processeur";
constexpr const char* kTuningLabel = "Accord";
constexpr const char* kLatencyLabel = "Latence";
constexpr const char* kChannelsLabel = "Canaux geres";
constexpr const char* kDefaultInLabel = "Canal Midi In par defaut";
constexpr const char* kDefaultOutLabel = "Canal Midi Out par defaut";

using DeviceName = int (*)(int index, std::string& name);
constexpr int kDevicePorts = 5;  // the ports with a device of their own

TavuMateriel& hardwareOf(const PageContext& context) { return *static_cast<TavuMateriel*>(context.record); }
int portOf(const PageContext& context) { return static_cast<int>(context.record2); }

std::string translated(const char* id) { return wxGetTranslation(id).utf8_string(); }
std::string formatted(const char* id, int value) { return wxString::Format(wxGetTranslation(id), value).utf8_string(); }

std::string label(const char* text) { return std::string("label:") + text; }
std::string restriction(int channel) { return "restriction" + std::to_string(channel); }
std::string thruChannel(int channel) { return "thruChannel" + std::to_string(channel); }

// The name of an installed device; empty for one that is not (or no
// longer) there.
std::string deviceName(DeviceName name, int device) {
  std::string text;
  if (device >= 0) name(device, text);
  return text;
}

// The devices offered to `port`: those of no other port, and always the
// port's own, even when a document gave it to two ports.
void refillDevices(ChoiceList& list, DeviceName name, int count, const int* devices, int port) {
  for (int device = 0; device < count; ++device) {
    bool taken = false;
    for (int other = 0; other < kDevicePorts; ++other)
      if (other != port && devices[other] == device && devices[port] != device) taken = true;
    std::string text = deviceName(name, device);
    if (!taken && !text.empty()) list.push_back(std::move(text));
  }
}

// The index of the installed device of that name, among the first `count`
// as they are named now; -1 when none is.
int deviceNamed(DeviceName name, int count, const std::string& text) {
  for (int device = 0; device < count; ++device)
    if (deviceName(name, device) == text) return device;
  return -1;
}

std::string hex(int value) { return wxString::Format("%x", static_cast<unsigned>(value)).utf8_string(); }

void saveHex(const PageValues& values, const std::string& name, int& field) {
  if (const std::optional<int> number = parseHexInt(values.at(name).text)) field = *number;
}
}  // namespace

ControlSpec portFineTuningSpec(const std::string& help) {
  // The engine takes the user's and the port's tuning together within
  // -8192..8191: the spin offers only what keeps the sum inside.
  const TavuSolution* solution = currentSolution;
  const int userFine = solution && solution->user ? solution->user->finetune : 0;
  const int fineMax = std::min(16380, 8191 - userFine);
  const int fineMin = std::min(fineMax, std::max(-16380, -8192 - userFine));
  ControlSpec spec = focused({"finetuning", 2074, ControlKind::spin, "", help, fineMin, fineMax});
  spec.live = true;
  return spec;
}

void sendPortFineTuning(int port, int value) {
  TavuSolution* solution = currentSolution;
  if (solution && solution->user) sendFineTuning(port, solution->user->finetune, value);
}

std::optional<int> parseHexInt(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long long number = std::strtoll(start, &end, 16);
  if (end == start || *end != '\0' || errno == ERANGE || number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<int>(number);
}

PageDescription midiInPage(const PageContext& context) {
  PageDescription page;
  page.type = pageMidiIn;
  const TavuMateriel& hw = hardwareOf(context);
  const int port = portOf(context);
  std::string none;
  const int deviceCount = getMidiInDeviceName(0, none);
  // The page's own list: the panel's shared one stays as it is.
  // Its default names the device the port took for it, while open.
  const std::string inUse = hw.midiInDevice[port] == kAnyFreeDevice ? openMidiInDeviceName(port) : std::string();
  ChoiceList devices = {defaultDeviceEntry(inUse), kNoDevice};
  refillDevices(devices, getMidiInDeviceName, deviceCount, hw.midiInDevice.data(), port);
  if (deviceCount == 0)
    page.notices.push_back(
        {translated("Connectez un clavier MIDI sur votre ordinateur"), translated("Pas de Midi-In")});

  page.controls = {
      choiceSpec("portMidiIn", 2026, ChoiceListId::none,
                 "Liste des ports Midi-In detectes. Un port Midi-In relie en general l'ordinateur a un clavier "
                 "synthetiseur ou a un clavier maitre, par un cable MIDI ou USB.\n"
                 "Le clavier peut etre equilibre en jouant la frappe la plus douce et la plus forte de chaque touche "
                 "(page d'equilibrage du clavier)."),
      labelSpec(kMaskLabel),
      focused({"txtmasque", 2027, ControlKind::text, "",
               "Masque de pre-processeur immediat de messages entrants, 3 octets en hexa, permettant de "
               "selectionner les bits determinants pour le pre_processeur, si different de 0.\n"
               "Exemple : 0F0000 fait un masque sur le canal Midi."}),
      labelSpec(kValueLabel),
      focused({"txtvaleur", 2028, ControlKind::text, "",
               "Valeur de decision du pre-processeur immediat de messages entrants, 3 octets en hexa, apres "
               "application du masque sur le message.\n"
               "Exemple : (avec le msque cite en exemple) 080000 selectionne tous les messages ayant comme canal "
               "8(+1)"}),
      checkSpec("cxthru", 2029, "thru pre-processeur",
                "Si coche et si la valeur pre-processeur immediat est bonne, effetuee un thru tel-quel (sans "
                "extension de canal, processeurs, ...). Si decoche, le met a la poubelle."),
  };
  page.grids = {{1, 5, false, {{"portMidiIn"}}},
                {2, 3, false, {{label(kMaskLabel), "txtmasque"}, {label(kValueLabel), "txtvaleur"}, {"cxthru", ""}}}};

  page.fill = [deviceCount, devices](const PageContext& context, PageValues& values) {
    const TavuMateriel& hw = hardwareOf(context);
    const int port = portOf(context);
    const int device = hw.midiInDevice[port];
    const std::string name = deviceName(getMidiInDeviceName, device);
    values["portMidiIn"].items = devices;
    if (device == kAnyFreeDevice) {
      values["portMidiIn"].text = devices.front();
    } else if (device < 0) {
      values["portMidiIn"].text = kNoDevice;
    } else if (device < deviceCount && !name.empty()) {
      values["portMidiIn"].text = name;
    } else {
      values.notify({formatted("Le port Midi-In  #%d n'est pas connecte", device), translated("Midi-In")});
      // Shown as none; the record keeps its device until the user picks one.
      values["portMidiIn"].text = kNoDevice;
    }
    const InputMask& mask = hw.inputMasks[port];
    values["cxthru"].number = mask.maskthru;
    values["txtvaleur"].text = hex(mask.maskvalue);
    values["txtmasque"].text = hex(mask.mask);
  };
  page.save = [deviceCount, devices](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    TavuMateriel& hw = hardwareOf(context);
    const int port = portOf(context);
    // A device that left the machine, or one the document named but this
    // machine lacks, is kept until the user chooses another.
    if (values.changed("portMidiIn")) {
      const std::string& chosen = values.at("portMidiIn").text;
      if (chosen == devices.front())
        hw.midiInDevice[port] = kAnyFreeDevice;
      else if (chosen == kNoDevice)
        hw.midiInDevice[port] = -1;
      else
        hw.midiInDevice[port] = deviceNamed(getMidiInDeviceName, deviceCount, chosen);
      hw.midiInUnmatched[port].reset();
    }
    InputMask& mask = hw.inputMasks[port];
    mask.maskthru = values.ticked("cxthru") ? 1 : 0;
    saveHex(values, "txtvaleur", mask.maskvalue);
    saveHex(values, "txtmasque", mask.mask);
    effects.hardwareChanged = true;
    return true;
  };
  return page;
}

PageDescription midiOutPage(const PageContext& context) {
  PageDescription page;
  page.type = pageMidiOut;
  const TavuMateriel& hw = hardwareOf(context);
  const int port = portOf(context);
  std::string none;
  const int deviceCount = getMidiOutDeviceName(0, none);
  ChoiceList devices = {kNoDevice};
  refillDevices(devices, getMidiOutDeviceName, deviceCount, hw.midiOutDevice.data(), port);
  if (deviceCount == 0)
    page.notices.push_back(
        {translated("Connecter un expandeur MIDI materiel ou logiciel, ou un piano numerique sur votre ordinateur"),
         translated("Pas de Midi Out")});

  const ControlSpec fineTuning = portFineTuningSpec(
      "Accord fin du LA4 de ce port. Se rajoute a l'accord global utilisateur.\n\n"
      "16000 = 1/2 ton\n1000 est une valeur perceptible communement.");
  const int fineMin = fineTuning.min;
  const int fineMax = fineTuning.max;
  page.controls = {
      choiceSpec("portMidiOut", 2026, ChoiceListId::none,
                 "Liste des ports Midi-Out detectes. Un port Midi-Out relie en general l'ordinateur a un "
                 "synthetiseur MIDI, par un cable MIDI ou USB."),
      focused(checkSpec("localoff", 2027, "Envoi d'une commande \"LocalOff\"",
                        "Quand un piano numerique avec ses propres sons est connecte, son clavier doit etre "
                        "deconnecte de son generateur de sons : la commande Local Off le fait.\n"
                        "Verifier que le piano accepte cette commande.")),
      focused(checkSpec("gm", 2028, "Envoi d'une commande \"General Midi\"",
                        "Envoie au synthetiseur la commande qui le met en mode General Midi, avec sa numerotation "
                        "commune des instruments.\n"
                        "Verifier que le module de sons suit cette norme.")),
      labelSpec(kTuningLabel),
      fineTuning,
      labelSpec(kLatencyLabel),
      focused({"delayport", 2031, ControlKind::spin, "",
               "Latence en ms de l'expandeur : delai entre le Note-On et le demarrage reelle du son.", 0, 500}),
      focused(checkSpec("portOn", 2032, "Port utilise", "Port utilise ou non.")),
      labelSpec(kChannelsLabel),
  };
  std::vector<std::string> channels{label(kChannelsLabel)};
  for (int channel = 0; channel < 16; ++channel) {
    page.controls.push_back(checkSpec(restriction(channel), 2040, std::to_string(channel + 1), ""));
    channels.push_back(restriction(channel));
  }
  page.grids = {
      {1, 5, false, {{"portMidiOut"}}},
      {2,
       4,
       false,
       {{"portOn", "localoff"}, {"gm", ""}, {label(kTuningLabel), "finetuning"}, {label(kLatencyLabel), "delayport"}}},
      {17, 5, false, {channels}}};

  page.fill = [deviceCount, devices](const PageContext& context, PageValues& values) {
    const TavuMateriel& hw = hardwareOf(context);
    const int port = portOf(context);
    const int device = hw.midiOutDevice[port];
    const std::string name = deviceName(getMidiOutDeviceName, device);
    values["portMidiOut"].items = devices;
    if (device < 0) {
      values["portMidiOut"].text = kNoDevice;
    } else if (device < deviceCount && !name.empty()) {
      values["portMidiOut"].text = name;
    } else {
      values.notify({formatted("Le port Midi-Out #%d n'est pas connecte", device), translated("Midi Out")});
      values["portMidiOut"].text = kNoDevice;
    }
    values["finetuning"].number = hw.finetune[port];
    values["delayport"].number = hw.delayport[port];
    values["portOn"].number = hw.porton[port];
    values["localoff"].number = hw.localoff[port];
    values["gm"].number = hw.generalmidi[port];
    for (int channel = 0; channel < 16; ++channel) values[restriction(channel)].number = hw.chanport[port][channel];
  };
  page.save = [deviceCount, fineMin, fineMax](const PageContext& context, const PageValues& values,
                                              SaveEffects& effects) {
    TavuMateriel& hw = hardwareOf(context);
    const int port = portOf(context);
    hw.porton[port] = values.ticked("portOn") ? 1 : 0;
    if (values.changed("portMidiOut")) {
      hw.midiOutDevice[port] = deviceNamed(getMidiOutDeviceName, deviceCount, values.at("portMidiOut").text);
      hw.midiOutUnmatched[port].reset();
    }
    hw.localoff[port] = values.ticked("localoff") ? 1 : 0;
    hw.finetune[port] = savedSpin(values, "finetuning", hw.finetune[port], 0, fineMin, fineMax);
    hw.delayport[port] = savedSpin(values, "delayport", hw.delayport[port], 0, 0, 500);
    hw.generalmidi[port] = values.ticked("gm") ? 1 : 0;
    for (int channel = 0; channel < 16; ++channel)
      hw.chanport[port][channel] = values.ticked(restriction(channel)) ? 1 : 0;
    effects.hardwareChanged = true;
    return true;
  };
  page.onSlide = [](const PageContext& context, const std::string& control, int value) {
    if (control == "finetuning") sendPortFineTuning(portOf(context), value);
  };
  return page;
}

PageDescription defaultChannelsPage() {
  PageDescription page;
  page.type = pageDefaultChannels;
  page.rowGap = 2;
  page.controls = {
      labelSpec(kDefaultInLabel),
      focused({"defaultIn", 2026, ControlKind::spin, "",
               "Canal Midi-In utilise pour les notes de Selecteurs, ou le canal Midi-In n'est pas specifie "
               "explicitement.",
               1, 16, true}),
      labelSpec(kDefaultOutLabel),
      focused({"defaultOut", 2027, ControlKind::spin, "",
               "Canal Midi-Out utilise pour les notes jouees, ou le canal Midi-Out n'est pas specifie "
               "explicitement.",
               1, 16, true}),
  };
  page.rows = {{label(kDefaultInLabel), "defaultIn"}, {label(kDefaultOutLabel), "defaultOut"}};
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuMateriel& hw = hardwareOf(context);
    values["defaultIn"].number = hw.defaultin + 1;
    values["defaultOut"].number = hw.defaultout + 1;
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    TavuMateriel& hw = hardwareOf(context);
    hw.defaultin = savedSpin(values, "defaultIn", hw.defaultin, 1, 1, 16);
    hw.defaultout = savedSpin(values, "defaultOut", hw.defaultout, 1, 1, 16);
    return true;
  };
  return page;
}

PageDescription midiThruPage() {
  PageDescription page;
  page.type = pageMidiThru;
  PageGrid modes{5, 8, false, {}};
  auto channelLabel = [](int channel) { return formatted("Canal%d", channel + 1); };
  for (int channel = 0; channel < 16; ++channel) {
    page.controls.push_back(labelSpec(channelLabel(channel)));
    ControlSpec mode = choiceSpec(thruChannel(channel), 2027, ChoiceListId::thruMode, "");
    mode.focus = false;
    page.controls.push_back(mode);
  }
  for (int channel = 0; channel < 8; ++channel)
    modes.rows.push_back({"label:" + channelLabel(channel), thruChannel(channel), "",
                          "label:" + channelLabel(channel + 8), thruChannel(channel + 8)});
  page.controls.push_back(
      focused(checkSpec("mixthru", 2027, "Mixage des velocites des notes thru",
                        "Si desactivee, la velocite des notes transmises en mode Thru est seulement corrigee par le "
                        "curseur Maitre de la table de mixage utilsateur.\n Si activee, le curseur du canal de la "
                        "note est aussi utilise.")));
  page.grids = {modes, {1, 5, false, {{"mixthru"}}}};
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuMateriel& hw = hardwareOf(context);
    values["mixthru"].number = hw.mixthru;
    for (int channel = 0; channel < 16; ++channel)
      values[thruChannel(channel)].text = choiceEntry(context.list(ChoiceListId::thruMode), hw.thru[channel]);
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    TavuMateriel& hw = hardwareOf(context);
    hw.mixthru = values.ticked("mixthru") ? 1 : 0;
    for (int channel = 0; channel < 16; ++channel)
      hw.thru[channel] =
          savedChoice(values, thruChannel(channel), context.list(ChoiceListId::thruMode), hw.thru[channel]);
    setLegatoDelay(hw.delaylegato);
    return true;
  };
  return page;
}

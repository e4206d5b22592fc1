/*
 * Builds the settings pages for the soundfont synthesiser and for one plug-in instrument slot.
 * Each page lists its controls and grids, then supplies callbacks: fill copies the hardware record
 * into the page values, and save copies them back and asks for the hardware change to take effect.
 * Latency, channels, fine tuning and volume exist for both kinds of port, so fillPort and savePort
 * handle them for either page. A font or plug-in file that cannot be found shows as blank, and
 * save leaves its stored name alone unless the user changed the field. Fine tuning is also sent to
 * the port while its slider moves.
 */
#include "panel/instrument_pages.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/midi/port_numbers.h"
#include "engine/records/materiel.h"
#include "panel/midi_port_pages.h"
#include "panel/plugin_choice.h"
#include "panel/shared_controls.h"
#include "ui/config_store.h"

namespace {
// These names are the keys shared by the controls, the grids and the page values. A name changed
// in one place only would separate a control from its value.
constexpr const char* kSynthOn = "basson";
constexpr const char* kOwnFontBox = "cxbBasssf2";
constexpr const char* kOwnFont = "txtBasssf2";
constexpr const char* kHighQuality = "bassHqSF2";
constexpr const char* kSustainBank = "dbSustain";
constexpr const char* kSustainVolume = "volSustain";
constexpr const char* kPluginOn = "cbvstion";
constexpr const char* kPluginFile = "txtvstidll";
constexpr const char* kStartDelay = "delayon";
constexpr const char* kPanVolume = "cbpanvolume";
constexpr const char* kFineTuning = "finetuning";
constexpr const char* kLatency = "delayport";
constexpr const char* kVolume = "cbvol";

constexpr const char* kTuningLabel = "Accord";
constexpr const char* kLatencyLabel = "Latence";
constexpr const char* kSustainBankLabel = "Bank pour le sustain";
constexpr const char* kSustainVolumeLabel = "Volume pour le sustain";
constexpr const char* kVolumeLabel = "Volume sortie audio";
constexpr const char* kChannelsLabel = "Canaux geres";
constexpr const char* kPluginFileLabel = "Fichier contenant le VSTi";
constexpr const char* kStartDelayLabel = "Delai de mise en route";

constexpr const char* kTuningHelp =
    "Accord fin du LA4 de ce port. Se rajoute a l'accord global utilisateur.\n16000 = 1/2 ton\n1000 est une valeur "
    "perceptible communement.";
constexpr const char* kLatencyHelp =
    "Permet de regler la simultaneite des sons si il y a plusieurs expandeurs.\nCette valeur permet de specifier la "
    "latence en ms de l'expandeur : delai entre le Note-On et le demarrage reelle du son.\n";
constexpr const char* kVolumeHelp = "Valeur du volume audio (a baisser en cas de stauration). Comprise entre 0 et 127.";

// File dialogs on Linux match extensions by case; plug-ins are shared
// libraries here.
constexpr const char* kSoundfontFiles = "SF2 files (*.sf2, *.sf3)|*.sf2;*.SF2;*.sf3;*.SF3";
constexpr const char* kPluginFiles = "VSTi files (*.so)|*.so;*.SO";

// The limits serve both the control and savedSpin, so what can be entered and what is stored keep
// the same range.
constexpr int kLatencyMax = 500;
constexpr int kStartDelayMax = 5000;
// The lowest bank equals kNoHarmonicsBank, so the spin can show the value that followFontBoxes
// sets for no harmonics.
constexpr int kBankMin = -1;
constexpr int kLevelMax = 127;

// The harmonics that go with the default bank in high quality, and none.
constexpr int kHarmonicsVolume = 50;
constexpr int kHarmonicsBank = 64;
constexpr int kNoHarmonicsVolume = 0;
constexpr int kNoHarmonicsBank = -1;

// The record arrives untyped; both pages must be opened on a TavuMateriel.
TavuMateriel& hardwareOf(const PageContext& context) { return *static_cast<TavuMateriel*>(context.record); }
// Meaningful for the plug-in page only, where it selects one of the slots. The soundfont page has
// a fixed port and does not call it.
int slotOf(const PageContext& context) { return static_cast<int>(context.record2); }

// Grid cells refer to a label by this prefix followed by its text, so the text given here must be
// the same as the one given to labelSpec.
std::string label(const char* text) { return std::string("label:") + text; }
// Channels count from 0 in names and in the record but from 1 on screen: "restriction9" is the box
// labelled 10.
std::string restriction(int channel) { return "restriction" + std::to_string(channel); }

ControlSpec spinSpec(const char* name, int id, int min, int max, const char* help) {
  return focused({name, id, ControlKind::spin, "", help, min, max});
}
ControlSpec sliderSpec(const char* name, int id, const char* help) {
  return focused({name, id, ControlKind::slider, "", help, 0, kLevelMax});
}
ControlSpec fileSpec(const char* name, const char* wildcard, const char* help) {
  // Both pages have a single file field, so the same id serves each of them.
  ControlSpec spec{name, 2027, ControlKind::file, "Choisir un fichier", help};
  spec.wildcard = wildcard;
  return spec;
}

// The label and the sixteen boxes of the channels a port handles, which
// have no help.
void addChannelBoxes(PageDescription& page, int id) {
  std::vector<std::string> row{label(kChannelsLabel)};
  page.controls.push_back(labelSpec(kChannelsLabel));
  for (int channel = 0; channel < 16; ++channel) {
    // All sixteen boxes share the id passed in; their names are what tells them apart.
    page.controls.push_back(checkSpec(restriction(channel), id, std::to_string(channel + 1), ""));
    row.push_back(restriction(channel));
  }
  // Seventeen columns: the label and sixteen boxes on one row. This is a grid of its own, so the
  // narrow boxes do not share columns with the fields above.
  page.grids.push_back({17, 5, false, {row}});
}

// What both pages show of their output port.
void fillPort(const TavuMateriel& hw, int port, PageValues& values) {
  // The port indexes arrays that cover every output port, not just the plug-in slots.
  values[kLatency].number = hw.delayport[port];
  for (int channel = 0; channel < 16; ++channel) values[restriction(channel)].number = hw.chanport[port][channel];
  values[kFineTuning].number = hw.finetune[port];
  values[kVolume].number = hw.vol[port];
}

void savePort(const PageValues& values, const ControlSpec& tuning, TavuMateriel& hw, int port) {
  // Each field passes its stored value to savedSpin along with its limits. The tuning limits come
  // from the very spec that built the control, not from a second copy of the numbers.
  hw.finetune[port] = savedSpin(values, kFineTuning, hw.finetune[port], 0, tuning.min, tuning.max);
  hw.delayport[port] = savedSpin(values, kLatency, hw.delayport[port], 0, 0, kLatencyMax);
  for (int channel = 0; channel < 16; ++channel)
    hw.chanport[port][channel] = values.ticked(restriction(channel)) ? 1 : 0;
  // The zero after the stored value is the offset between the shown and the stored number; these
  // fields are shown as they are stored.
  hw.vol[port] = savedSpin(values, kVolume, hw.vol[port], 0, 0, kLevelMax);
}

// The sustain harmonics that follow the two font boxes. The own-file
// field is enabled exactly while its box is ticked, so a box whose tick
// differs from its field's state is the one the user just changed.
void followFontBoxes(const PageContext&, PageValues& values) {
  // References are taken because the enabled flags are both read, as the previous state, and
  // written, as the new one.
  ControlValue& file = values[kOwnFont];
  ControlValue& highQuality = values[kHighQuality];
  const bool ownFont = values.ticked(kOwnFontBox);
  bool harmonics = values.ticked(kHighQuality);
  // Ticking the own-file box while its field is disabled enters this branch: the field opens, the
  // high-quality box is greyed and the harmonics go to volume 0, bank -1. Once the field is
  // enabled, a second call with the same tick does not enter it again.
  if (ownFont && !file.enabled) {
    file.enabled = true;
    highQuality.enabled = false;
    harmonics = false;
  } else if (!ownFont && file.enabled) {
    // Unticking the own-file box returns to the default bank: the path is cleared, high quality is
    // enabled and ticked, and the harmonics become volume 50, bank 64.
    file.enabled = false;
    file.text.clear();
    highQuality.enabled = true;
    highQuality.number = 1;
    harmonics = true;
  }
  // Both sustain values are written on every call. When neither branch ran, the high-quality tick
  // alone decides: ticked gives 50 and 64, unticked gives 0 and -1.
  values[kSustainVolume].number = harmonics ? kHarmonicsVolume : kNoHarmonicsVolume;
  values[kSustainBank].number = harmonics ? kHarmonicsBank : kNoHarmonicsBank;
}

}  // namespace

PageDescription sf2SynthPage() {
  PageDescription page;
  page.type = pageSf2Synth;
  // Built once, then used as the control and captured by save for its limits.
  const ControlSpec tuning = portFineTuningSpec(kTuningHelp);
  page.controls = {
      focused(checkSpec(kSynthOn, 2026, "Utilisation du synthetiseur SF2",
                        "Permet d'utiliser le synthetiseur logiciel SF2 BASS embarque. A utiliser si il n'y a pas "
                        "d'expandeur de qualite connecte.")),
      checkSpec(kOwnFontBox, 2169, "Fichier soundfont SF2",
                "Si selectionne, le fichier de sound-font selectionne sera utilise a la place du Dozidariv Ozeri "
                "livre par defaut."),
      focused(fileSpec(kOwnFont, kSoundfontFiles,
                       "Nom du fichier contenant les sons a jouer, au format soundfont SF2.\nCette banque de sons "
                       "remplacera celle de piano fournie par defaut.")),
      focused(checkSpec(kHighQuality, 2168, "Haute Qualite de Dozidariv Ozeri",
                        "A decocher si l'ordinateur a des difficultes  a utiliser la banque de son Dozidariv Ozeri de "
                        "Haute Qualite (craquement dans le son, latence, ...)")),
      labelSpec(kTuningLabel),
      tuning,
      labelSpec(kLatencyLabel),
      spinSpec(kLatency, 2031, 0, kLatencyMax, kLatencyHelp),
      labelSpec(kSustainBankLabel),
      spinSpec(kSustainBank, 2033, kBankMin, 127,
               "Banque de sons differente, utilisee pour generer des harmoniques tant que la pedale de sustain est "
               "enfoncee.\nLa valeur est relative a la banque de la note jouee ; le numero de programme de la note "
               "jouee doit exister dans cette banque.\nSi la valeur est positive, la banque doit etre donnee avant "
               "tout changement de programme."),
      labelSpec(kSustainVolumeLabel),
      sliderSpec(kSustainVolume, 2016,
                 "Volume des harmoniques generees tant que la pedale de sustain est enfoncee, multiplie ensuite par "
                 "la valeur de la pedale.\nZero supprime la generation des harmoniques.\nCe reglage peut aussi etre "
                 "change par canal en cours de jeu, dans les changements de programme, avec le controleur 112."),
      labelSpec(kVolumeLabel),
      sliderSpec(kVolume, 2015, kVolumeHelp),
  };
  // The first grid holds the on/off box by itself; the second pairs each label or box with its
  // field in two columns. A new control needs a place in a grid as well as in the list above.
  page.grids = {{1, 5, false, {{kSynthOn}}},
                {2,
                 4,
                 false,
                 {{kOwnFontBox, kOwnFont},
                  {kHighQuality, ""},
                  {label(kTuningLabel), kFineTuning},
                  {label(kLatencyLabel), kLatency},
                  {label(kSustainBankLabel), kSustainBank},
                  {label(kSustainVolumeLabel), kSustainVolume},
                  {label(kVolumeLabel), kVolume}}}};
  addChannelBoxes(page, 2040);

  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuMateriel& hw = hardwareOf(context);
    values[kSynthOn].number = hw.porton[kSynthPort] != 0;
    values[kHighQuality].number = hw.hqsf2 != 0;
    // The box is ticked only if the stored font exists as a file. A missing one gives an unticked
    // box and an empty field, just as when no font is set.
    const bool ownFont = isFile(hw.bassmidisf2);
    values[kOwnFontBox].number = ownFont;
    values[kOwnFont].text = ownFont ? hw.bassmidisf2 : std::string();
    // The field's state has to match the tick from the start, because followFontBoxes finds out
    // what changed by comparing the two.
    values[kOwnFont].enabled = ownFont;
    values[kHighQuality].enabled = !ownFont;
    values[kSustainVolume].number = hw.bassvolsustain;
    values[kSustainBank].number = hw.bassddbsustain;
    fillPort(hw, kSynthPort, values);
  };
  // The tuning spec is captured by value, as the local one is gone by the time the user saves.
  page.save = [tuning](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    TavuMateriel& hw = hardwareOf(context);
    hw.porton[kSynthPort] = values.ticked(kSynthOn) ? 1 : 0;
    hw.hqsf2 = values.ticked(kHighQuality) ? 1 : 0;
    // A font that is not here (gone since, or named by a document from
    // elsewhere) stays until the user sets the font anew.
    if (values.changed(kOwnFontBox) || values.changed(kOwnFont)) {
      // Unticking stores an empty path. The unresolved name is dropped in either case, because the
      // user's new choice replaces it.
      hw.bassmidisf2 = values.ticked(kOwnFontBox) ? values.at(kOwnFont).text : std::string();
      hw.bassmidisf2Unresolved.clear();
    }
    // The font boxes set the harmonics as the user's choice.
    const bool harmonicsSet = values.changed(kOwnFontBox) || values.changed(kHighQuality);
    // When a font box changed, the sustain numbers on the page are stored directly, including
    // those followFontBoxes wrote. Otherwise savedSpin weighs the page against the stored value
    // and the limits. Example: unticking the own-file box stores volume 50 and bank 64 unless the
    // user then adjusts them.
    const auto sustain = [&](const char* name, int stored, int min) {
      return harmonicsSet ? values.at(name).number : savedSpin(values, name, stored, 0, min, kLevelMax);
    };
    hw.bassvolsustain = sustain(kSustainVolume, hw.bassvolsustain, 0);
    // The bank's lower limit is -1 where the volume's is 0, hence the limit passed to the lambda.
    hw.bassddbsustain = sustain(kSustainBank, hw.bassddbsustain, kBankMin);
    savePort(values, tuning, hw, kSynthPort);
    // Set on every save, even if no field differs from before.
    effects.hardwareChanged = true;
    return true;
  };
  page.onCheck = followFontBoxes;
  page.onSlide = [](const PageContext&, const std::string& control, int value) {
    // Tuning is the one slider acted on here; volume and sustain wait for save.
    if (control == kFineTuning) sendPortFineTuning(kSynthPort, value);
  };
  return page;
}

PageDescription vstiOutputPage() {
  PageDescription page;
  page.type = pageVstiOutput;
  // Same arrangement as on the soundfont page: one spec for the control and for the limits used by
  // save.
  const ControlSpec tuning = portFineTuningSpec(kTuningHelp);
  page.controls = {
      focused(checkSpec(kPluginOn, 2026, "Utilisation du synthetiseur VSTi",
                        "Permet d'utiliser le synthetiseur logiciel VSTi.")),
      labelSpec(kPluginFileLabel),
      focused(fileSpec(kPluginFile, kPluginFiles,
                       "Nom du fichier DLL contenant le syntehtiseur VSTi. Ce VSTi doit etre un instrument VST avec "
                       "une simple sortie stereo, acceptant les notes MIDI.")),
      labelSpec(kTuningLabel),
      tuning,
      labelSpec(kStartDelayLabel),
      spinSpec(kStartDelay, 2033, 0, kStartDelayMax,
               "Certains VSTi necessitent un delai d'initialisation avant d'etre utilise.\nAugmenter ce delai en cas "
               "de probleme a l'initialsation du VSTi."),
      labelSpec(kLatencyLabel),
      spinSpec(kLatency, 2031, 0, kLatencyMax, kLatencyHelp),
      focused(checkSpec(kPanVolume, 2032, "Volume et balance geres par le VSTi",
                        "Si le VSTi ne sait par gerer les messages Midi de controle 7 (Volume) et 10 (balance), "
                        "decocher cette option pout les gerer au niveau du mixeur audio.")),
      labelSpec(kVolumeLabel),
      sliderSpec(kVolume, 2019, kVolumeHelp),
  };
  page.grids = {{1, 5, false, {{kPluginOn}}},
                {2,
                 4,
                 false,
                 {{label(kPluginFileLabel), kPluginFile},
                  {label(kTuningLabel), kFineTuning},
                  {label(kStartDelayLabel), kStartDelay},
                  {label(kLatencyLabel), kLatency},
                  {kPanVolume, ""},
                  {label(kVolumeLabel), kVolume}}}};
  // The channel grid is added after the others, so it follows them in the page's list of grids.
  addChannelBoxes(page, 2034);

  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuMateriel& hw = hardwareOf(context);
    const int slot = slotOf(context);
    // Two indexes are in use. Arrays covering all ports take port, those for plug-ins alone take
    // slot: slot 2 reads vsti[2] but porton[kFirstVstPort + 2]. Swapping them would edit another
    // instrument's settings.
    const int port = kFirstVstPort + slot;
    values[kPluginOn].number = hw.porton[port] != 0;
    // A plug-in file that cannot be found shows as an empty field. The stored path is untouched,
    // and save relies on changed to tell this blank from one the user made.
    values[kPluginFile].text = isFile(hw.vsti[slot]) ? hw.vsti[slot] : std::string();
    values[kStartDelay].number = hw.vstdelayon[slot];
    values[kPanVolume].number = hw.panvolumevsti[slot] != 0;
    fillPort(hw, port, values);
  };
  page.save = [tuning](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    TavuMateriel& hw = hardwareOf(context);
    const int slot = slotOf(context);
    const int port = kFirstVstPort + slot;
    hw.porton[port] = values.ticked(kPluginOn) ? 1 : 0;
    hw.panvolumevsti[slot] = values.ticked(kPanVolume) ? 1 : 0;
    // A plug-in that is not here stays until the user names another.
    if (values.changed(kPluginFile)) {
      // An emptied field counts as a change too and clears the stored path.
      hw.vsti[slot] = values.at(kPluginFile).text;
      hw.vstiUnresolved[slot].clear();
    }
    hw.vstdelayon[slot] = savedSpin(values, kStartDelay, hw.vstdelayon[slot], 0, 0, kStartDelayMax);
    // Takes the port, not the slot, since these settings belong to the output port.
    savePort(values, tuning, hw, port);
    effects.hardwareChanged = true;
    return true;
  };
  page.onSlide = [](const PageContext& context, const std::string& control, int value) {
    // The slot is read from the context at each move, so one page description serves whichever
    // slot is open.
    if (control == kFineTuning) sendPortFineTuning(kFirstVstPort + slotOf(context), value);
  };
  page.onPick = [](const PageContext& context, const std::string& picker, PageValues& values) {
    // Only a file picked in the dialog is passed on; a path that reached the field in another way
    // does not trigger the call.
    if (picker == kPluginFile && context.pickedInDialog) allowPluginChosenInDialog(values.at(kPluginFile).text);
  };
  return page;
}

/*
 * Describes two pages that edit the hardware record: one for the audio output, one for the audio
 * instrument's inputs. Each builder lists the controls and their layout, then attaches callbacks:
 * fill copies the record into the control values, onCheck updates greying and dependent fields,
 * and save writes the values back. Controls are found by name, so the specs, the layout and the
 * callbacks must use the same names. The effect library and its settings file pass through shared
 * helpers, which member pointers direct to the right fields. A stored device or effect file that
 * is not found shows as default or none, and stays in the record while its controls are left
 * alone.
 */
#include "panel/audio_pages.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/midi/port_numbers.h"
#include "engine/neighbours.h"
#include "engine/records/materiel.h"
#include "panel/plugin_choice.h"
#include "panel/shared_controls.h"
#include "ui/config_store.h"

namespace {
// Shown as it stands, in every language.
constexpr const char* kNoDevice = "(No device)";
// A stored device number plus this is its position in the list: -2 gives 0, -1 gives 1, and device
// 0 gives 2.
constexpr int kLeadingEntries = 2;  // the two entries before the devices

constexpr const char* kDriver = "cbBassasio";
constexpr const char* kOutputChannel = "cbchanAsio";
constexpr const char* kDriverSettings = "bprogasio";
constexpr const char* kDelay = "bassdelay";
constexpr const char* kRecording = "txtaudiorecord";
constexpr const char* kVolume = "cbvol";
constexpr const char* kInstrumentOn = "cbasioinon";

// Both pages use these four names, so one set of effect helpers serves either; the numeric ids
// differ and are passed in by each page.
constexpr const char* kEffectBox = "cxbvste";
constexpr const char* kEffect = "txtvste";
constexpr const char* kPresetBox = "cxbvstefxp";
constexpr const char* kPreset = "txtvstefxp";

// A label control is named after its text, so the same constant goes to labelSpec() and, through
// label(), to the layout.
constexpr const char* kDriverLabel = "Interface audio Asio";
constexpr const char* kChannelLabel = "Canal Asio Sortie";
constexpr const char* kDelayLabel = "Delai audio non ASIO en ms";
constexpr const char* kRecordingLabel = "Fichier d'enregistrement audio-out";
constexpr const char* kVolumeLabel = "Volume sortie audio";

// File dialogs on Linux match extensions by case.
constexpr const char* kEffectFiles = "VSTeOut (*.so)|*.so;*.SO";
constexpr const char* kPresetFiles = "FXP (*.fxp)|*.fxp;*.FXP";
constexpr const char* kRecordingFiles = "PCM file (*.wav)|*.wav;*.WAV";

// With no configuration to ask, the engine plays the default device with
// this delay.
constexpr int kUnconfiguredDelay = 45;

// The cast checks nothing: these pages must be given a context whose record is a TavuMateriel.
TavuMateriel& hardwareOf(const PageContext& context) { return *static_cast<TavuMateriel*>(context.record); }

// Page values and specs hold UTF-8 in std::string, so wx strings are converted here, once, on
// their way in.
std::string translated(const char* id) { return wxGetTranslation(id).utf8_string(); }
std::string formatted(const char* id, int value) { return wxString::Format(wxGetTranslation(id), value).utf8_string(); }
std::string label(const std::string& text) { return "label:" + text; }

// Rows count from 0 and are appended to the stem as they are. A stem's own final 0 stays: row 3
// gives "cbinAudioInput3" but "cbinAudioPitch03".
std::string rowName(const char* stem, int row) { return stem + std::to_string(row); }
std::string inputName(int row) { return rowName("cbinAudioInput", row); }
std::string playName(int row) { return rowName("cbinAudioChanPlay", row); }
std::string pitchName(int row) { return rowName("cbinAudioPitch0", row); }
std::string referenceName(int row) { return rowName("cbinAudioChanPitch0", row); }
// The result is both the text shown and the name of the label, so the spec and the layout must ask
// for the same row. It counts from 1: row 0 reads "Canal instrument audio 1" before translation.
std::string rowLabel(int row) { return formatted("Canal instrument audio %d", row + 1); }

ControlSpec spinSpec(const std::string& name, int id, int min, int max, const char* help) {
  return focused({name, id, ControlKind::spin, "", help, min, max, true});
}
ControlSpec fileSpec(const char* name, int id, const char* wildcard, const char* help) {
  ControlSpec spec{name, id, ControlKind::file, "Choisir un fichier", help};
  spec.wildcard = wildcard;
  return spec;
}

// The effect of one page: its library and the settings file read with it.
struct EffectFields {
  // These are pointers to members, not strings: hw.*fields.file reaches the output's or the
  // instrument's path in whichever record is at hand. Each path has an unresolved companion that
  // saveEffect() clears when it replaces the path.
  std::string TavuMateriel::*file;
  std::string TavuMateriel::*fileUnresolved;
  std::string TavuMateriel::*preset;
  std::string TavuMateriel::*presetUnresolved;
};
constexpr EffectFields kOutputEffect{&TavuMateriel::vsteout, &TavuMateriel::vsteoutUnresolved,
                                     &TavuMateriel::vsteoutfxp, &TavuMateriel::vsteoutfxpUnresolved};
constexpr EffectFields kInstrumentEffect{&TavuMateriel::vstein, &TavuMateriel::vsteinUnresolved,
                                         &TavuMateriel::vsteinfxp, &TavuMateriel::vsteinfxpUnresolved};

std::vector<ControlSpec> effectSpecs(int boxId, int fileId, int presetBoxId, int presetId, const char* boxLabel,
                                     const char* boxHelp, const char* fileHelp, const char* presetHelp) {
  return {
      focused(checkSpec(kEffectBox, boxId, boxLabel, boxHelp)),
      fileSpec(kEffect, fileId, kEffectFiles, fileHelp),
      focused(checkSpec(kPresetBox, presetBoxId, "Reglage du VSTe au format FXP",
                        "Si selectionne, le fichier FXP contenant des reglages specifique au VSTe sera charge a "
                        "l'initialisation.")),
      fileSpec(kPreset, presetId, kPresetFiles, presetHelp),
  };
}

// A library or settings file that is not here shows as none.
void fillEffect(const TavuMateriel& hw, const EffectFields& fields, PageValues& values) {
  const bool effect = isFile(hw.*fields.file);
  // The settings file counts only with a library that is found. If the library is missing, both
  // boxes show unticked even when the settings file exists. The record is not touched here, so
  // both paths survive being shown as none.
  const bool preset = effect && isFile(hw.*fields.preset);
  values[kEffectBox].number = effect;
  values[kEffect].text = effect ? hw.*fields.file : std::string();
  values[kEffect].enabled = effect;
  values[kPresetBox].number = preset;
  values[kPresetBox].enabled = effect;
  values[kPreset].text = preset ? hw.*fields.preset : std::string();
  values[kPreset].enabled = preset;
}

void followEffectBoxes(PageValues& values) {
  const bool effect = values.ticked(kEffectBox);
  // The settings box keeps its own tick while it is greyed, so the effect's tick has to be tested
  // with it. Ticking the effect again brings that tick back into force, but with an empty path.
  const bool preset = effect && values.ticked(kPresetBox);
  values[kEffect].enabled = effect;
  if (!effect) values[kEffect].text.clear();
  values[kPresetBox].enabled = effect;
  values[kPreset].enabled = preset;
  if (!preset) values[kPreset].text.clear();
}

// A path the controls could not show (its file is not here) stays until
// the user changes what it belongs to; unticking the effect drops both.
void saveEffect(TavuMateriel& hw, const EffectFields& fields, const PageValues& values) {
  const bool effect = values.ticked(kEffectBox);
  const bool effectChanged = values.changed(kEffectBox) || values.changed(kEffect);
  // A missing library was filled in as unticked and empty. Without this test, saving an untouched
  // page would overwrite its path with that empty text.
  if (effectChanged) {
    hw.*fields.file = effect ? values.at(kEffect).text : std::string();
    (hw.*fields.fileUnresolved).clear();
  }
  // Three things rewrite the settings path: the effect was switched off, its own box changed, or
  // its own path changed. Choosing another library while the effect stays on does not by itself
  // alter the stored settings path.
  if ((effectChanged && !effect) || values.changed(kPresetBox) || values.changed(kPreset)) {
    hw.*fields.preset = effect && values.ticked(kPresetBox) ? values.at(kPreset).text : std::string();
    (hw.*fields.presetUnresolved).clear();
  }
}

// Only the effect's library is a plug-in; a preset file is data.
void allowChosenEffect(const PageContext& context, const std::string& picker, const PageValues& values) {
  // A path that did not come from the file dialog is not passed on, nor is a pick made for another
  // control.
  if (picker == kEffect && context.pickedInDialog) allowPluginChosenInDialog(values.at(kEffect).text);
}

// The low-latency devices as they are installed now, after the two
// entries that stand for -2 and -1.
ChoiceList driverEntries() {
  ChoiceList entries = {defaultDeviceEntry(defaultAudioDeviceInUse()), kNoDevice};
  std::string name;
  // The call's return value is the number of devices; this first call is made for that count, and
  // the name it may fill in is overwritten in the loop.
  const int count = getAsioDeviceName(0, name);
  for (int index = 0; index < count; ++index) {
    getAsioDeviceName(index, name);
    entries.push_back(name);
  }
  // With no low-latency device installed the list is just the two leading entries, so the
  // positions for -2 and -1 exist in any case.
  return entries;
}

// What the engine plays with when the document leaves the device to the
// configuration.
int configuredDelay() {
  // The driver is read because the service hands out both values together, but it is not used.
  // Without that service the delay stays at 45.
  int driver = -1, delay = kUnconfiguredDelay;
  if (auto read = neighbours().shell.readAudioDriverSettings) read(driver, delay);
  return delay;
}

// -2: the configuration's device; -1: the default device; 0 or more: a
// low-latency device, with its channels.
void followDriver(PageValues& values, int driver) {
  // With -2 all three are greyed, with -1 the delay alone is open, and from 0 up the channel and
  // the settings button are open. The page's onCheck recognises "(default)" by the delay and the
  // channel being greyed together, so a change here must keep that combination unique to -2.
  values[kOutputChannel].enabled = driver >= 0;
  values[kDriverSettings].enabled = driver >= 0;
  values[kDelay].enabled = driver == -1;
}
}  // namespace

PageDescription audioInterfacePage() {
  PageDescription page;
  page.type = pageAudioInterface;
  // The list and the configured delay are read once and copied into the callbacks. A position
  // therefore means the same device in fill, onCheck and save, even if devices come or go while
  // the page is shown.
  const ChoiceList drivers = driverEntries();
  const int driverCount = static_cast<int>(drivers.size()) - kLeadingEntries;
  const int defaultDelay = configuredDelay();

  ControlSpec recording = focused(fileSpec(kRecording, 2030, kRecordingFiles,
                                           "Nom du fichier d'enregistrement de la sortie audio (format PCM Windows)."));
  recording.saveFile = true;
  page.controls = {
      labelSpec(kDriverLabel),
      choiceSpec(kDriver, 2171, ChoiceListId::none,
                 "Liste des drivers audio ASIO detectes.\n"
                 "Il existe un driver ASIO gratuit, qui ne demande pas de materiel supplementaire.\n"
                 "Un driver ASIO permet la latence la plus faible, pour un meilleur jeu en temps reel.\n"
                 "Le choix \"(default)\" reprend le reglage fait par l'assistant d'initialisation."),
      labelSpec(kChannelLabel),
      spinSpec(kOutputChannel, 2026, 1, 16,
               "Numero du canal Asio a utiliser en sortie. Ce canal et son suivant seront utilises pour la sortie "
               "stereo."),
      {kDriverSettings, 2186, ControlKind::button, "Reglages ASIO",
       "Reglages du canal ASIO qui est ACTUELLEMENT UTILISE !\n"
       "Valider la configuration avec le bouton OK pour atteindre le panneau de controle d'un driver ASIO "
       "nouvellement choisi.\n"
       "La taille du tampon ASIO peut etre augmentee si le son craque."},
      labelSpec(kDelayLabel),
      spinSpec(kDelay, 2028, 0, 100,
               "Mettre la valeur la plus petite possible (20..40 ms).\n"
               "Si les notes sont perturbees par des craquements, augmenter ce delai de generation des notes (en "
               "ms).\n"
               "L'augmenter retarde les notes, ce qui peut etre desagreable au-dela de 50 ms (ordinateur pas assez "
               "puissant).\n"
               "La valeur zero laisse l'ordinateur calculer la valeur la plus sure."),
  };
  const std::vector<ControlSpec> effect = effectSpecs(
      2171, 2029, 2172, 2030, "Utilisation d'un VSTe sur la sortie audio",
      "Si selectionne, le fichier DLL contenant un VSTe (effet de reverberation, etc..) sera utilise sur la sortie "
      "audio.\nAtention a la latence rajoutee par ce genre d'effets, pouvant gener le jeu...",
      "Nom du fichier contenant la DLL du VSTeOut (DLL d'effet tel que la reverberation, etc...)",
      "Nom du fichier contenant les reglages specifiques au VSTeOut, au format FXP.");
  page.controls.insert(page.controls.end(), effect.begin(), effect.end());
  page.controls.push_back(labelSpec(kRecordingLabel));
  page.controls.push_back(recording);
  page.controls.push_back(labelSpec(kVolumeLabel));
  page.controls.push_back({kVolume, 2017, ControlKind::slider, "",
                           "Valeur du volume global de la sortie audio (a baisser en cas de stauration). Comprise "
                           "entre 0 et 127.",
                           0, 127});

  // Labels appear here under their "label:" names, the other controls under their plain ones.
  page.rows = {{label(kDriverLabel), kDriver},
               {label(kChannelLabel), kOutputChannel},
               {kDriverSettings, ""},
               {label(kDelayLabel), kDelay}};
  page.grids = {{2, 5, true, {{kEffectBox, kEffect}, {kPresetBox, kPreset}}},
                {2, 5, true, {{label(kRecordingLabel), kRecording}, {label(kVolumeLabel), kVolume}}}};

  page.fill = [drivers, driverCount, defaultDelay](const PageContext& context, PageValues& values) {
    const TavuMateriel& hw = hardwareOf(context);
    int driver = hw.bassasio;
    // With two devices installed the valid numbers are 0 and 1, so a stored 2 raises the notice
    // and shows as "(default)". Only the local copy changes; the record keeps 2 unless the user
    // makes another choice.
    if (driver >= driverCount) {
      values.notify({formatted("Le device ASIO #%d n'est pas connecte", driver), translated("ASIO")});
      driver = kAnyFreeDevice;
    } else if (driver < kAnyFreeDevice) {
      driver = -1;  // what the engine plays for it: the default device
    }
    values[kDriver].items = drivers;
    // The tests above leave driver between -2 and driverCount - 1, which keeps this index inside
    // the list: -2 reads entry 0, and with two devices the highest, 1, reads entry 3.
    values[kDriver].text = drivers[driver + kLeadingEntries];
    followDriver(values, driver);
    values[kOutputChannel].number = hw.canalasio + 1;
    // Greyed, it shows what the engine will take from the configuration.
    values[kDelay].number = driver == kAnyFreeDevice ? defaultDelay : hw.bassmididelay;
    fillEffect(hw, kOutputEffect, values);
    // Unlike the effect's paths, this one is shown without testing that the file exists, since it
    // names a file to be written.
    values[kRecording].text = hw.fileout;
    values[kVolume].number = hw.audioVol;
  };

  page.onCheck = [drivers, defaultDelay](const PageContext& context, PageValues& values) {
    // The list position is turned back into a device number: the first entry gives -2, the third
    // gives 0.
    const int driver = choicePosition(drivers, values.at(kDriver).text, kLeadingEntries);
    // Leaving "(default)", the delay is the record's own again.
    const bool wasDefault = !values.at(kDelay).enabled && !values.at(kOutputChannel).enabled;
    // Suppose the configuration says 45 and the record 30. Choosing "(default)" shows 45, and
    // leaving it shows 30 again. A move between two other entries leaves the field alone, so a
    // delay typed there is kept.
    if (driver == kAnyFreeDevice)
      values[kDelay].number = defaultDelay;
    else if (wasDefault)
      values[kDelay].number = hardwareOf(context).bassmididelay;
    // This must follow the test for "(default)" above, which reads the enabled flags of the
    // previous choice that this call overwrites.
    followDriver(values, driver);
    followEffectBoxes(values);
  };

  page.save = [drivers](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    TavuMateriel& hw = hardwareOf(context);
    // A device that is not installed here stays until the user chooses
    // another.
    if (values.changed(kDriver)) {
      const int chosen = choicePosition(drivers, values.at(kDriver).text, kLeadingEntries);
      // A position below -2 stands for no entry of the list and must not reach the record.
      if (chosen >= kAnyFreeDevice) hw.bassasio = chosen;
    }
    // The record counts channels from 0 and the control from 1, so a stored 0 shows as 1; the
    // shift of 1 and the range 1 to 16 passed here match what fill shows.
    hw.canalasio = savedSpin(values, kOutputChannel, hw.canalasio, 1, 1, 16);
    // Under "(default)" the field shows the configuration's delay, not
    // the record's.
    if (choicePosition(drivers, values.at(kDriver).text, kLeadingEntries) != kAnyFreeDevice)
      hw.bassmididelay = savedSpin(values, kDelay, hw.bassmididelay, 0, 0, 100);
    if (values.changed(kRecording)) hw.fileout = values.at(kRecording).text;
    saveEffect(hw, kOutputEffect, values);
    hw.audioVol = savedSpin(values, kVolume, hw.audioVol, 0, 0, 127);
    // This is set on every save of the page, whether or not a value differs.
    effects.hardwareChanged = true;
    return true;
  };

  // This system has no control panel for its low-latency devices.
  page.onButton = [](const PageContext&, const std::string& button, PageValues& values) {
    if (button == kDriverSettings)
      values.notify({translated("Impossible d'afficher la configuration du driver Asio"), translated("Asio")});
    // The button raises a notice and alters no field, so the result is false for it as for any
    // other button.
    return false;
  };
  page.onPick = allowChosenEffect;
  return page;
}

PageDescription audioInstrumentPage() {
  PageDescription page;
  page.type = pageAudioInstrument;
  page.controls = {focused(checkSpec(kInstrumentOn, 2026, "Utilisation de l'instrument audio",
                                     "Permet d'utiliser le synthetiseur d'instrument audio."))};
  const char* headings[] = {"Instrument audio", "Canal Audio entrant", "Canal Midi de commande", "Note de reference",
                            "Canal de reference"};
  // The grid starts with one empty row, which the loop below fills with the five headings;
  // rows.rows[0] relies on it being there.
  PageGrid rows{5, 5, false, {{}}};
  for (const char* heading : headings) {
    page.controls.push_back(labelSpec(heading));
    rows.rows[0].push_back(label(heading));
  }
  for (int row = 0; row < kAudioInstrumentRows; ++row) {
    // Each row takes four consecutive ids: row 0 has 2029 to 2032, row 1 has 2033 to 2036. The ids
    // run input, reference note, command channel, reference channel, while the controls are added
    // with the command channel second, hence id + 2 before id + 1.
    const int id = 2029 + 4 * row;
    page.controls.push_back(labelSpec(rowLabel(row)));
    page.controls.push_back(spinSpec(inputName(row), id, 0, 7,
                                     "Numero du canal Audio entrant a lire.\n"
                                     "Un meme canal Audio peut apparaitre sur plusieurs lignes (mirroring).\n"
                                     "La valeur 0 annulle l'utilisation de cette ligne."));
    page.controls.push_back(spinSpec(playName(row), id + 2, 0, 16,
                                     "Les notes MIDI de ce canal serviront a transposer l'entree audio.\n"
                                     "Cette transposition est relative a la note de reference.\n"
                                     "Une valeur de 0 permet de ne pas transposer."));
    page.controls.push_back(
        spinSpec(pitchName(row), id + 1, 1, 127,
                 "Si le canal MIDI de commande est utilise, ceci est la note de reference par defaut sur cette "
                 "ligne.\n"
                 "Les demandes de changement de hauteur de note se feront relativement a cette valeur.\n"
                 "Cette valeur peut etre changee diynamiquement via le canal de reference."));
    page.controls.push_back(spinSpec(referenceName(row), id + 3, 0, 16,
                                     "Les notes MIDI de ce canal serviront a regler la hauteur de reference de "
                                     "cette ligne.\n"
                                     "Une valeur de 0 interdit les changements."));
    // The cells must follow the order of the headings: label, input, command channel, reference
    // note, reference channel.
    rows.rows.push_back({label(rowLabel(row)), inputName(row), playName(row), pitchName(row), referenceName(row)});
  }
  const std::vector<ControlSpec> effect =
      effectSpecs(2188, 2027, 2189, 2028, "Utilisation d'un VSTe",
                  "Si selectionne, le fichier DLL contenant un VSTe (simulation de resonnace, etc..) sera utilise sur "
                  "l'instrument audio.\nAtention a la latence rajoutee par ce genre d'effets, pouvant gener le jeu...",
                  "Nom du fichier contenant la DLL du VSTe (DLL d'effet tel que simulation de resonnace, etc...)",
                  "Nom du fichier contenant les reglages specifiques au VSTe, au format FXP.");
  page.controls.insert(page.controls.end(), effect.begin(), effect.end());
  page.controls.push_back(labelSpec(kVolumeLabel));
  page.controls.push_back(
      focused({kVolume, 2018, ControlKind::slider, "",
               "Valeur du volume audio (a baisser en cas de stauration). Comprise entre 0 et 127.", 0, 127}));

  page.rows = {{kInstrumentOn, ""}};
  page.grids = {rows, {2, 5, true, {{kEffectBox, kEffect}, {kPresetBox, kPreset}, {label(kVolumeLabel), kVolume}}}};

  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuMateriel& hw = hardwareOf(context);
    // Any stored value but 0 shows as ticked, and save writes it back as 1.
    values[kInstrumentOn].number = hw.porton[kAudioInstrumentPort] != 0;
    for (int row = 0; row < kAudioInstrumentRows; ++row) {
      // A channel of -1 (none) shows as 0.
      values[inputName(row)].number = hw.chanasio[row] + 1;
      // The note is shown as stored, without the shift of the three channel fields around it: note
      // 60 shows as 60, while channel 9 shows as 10.
      values[pitchName(row)].number = hw.pitch[row];
      values[referenceName(row)].number = hw.chanpitch0[row] + 1;
      values[playName(row)].number = hw.chanplay[row] + 1;
    }
    fillEffect(hw, kInstrumentEffect, values);
    values[kVolume].number = hw.vol[kAudioInstrumentPort];
  };

  page.onCheck = [](const PageContext&, PageValues& values) { followEffectBoxes(values); };

  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    TavuMateriel& hw = hardwareOf(context);
    hw.porton[kAudioInstrumentPort] = values.ticked(kInstrumentOn) ? 1 : 0;
    for (int row = 0; row < kAudioInstrumentRows; ++row) {
      // The shift of 1 undoes the one in fill, so a shown 0 is stored as -1, "none", and a shown 7
      // as 6. The limits are those of the control, not of the stored number.
      hw.chanasio[row] = savedSpin(values, inputName(row), hw.chanasio[row], 1, 0, 7);
      hw.pitch[row] = savedSpin(values, pitchName(row), hw.pitch[row], 0, 1, 127);
      hw.chanpitch0[row] = savedSpin(values, referenceName(row), hw.chanpitch0[row], 1, 0, 16);
      hw.chanplay[row] = savedSpin(values, playName(row), hw.chanplay[row], 1, 0, 16);
    }
    // The same member pointers as in fill must be given here, or this page would write the
    // output's effect.
    saveEffect(hw, kInstrumentEffect, values);
    hw.vol[kAudioInstrumentPort] = savedSpin(values, kVolume, hw.vol[kAudioInstrumentPort], 0, 0, 127);
    effects.hardwareChanged = true;
    return true;
  };
  page.onPick = allowChosenEffect;
  return page;
}

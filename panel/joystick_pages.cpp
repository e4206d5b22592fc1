/*
 * Builds three joystick pages: one for a replacement plug-in, one for the axis that gives buttons
 * their velocity, and one for the MIDI messages of a single axis. Each fill callback copies the
 * hardware record into page values and each save copies them back. The context's second value
 * selects the entry, which is a joystick on the velocity page and a joystick and axis combined on
 * the axis page. Stored values that a list cannot show are displayed as a fallback entry, and the
 * axis page's save keeps such a message type until the user picks another.
 */
#include "panel/joystick_pages.h"

#include <memory>
#include <string>

#include "engine/records/materiel.h"
#include "panel/plugin_choice.h"
#include "panel/shared_controls.h"
#include "windows/joystick_source.h"

namespace {
constexpr const char* kDllOn = "cxDll";
constexpr const char* kDll = "txtDll";
constexpr const char* kVeloAxis = "cbjoyVelo";
constexpr const char* kPresent = "cxjoystickOn";
constexpr const char* kButtonGate = "cxjoystickBouton0";
constexpr const char* kType = "cbjoystickTypeMidi";
constexpr const char* kChannel = "cbjoystickChan";
constexpr const char* kData1 = "cbjoystickData1";
constexpr const char* kMin = "cbjoystickMinData2";
constexpr const char* kMax = "cbjoystickMaxData2";
constexpr const char* kNeutral = "cbjoystickNeutreData2";
constexpr const char* kStability = "cbjoystickStabiliteData2";

constexpr const char* kTypeLabel = "Type evenement";
constexpr const char* kChannelLabel = "canal Midi";
constexpr const char* kData1Label = "Data1";
constexpr const char* kMinLabel = "Minimum data2";
constexpr const char* kMaxLabel = "Maximum data2";
constexpr const char* kNeutralLabel = "Neutre data2";
constexpr const char* kStabilityLabel = "Stabilite neutre";

// Plug-ins are shared libraries here, and the dialog matches by case.
constexpr const char* kPluginFiles = "Joystick plug-in (*.so)|*.so;*.SO";

// Axes are stored in one flat run, six to a joystick. Entry 13 is joystick 2, axis 1, both counted
// from zero.
constexpr int kAxesPerJoystick = 6;
constexpr int kDefaultVeloAxis = 5;  // the rudder
constexpr int kData2Max = 16383;
// What the channel spin shows for the hardware's default axis channel.
constexpr int kDefaultChannelShown = 0;
// The message kinds an axis sends, in the order of their entries after
// the empty one.
constexpr int kAxisMessages[] = {2, 4, 6, 7};

// The record arrives untyped, so these pages must be opened on a TavuMateriel.
TavuMateriel& hardwareOf(const PageContext& context) { return *static_cast<TavuMateriel*>(context.record); }
// Indexes the record's arrays directly and is not checked here; the caller must supply an entry
// that exists.
int entryOf(const PageContext& context) { return static_cast<int>(context.record2); }
std::string label(const char* text) { return std::string("label:") + text; }

ControlSpec spinSpec(const char* name, int id, int min, int max, const char* help) {
  ControlSpec spec = focused({name, id, ControlKind::spin, "", help, min, max});
  // Marks the spin as wrapping, which the other instrument pages' spins are not.
  spec.wrap = true;
  return spec;
}

int messageEntry(int type) {
  // Turns a stored type into its list position, with 0 for the empty entry. Type 6 is third in
  // kAxisMessages and gives 3; type 5 is not there and gives 0, as does -1.
  for (int entry = 0; entry < 4; ++entry)
    if (kAxisMessages[entry] == type) return entry + 1;
  return 0;
}

bool axisPresent(int joystick, int axis) {
  // The device is opened just for this question and released on return. If it cannot be opened,
  // the pointer is null and the axis counts as absent.
  const std::unique_ptr<JoystickSource> device = joystickDevices().open(joystick);
  return device && axis < device->axisCount();
}
}  // namespace

PageDescription joystickDllPage() {
  PageDescription page;
  page.type = pageJoystickDll;
  ControlSpec file =
      focused({kDll, 2026, ControlKind::file, "Choisir un fichier",
               "Nom du fichier contenant la DLL de traitement des joysticks, compatible avec la declaration du fichier "
               "jsorvalinte.h\nCette DLL remplacera la gestion des joysticks par defaut."});
  file.wildcard = kPluginFiles;
  page.controls = {
      checkSpec(kDllOn, 2170, "DLL gestion joystick",
                "Si selectionne, utilise la DLL de gestion des joysticks.\nPermet de remplacer la gestion joystick "
                "standard par un traitement personnalise, en fonction du materiel connecte a l'interface joystick."),
      file,
  };
  page.grids = {{2, 1, false, {{kDllOn, kDll}}}};
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuMateriel& hw = hardwareOf(context);
    // A plug-in that is not here shows as the document names it.
    const std::string& named = hw.joystickDll.empty() ? hw.joystickDllUnresolved : hw.joystickDll;
    // There is no separate on/off field in the record: a name in either field means the plug-in is
    // on.
    const bool on = !named.empty();
    values[kDllOn].number = on;
    values[kDll].text = named;
    // The file field can be used only while the box is ticked, the same rule onCheck applies
    // later.
    values[kDll].enabled = on;
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    TavuMateriel& hw = hardwareOf(context);
    // A plug-in that is not here stays until the user names another or
    // turns it off.
    if (values.changed(kDllOn) || values.changed(kDll)) {
      // Unticking stores an empty name, and with the unresolved one cleared as well the next fill
      // shows the box off.
      hw.joystickDll = values.ticked(kDllOn) ? values.at(kDll).text : std::string();
      hw.joystickDllUnresolved.clear();
    }
    effects.hardwareChanged = true;
    return true;
  };
  page.onCheck = [](const PageContext&, PageValues& values) {
    ControlValue& file = values[kDll];
    file.enabled = values.ticked(kDllOn);
    // The path is cleared as soon as the box is unticked, so ticking it again starts with an empty
    // field.
    if (!file.enabled) file.text.clear();
  };
  page.onPick = [](const PageContext& context, const std::string& picker, PageValues& values) {
    // Only a plug-in picked in the dialog is passed on; other changes to the field do not trigger
    // the call.
    if (picker == kDll && context.pickedInDialog) allowPluginChosenInDialog(values.at(kDll).text);
  };
  return page;
}

PageDescription joystickVelocityPage() {
  PageDescription page;
  page.type = pageJoystickVelocity;
  page.controls = {
      labelSpec("Axe pour la velocite des boutons"),
      choiceSpec(kVeloAxis, 2026, ChoiceListId::joystickAxis,
                 "Axe permettant de lire la velocite a associer avec l'action d'un bouton du joystick."),
  };
  page.grids = {{2, 1, false, {{label("Axe pour la velocite des boutons"), kVeloAxis}}}};
  page.fill = [](const PageContext& context, PageValues& values) {
    // Indexed by joystick here, with one velocity axis for each, unlike the flat axis index of the
    // axis page.
    const int stored = hardwareOf(context).joyVeloAxis[entryOf(context)];
    const ChoiceList& axes = context.list(ChoiceListId::joystickAxis);
    // An axis the list has no entry for shows the default one.
    const bool shown = stored >= 0 && stored < static_cast<int>(axes.size());
    // The fallback affects the display only. With a list of six axes, a stored 9 shows entry 5 and
    // the record still holds 9 after fill.
    values[kVeloAxis].text = choiceEntry(axes, shown ? stored : kDefaultVeloAxis);
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    // A reference into the record, so the assignment below is what stores the choice. The old
    // value is passed to savedChoice along with the page's entry.
    int& stored = hardwareOf(context).joyVeloAxis[entryOf(context)];
    stored = savedChoice(values, kVeloAxis, context.list(ChoiceListId::joystickAxis), stored);
    return true;
  };
  return page;
}

// Takes the context while being built, unlike the other two pages, because one help text depends
// on the axis being edited.
PageDescription joystickAxisPage(const PageContext& context) {
  PageDescription page;
  page.type = pageJoystickAxis;
  // True for the first axis of each joystick, entries 0, 6, 12 and so on; its channel help also
  // mentions the buttons.
  const bool xAxis = entryOf(context) % kAxesPerJoystick == 0;
  // An indicator rather than a setting: fill disables it and save does not read it.
  ControlSpec present = checkSpec(kPresent, -1, "Axe Detecte", "");
  page.controls = {
      present,
      focused(checkSpec(kButtonGate, 2032, "Bouton 1",
                        "Necessite de l'appui bouton 1 sur le joystick pour l'envoi de messages Midi.")),
      labelSpec(kTypeLabel),
      choiceSpec(kType, 2033, ChoiceListId::joystickData, "Type d'evenement Midi a generer."),
      labelSpec(kChannelLabel),
      spinSpec(kChannel, 2026, kDefaultChannelShown, 16,
               xAxis ? "Canal MIDI d'envoi des messages du joystick, et des boutons 2-32 (avec la velocite lue sur "
                       "l'axe Rudder)."
                     : "Canal MIDI d'envoi des messages du joystick."),
      labelSpec(kData1Label),
      spinSpec(kData1, 2027, 0, 127,
               "Valeur du premier octet de donnees MIDI genere par le joystick.\nExemples : 7 pour le volume, 1O "
               "pour la balance, non utilise pour un pitch-bend ou un after-touch ..."),
      labelSpec(kMinLabel),
      spinSpec(kMin, 2028, 0, kData2Max,
               "Valeur minimale du deuxieme octet de donnees MIDI genere par le joystick.\nEn general a zero, ou "
               "8192-plage pour un pitch-bend."),
      labelSpec(kMaxLabel),
      spinSpec(kMax, 2029, 0, kData2Max,
               "Valeur maximale du deuxieme octet de donnees MIDI genere par le joystick.\nEn general 127, ou "
               "8192+plage pour un pitch-bend."),
      labelSpec(kNeutralLabel),
      spinSpec(kNeutral, 2030, -1, kData2Max,
               "Valeur neutre du deuxieme octet de donnees MIDI, qui permet au controleur de se positionner au "
               "demarrage.\n-1 pour ne pas l'utiliser (curseur de mixage, ...).\nExemples : 8192 pour un "
               "pitch-bend, 64 pour une balance, 0 pour un controleur de souffle."),
      labelSpec(kStabilityLabel),
      spinSpec(kStability, 2031, 0, kData2Max,
               "Stabilisateur du neutre.\nPlus la valeur est grande, plus la plage neutre de l'axe est grande."),
  };
  // Two columns over eight rows; the first row pairs the detection indicator with the button box,
  // the others a label with its field.
  page.grids = {{2,
                 8,
                 false,
                 {{kPresent, kButtonGate},
                  {label(kTypeLabel), kType},
                  {label(kChannelLabel), kChannel},
                  {label(kData1Label), kData1},
                  {label(kMinLabel), kMin},
                  {label(kMaxLabel), kMax},
                  {label(kNeutralLabel), kNeutral},
                  {label(kStabilityLabel), kStability}}}};
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuMateriel& hw = hardwareOf(context);
    const int k = entryOf(context);
    // Splits the flat entry into joystick and axis: 13 gives 13 / 6 = 2 and 13 % 6 = 1. The device
    // is looked up at each fill, so the tick reflects what is connected then.
    values[kPresent].number = axisPresent(k / kAxesPerJoystick, k % kAxesPerJoystick);
    values[kPresent].enabled = false;
    values[kButtonGate].number = hw.joyButton0[k] != 0;
    // 0 stands for the hardware's default axis channel (-1).
    values[kChannel].number = hw.joyChan[k] + 1;
    values[kData1].number = hw.joyData1[k];
    values[kMin].number = hw.joyMinData2[k];
    values[kMax].number = hw.joyMaxData2[k];
    values[kNeutral].number = hw.joyNeutreData2[k];
    values[kStability].number = hw.joyStabiliteData2[k];
    // messageEntry returns 0 to 4, so the list needs an empty entry followed by four message kinds
    // in the order of kAxisMessages.
    values[kType].text = context.list(ChoiceListId::joystickData)[messageEntry(hw.joyType[k])];
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    TavuMateriel& hw = hardwareOf(context);
    const int k = entryOf(context);
    hw.joyButton0[k] = values.ticked(kButtonGate) ? 1 : 0;
    // The offset of 1 undoes the one added by fill: a shown 0 is stored as -1, a shown 10 as 9.
    hw.joyChan[k] = savedSpin(values, kChannel, hw.joyChan[k], 1, kDefaultChannelShown, 16);
    hw.joyData1[k] = savedSpin(values, kData1, hw.joyData1[k], 0, 0, 127);
    // No order between them: an axis turned upside down has its minimum
    // above its maximum.
    hw.joyMinData2[k] = savedSpin(values, kMin, hw.joyMinData2[k], 0, 0, kData2Max);
    hw.joyMaxData2[k] = savedSpin(values, kMax, hw.joyMaxData2[k], 0, 0, kData2Max);
    // Here the lower limit is -1, which the help text gives as the value for no neutral position.
    hw.joyNeutreData2[k] = savedSpin(values, kNeutral, hw.joyNeutreData2[k], 0, -1, kData2Max);
    hw.joyStabiliteData2[k] = savedSpin(values, kStability, hw.joyStabiliteData2[k], 0, 0, kData2Max);
    // Positions in the list match messageEntry: 0 is the empty entry and 1 to 4 are the message
    // kinds.
    const int entry = choicePosition(context.list(ChoiceListId::joystickData), values.at(kType).text);
    // False only for a stored type the list cannot show. Both -1, the empty entry, and the four
    // known kinds count as shown.
    const bool typeShown = hw.joyType[k] == -1 || messageEntry(hw.joyType[k]) != 0;
    // A stored type 5 appears as the empty entry; unless the user changes the choice, the record
    // keeps 5 instead of becoming -1. Otherwise entry 2 stores kAxisMessages[1], which is 4, and
    // an entry outside 1 to 4 stores -1.
    if (values.changed(kType) || typeShown) hw.joyType[k] = entry >= 1 && entry <= 4 ? kAxisMessages[entry - 1] : -1;
    effects.hardwareChanged = true;
    return true;
  };
  return page;
}

/*
 * Builds three page descriptions, each made of a control table, a layout and handlers that work on
 * the record in the context. A fill handler copies the record into the page's values and a save
 * handler copies them back, so an ordinary edit reaches the record only at save. A captured key
 * and an imported shortcut list go the other way: they are written straight into the record, under
 * the engine lock. The balance page keeps its learnt marks in a block its handlers share, which
 * fill must load before learning, drawing or saving uses it.
 */
#include "panel/keyboard_pages.h"

#include <wx/log.h>
#include <wx/translation.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "documents/shortcut_elements.h"
#include "engine/engine_locks.h"
#include "engine/interpreter/note_names.h"
#include "engine/midi/midi_input.h"
#include "engine/records/materiel.h"
#include "engine/records/processor_balance.h"
#include "engine/records/shortcut.h"
#include "panel/settings_panel.h"
#include "panel/shared_controls.h"
#include "ui/file_chooser.h"
#include "windows/key_capture.h"

namespace {
constexpr char kPitchHelp[] =
    "Hauteur de la note.\nElle peut etre saisie directement a partir du clavier MIDI.\nLe format est reglee dans les "
    "preferences utilisateurs (Do Re, I II, ou C D)";
// Appended to the help of the drawing and of both balance buttons, so the wording is kept in one
// place.
constexpr char kLearnHint[] =
    "Pour modifier les compensateurs, appuyer tres doucement ou tres fort sur chacune des notes connectees sur ce "
    "port.";
// A wxWidgets wildcard: the text before the bar is shown, the pattern after it filters. Both
// travel through the translation lookup as one string, so a translation has to keep the bar and
// the pattern.
constexpr char kShortcutWildcard[] = "XML (*.xml)|*.xml";

// The closing true makes the spin wrap from one end of its range to the other. The same limits are
// given again to savedSpin when a page is saved, so a changed range has to be changed in both
// places.
ControlSpec spinSpec(const std::string& name, int id, int min, int max, const std::string& help) {
  ControlSpec spec{name, id, ControlKind::spin, "", help, min, max, true};
  spec.focus = true;
  return spec;
}

// A shift-lock pair: its box ticked and its spin open for a value, or
// unticked with the spin closed on 0 for none.
void fillShiftLock(PageValues& values, const char* box, const char* spin, int stored) {
  // The box alone tells the user whether a value exists, since the 0 shown for none is also a
  // value the spin can hold.
  const bool used = stored != SHIFT_LOCK_NONE;
  values[box].number = used;
  values[spin].enabled = used;
  values[spin].number = used ? stored : 0;
}

// Reverses fillShiftLock. An unticked box stores none whatever the spin still shows. When nothing
// was stored before, there is no old value to keep and the spin is taken as it is: ticking the box
// and setting 5 stores 5. Otherwise savedSpin weighs the spin against the stored value.
int savedShiftLock(const PageValues& values, const char* box, const char* spin, int stored) {
  if (!values.ticked(box)) return SHIFT_LOCK_NONE;
  if (stored == SHIFT_LOCK_NONE) return values.at(spin).number;
  return savedSpin(values, spin, stored, 0, -127, 127);
}

// Writes the key and its modifiers into the record at once, because the page's save handler stores
// neither of them. A cancelled dialog leaves both the record and the field as they were and
// returns false.
bool captureKey(const PageContext& context, PageValues& values) {
  auto& shortcut = *static_cast<ShortcutRecord*>(context.record);
  tavuBouton dialog(settingsPanel, wxID_ANY);
  if (dialog.ShowModal() != wxID_OK) return false;
  // Taken only after the dialog has closed, so the engine is not held up while the user looks for
  // a key. Key and modifier change under one lock and are therefore seen as a pair.
  lockEngine();
  shortcut.key = getCapturedKeyCode();
  shortcut.modifier = getCapturedKeyModifiers();
  unlockEngine(false, false);
  values["txtkey"].text = formatKeyName(shortcut);
  values.markChanged("txtkey");
  return true;
}

// Serves both directions, with save choosing between them. Titles are translated here, so callers
// pass the untranslated text.
FileChoice shortcutFileChoice(const char* title, bool save) {
  FileChoice choice;
  choice.title = wxGetTranslation(title);
  choice.wildcard = wxGetTranslation(kShortcutWildcard);
  choice.name = "*.xml";
  choice.save = save;
  return choice;
}

// The file is read before the lock is taken; the list and its velocity
// values go in together, or nothing does.
void importShortcuts(const PageContext& context) {
  auto& hardware = *static_cast<TavuMateriel*>(context.record);
  wxString path;
  if (!fileChooser().choose(settingsPanel,
                            shortcutFileChoice("Selectionner un fichier contenant des raccourcis au format XML", false),
                            path))
    return;
  // A null result means the file gave no usable set; the document is then left alone and the
  // failure is logged.
  std::unique_ptr<ShortcutSet> set =
      loadShortcutsXml(path.utf8_string(), hardware.veloamplifier, hardware.veloduration);
  if (!set) {
    wxLogError("%s", wxGetTranslation(kImportFailed));
    return;
  }
  lockEngine();
  hardware.shortcuts = std::move(set->shortcuts);
  hardware.veloamplifier = set->veloamplifier;
  hardware.veloduration = set->veloduration;
  unlockEngine(false, false);
  // The flag is optional in the context, hence the test. It is raised only after a completed
  // import, since a cancelled choice or an unreadable file returns earlier.
  if (context.documentReplaced) *context.documentReplaced = true;
}

// Exports what the record holds, not what the page shows: a spin edit that has not been saved is
// not in the file.
void exportShortcuts(const PageContext& context) {
  const auto& hardware = *static_cast<const TavuMateriel*>(context.record);
  wxString path;
  if (!fileChooser().choose(settingsPanel, shortcutFileChoice("Fichier d'export des raccourcis au format XML", true),
                            path))
    return;
  ShortcutSet set;
  set.shortcuts = hardware.shortcuts;
  set.veloamplifier = hardware.veloamplifier;
  set.veloduration = hardware.veloduration;
  // A failed write is logged by the writer.
  saveShortcutsXml(path.utf8_string(), set);
}

// A balance page's working marks, between its fill and its save.
struct BalanceMarks {
  // Both arrays are indexed by MIDI pitch and hold a velocity, so an index has to be checked
  // against 0-127 before use.
  std::array<int, 128> low{};
  std::array<int, 128> high{};
  int seen = 0;  // the device's note count last looked at
};

// The marks' points: x = 3 per key, the higher the velocity the higher.
Drawing drawBalance(const BalanceMarks& marks) {
  Drawing drawing;
  drawing.background = 0xF0F0F0;
  auto point = [&](int key, int velocity, std::uint32_t colour) {
    // Key 60 at velocity 100 lands on x 180, y 31. The extremes are x 381 for key 127 and y from 4
    // to 131, which fits the 388 by 140 area the page reserves; a wider step per key would need a
    // wider area.
    const int x = 3 * key, y = 131 - velocity;
    drawing.strokes.push_back({{{x, y}, {x + 1, y}}, colour, 2});
  };
  for (int key = 0; key < 128; ++key) {
    point(key, marks.low[key], kLowMarkColour);
    point(key, marks.high[key], kHighMarkColour);
  }
  return drawing;
}
}  // namespace

PageDescription computerKeyPage() {
  PageDescription page;
  page.type = pageComputerKey;
  page.pitchField = "txtpitch";
  page.controls = {
      {"cxpitch", 2198, ControlKind::check, "Note",
       "Si active, la note selectionnee sera simulee comme par un clavier MIDI externe."},
      choiceSpec("cbtypenote", 2027, ChoiceListId::pitchType,
                 "Type d'evenement requis. Cela peut etre une simple note, mais aussi un changement de Programme, ou "
                 "l'activation d'une pedale."),
      focused({"txtpitch", 2028, ControlKind::text, "", kPitchHelp}),
      labelSpec("Velocite"),
      spinSpec("velo", 2029, 1, 127,
               "Velocite de la note generee.\nUn autre raccourci utilise comme transpositeur peut l'augmenter ou la "
               "diminuer dynamiquement."),
      {"cxShiftLockVelo", 2198, ControlKind::check, "Decalage velocite remanent"},
      spinSpec("cbShiftLockVelo", 2030, -127, 127,
               "Les velocites des notes qui suivent sont decalees de la valeur donnee de facon remanente, un peu "
               "comme la touche de verrouillage des majuscules change les lettres qui suivent."),
      {"cxShiftLockPitch", 2198, ControlKind::check, "Transposition remanente"},
      spinSpec("cbShiftLockPitch", 2031, -127, 127,
               "Les notes qui suivent sont transposees de la valeur donnee de facon remanente, un peu comme la "
               "touche de verrouillage des majuscules change les lettres qui suivent."),
      {kCaptureKeyButton, 2210, ControlKind::button, "Saisie touche", "Cliquer pour saisir la combinaison de touches."},
      {"txtkey", 2032, ControlKind::text},
  };
  // A row refers to a label as "label:" followed by its text, so the text here and in the control
  // table has to be changed together.
  page.grids = {{.rows = {{"cxpitch", "cbtypenote", "txtpitch"},
                          {"label:Velocite", "", "velo"},
                          {"cxShiftLockVelo", "", "cbShiftLockVelo"},
                          {"cxShiftLockPitch", "", "cbShiftLockPitch"},
                          {kCaptureKeyButton, "", "txtkey"}},
                 .growable = {2}}};
  page.grids.front().columns = 3;

  page.fill = [](const PageContext& context, PageValues& values) {
    const auto& shortcut = *static_cast<const ShortcutRecord*>(context.record);
    // A pitch of -1 marks a shortcut that plays no note. Its velocity is still shown, but the
    // field is closed along with the pitch.
    const bool plays = shortcut.pitch != -1;
    values["cxpitch"].number = plays;
    values["txtpitch"].enabled = values["velo"].enabled = plays;
    values["velo"].number = shortcut.velo;
    // The kind choice keeps what it shows for a key that plays nothing.
    if (plays)
      showPitchLabel(context, values, shortcut.pitch, true, "txtpitch", "cbtypenote");
    else
      values["txtpitch"].text.clear();
    fillShiftLock(values, "cxShiftLockVelo", "cbShiftLockVelo", shortcut.shiftlockvelo);
    fillShiftLock(values, "cxShiftLockPitch", "cbShiftLockPitch", shortcut.shiftlockpitch);
    values["txtkey"].text = formatKeyName(shortcut);
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    auto& shortcut = *static_cast<ShortcutRecord*>(context.record);
    // The box decides: unticked stores -1 even if a pitch is still in the closed field. The
    // velocity below is saved in either case, so it is there again when the note is switched back
    // on.
    shortcut.pitch = values.ticked("cxpitch") ? savePitch(context, values, "txtpitch", "cbtypenote") : -1;
    shortcut.velo = savedSpin(values, "velo", shortcut.velo, 0, 1, 127);
    shortcut.shiftlockvelo = savedShiftLock(values, "cxShiftLockVelo", "cbShiftLockVelo", shortcut.shiftlockvelo);
    shortcut.shiftlockpitch = savedShiftLock(values, "cxShiftLockPitch", "cbShiftLockPitch", shortcut.shiftlockpitch);
    return true;
  };
  // Changes only which fields are open. Their contents stay, so unticking a box and ticking it
  // again brings the earlier value back.
  page.onCheck = [](const PageContext&, PageValues& values) {
    values["txtpitch"].enabled = values["velo"].enabled = values.ticked("cxpitch");
    values["cbShiftLockVelo"].enabled = values.ticked("cxShiftLockVelo");
    values["cbShiftLockPitch"].enabled = values.ticked("cxShiftLockPitch");
  };
  page.onButton = [](const PageContext& context, const std::string& button, PageValues& values) {
    // The name is tested first, so no other button opens the capture dialog. The result is true
    // only when a key was really taken.
    return button == kCaptureKeyButton && captureKey(context, values);
  };
  return page;
}

PageDescription computerKeyboardPage() {
  PageDescription page;
  page.type = pageComputerKeyboard;
  page.controls = {
      labelSpec("Amplificateur de velocite"),
      spinSpec("cbvelo", 2026, 80, 200,
               "Augmentation en pourcentage de la velocite pour chaque touche de clavier rajoutee au raccourci."),
      labelSpec("Delai de l'amplificateur de velocite"),
      spinSpec("cbduree", 2027, 0, 500,
               "Duree pendant laquelle des touches de claviers peuvent etre prises en compte pour l'augmentation de "
               "la velocite d'un raccourci.\nUne valeur de zero annulle cette possibilite."),
      {kImportShortcutsButton, 2215, ControlKind::button, "Importer un fichier",
       "Importe un fichier contenant une liste de raccourcis au format XML"},
      {kExportShortcutsButton, 2216, ControlKind::button, "Exporter dans un fichier",
       "Exporte dans un fichier la liste des raccourcis au format XML"},
  };
  page.rows = {{"label:Amplificateur de velocite", "cbvelo"},
               {"label:Delai de l'amplificateur de velocite", "cbduree"},
               {kImportShortcutsButton, kExportShortcutsButton}};
  page.fill = [](const PageContext& context, PageValues& values) {
    const auto& hardware = *static_cast<const TavuMateriel*>(context.record);
    values["cbvelo"].number = hardware.veloamplifier;
    values["cbduree"].number = hardware.veloduration;
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    auto& hardware = *static_cast<TavuMateriel*>(context.record);
    // The limits repeat those of the two spins above and have to follow them.
    hardware.veloamplifier = savedSpin(values, "cbvelo", hardware.veloamplifier, 0, 80, 200);
    hardware.veloduration = savedSpin(values, "cbduree", hardware.veloduration, 0, 0, 500);
    return true;
  };
  page.onButton = [](const PageContext& context, const std::string& button, PageValues&) {
    if (button == kImportShortcutsButton) importShortcuts(context);
    if (button == kExportShortcutsButton) exportShortcuts(context);
    // False for both buttons, as neither edits the page's values. An import makes itself known
    // through documentReplaced instead.
    return false;
  };
  return page;
}

PageDescription keyboardBalancePage() {
  // Each handler below holds its own reference, so the marks outlive this call and last as long as
  // the page description. Every call makes a fresh block, so two balance pages do not mix their
  // marks.
  auto marks = std::make_shared<BalanceMarks>();
  PageDescription page;
  page.type = pageKeyboardBalance;
  page.pitchField = "txtpitch";
  page.learnAlways = true;
  page.controls = nameFieldSpecs();
  page.controls.push_back(labelSpec("Filtre Canal"));
  page.controls.push_back(spinSpec("chan", 2027, -1, 16,
                                   "Filtre sur le numero de canal (1-16) du message Midi-In. La valeur -1 (ou zero) "
                                   "signifie tous les canaux."));
  page.controls.push_back(focused(checkSpec("actif", 2028, "Actif", "Active ou desactive l'equilibrage.")));
  ControlSpec drawing{kBalanceDrawing, 2026, ControlKind::drawing, "",
                      std::string("Les points verts donnent la velocite lue sur le port qui generera une velocite "
                                  "minimale.\nLes points rouges donnent la velocite lue sur le port qui generera une "
                                  "velocite maximale.\n") +
                          kLearnHint};
  // Wide enough for 128 keys at 3 pixels each, with a few pixels to spare; drawBalance relies on
  // this size.
  drawing.width = 388;
  drawing.height = 140;
  page.controls.push_back(drawing);
  page.controls.push_back(labelSpec("Compensateur min/max par note"));
  // The buttons, like the opened page, say how the marks are learnt.
  page.controls.push_back(focused({kRedrawBalanceButton, 2022, ControlKind::button, "Redessinne les compensateurs",
                                   std::string("Refait le dessin des compensateurs.\n") + kLearnHint}));
  page.controls.push_back(focused({kResetBalanceButton, 2021, ControlKind::button, "Reinitilisaise les compensateurs",
                                   std::string("Remet a zero les compensateurs.\n") + kLearnHint}));
  page.openingHelp = kBalanceDrawing;
  // Never seen by the user, but pitchField names it, so it has to be among the controls.
  ControlSpec learnt{"txtpitch", 2020, ControlKind::text};
  learnt.hidden = true;
  page.controls.push_back(learnt);
  page.rows = {nameFieldRow(), {"label:Filtre Canal", "chan"}, {"actif", ""}};
  page.grids = {{.columns = 1,
                 .ruled = true,
                 .rows = {{"area"}, {"buttons"}},
                 .stacks = {{"area", {kBalanceDrawing, "label:Compensateur min/max par note"}},
                            {"buttons", {kRedrawBalanceButton, kResetBalanceButton}}}}};

  // The marks are copied, so learning and resetting leave the record untouched until save. Taking
  // the present note count keeps a note played before the page was filled from being learnt.
  page.fill = [marks](const PageContext& context, PageValues& values) {
    const auto& balance = *static_cast<const BalanceRecord*>(context.record);
    setNameField(values, balance.name);
    marks->low = balance.minimum;
    marks->high = balance.maximum;
    if (context.record2 >= 0 && context.record2 < kMidiInDevices) marks->seen = inputNoteCount[context.record2];
    values["actif"].number = balance.actif;
    // Channels are stored as 0-15 and shown as 1-16, so a stored 9 appears as 10; -1, for all
    // channels, is shown unchanged.
    values["chan"].number = balance.chan == -1 ? -1 : balance.chan + 1;
  };
  page.save = [marks](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    auto& balance = *static_cast<BalanceRecord*>(context.record);
    saveItemName(values, balance.name, effects);
    balance.actif = values.ticked("actif");
    // A channel the spin cannot show stays, unless the user chose one.
    const bool shown = balance.chan >= -1 && balance.chan <= 15;
    // A spin on 10 stores 9. Both 0 and -1 end as -1, since 0 - 1 is already -1 and the lower
    // result is raised to it.
    if (shown || values.changed("chan")) balance.chan = std::max(-1, values.at("chan").number - 1);
    balance.minimum = marks->low;
    balance.maximum = marks->high;
    effects.hardwareChanged = true;
    return true;
  };
  // Only the balance's own device, and its channel when it keeps to one;
  // the velocity as the balance receives it.
  page.onLearn = [marks](const PageContext& context) {
    const auto& balance = *static_cast<const BalanceRecord*>(context.record);
    const auto device = context.record2;
    if (device < 0 || device >= kMidiInDevices) return false;
    // Another port's note finds this one's last note already seen.
    const int count = inputNoteCount[device];
    // The count is stored even when the note is refused further down, so a refused note is not
    // looked at again. If several notes came in since the last call, only the latest can be
    // learnt.
    if (count == std::exchange(marks->seen, count)) return false;
    const int pitch = lastInputNotePitch[device];
    const int velocity = lastInputNoteVelocity[device];
    // Keeps the index inside the 128 marks; pitch 0 is passed over too.
    if (pitch < 1 || pitch > 127) return false;
    if (balance.chan != -1 && lastInputNoteChannel[device] != balance.chan) return false;
    // Velocity 64 and above sets the high mark, anything softer the low one. Key 60 struck at 20
    // and then at 110 gets low 20 and high 110. The latest stroke replaces the mark, even if it is
    // less extreme than the one before.
    int& mark = velocity >= 64 ? marks->high[pitch] : marks->low[pitch];
    // The same velocity again changes nothing, so it is not reported as a change.
    if (mark == velocity) return false;
    mark = velocity;
    return true;
  };
  page.onButton = [marks](const PageContext&, const std::string& button, PageValues&) {
    // The redraw button leaves here: it alters no mark, so there is nothing to store.
    if (button != kResetBalanceButton) return false;
    // Counted as a change, so that OK can store it.
    marks->low.fill(1);
    marks->high.fill(126);
    return true;
  };
  // Draws the working marks rather than the record, so strokes just learnt show before they are
  // saved.
  page.onDraw = [marks](const PageContext&, const std::string&, const PageValues&, int, int) {
    return drawBalance(*marks);
  };
  return page;
}

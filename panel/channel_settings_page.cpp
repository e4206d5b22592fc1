/*
 * Builds the page that edits a programme record: the settings sent on a MIDI channel, the port
 * states, six controller rows, a settings file and two velocity curves. Fill turns the record into
 * control values, onCheck keeps the greying in step with the boxes, and save turns the values
 * back. Stored markers such as -1 mean "not sent" and show as an unticked box. A stored value that
 * its control cannot show is kept until the user changes it, which makes the change marks as
 * important as the values. Loading a ready-made programme alters the controls alone; the record is
 * written in save.
 */
#include "panel/channel_settings_page.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/string.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/interpreter/note_names.h"
#include "engine/records/curves_programmes.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "panel/shared_controls.h"
#include "ui/shell_services.h"

namespace {
constexpr int kPorts = 12;
constexpr int kControllerRows = 6;
// One field holds two kinds of number: 0 to 127 is a Control Change, and a negative number is an
// NRPN, so NRPN 1000 is entered as -1000.
constexpr int kControllerMin = -65536, kControllerMax = 127;
constexpr int kControllerValueMax = 65536;

// A value the record sends only when its box is ticked.
struct SentValue {
  const char* box;
  const char* value;
  int ProgrammeRecord::*field;
  int unsetShown;  // what the control shows while nothing is sent
  int min, max;    // the control's range, for the stored value
};

// Fill, save, the greying and applyProgramChoice() all walk this table. A new entry also needs its
// box and value among the controls, with the same names and range. An unset pan, for example, is
// -1 in the record and shows as an unticked box beside a greyed 64.
const SentValue kSentValues[] = {
    {"cxextension", "cbextension", &ProgrammeRecord::extension, 0, 0, 16},
    {"cxprog", "cbprog", &ProgrammeRecord::prog, 0, 0, 127},
    {"cxbank", "cbbank", &ProgrammeRecord::bank, 0, 0, 127},
    {"cxvol", "cbvol", &ProgrammeRecord::vol, 64, 0, 127},
    {"cxvolPiste", "cbvolPiste", &ProgrammeRecord::volumetrack, 64, 0, 127},
    {"cxpan", "cbpan", &ProgrammeRecord::pan, 64, 0, 127},
    {"cxchorus", "cbchorus", &ProgrammeRecord::chorus, 0, 0, 127},
    {"cxreverb", "cbreverb", &ProgrammeRecord::reverb, 0, 0, 127},
    {"cxbendrange", "cbbendrange", &ProgrammeRecord::bendrange, 0, 0, 127},
};

// The programme shows from 1 when the user counts programmes so.
int shiftOf(const SentValue& sent, int programmeShift) {
  // The entry is recognised by its member pointer. With a shift of 1, programme 0 shows as 1 and
  // 127 as 128; the other fields show as stored.
  return sent.field == &ProgrammeRecord::prog ? programmeShift : 0;
}

std::string indexed(const char* stem, int i) { return stem + std::to_string(i); }
std::string portBox(int port) { return indexed("cxport", port); }
std::string controllerBox(int row) { return indexed("cxccnr", row); }
std::string controllerNumber(int row) { return indexed("cbccnr", row); }
std::string controllerValue(int row) { return indexed("cbccval", row); }

// A number the control shows. A value the record holds that the control
// cannot show stays as it was unless the user set the control since the
// fill; `unset` is no such value, only the record's "not sent".
int keptNumber(const PageValues& values, const std::string& name, int stored, int shift, int min, int max,
               int unset = std::numeric_limits<int>::min()) {
  // With a range of 0 to 127, a stored 200 is stray and comes back as 200 from an untouched
  // control. A stored -1 given as `unset` is not stray: when the user ticks the box and leaves the
  // value alone, the number shown is taken. Without that exception -1 would be kept and the tick
  // lost.
  const bool stray = stored != unset && (stored + shift < min || stored + shift > max);
  if (stray && !values.changed(name)) return stored;
  // The shift that fill added is taken off again: a programme shown as 1 under a shift of 1 is
  // stored as 0.
  return values.at(name).number - shift;
}

// A choice the user left alone keeps its stored index, even where two
// entries read the same; a choice made takes the first entry with its text.
int keptChoice(const PageValues& values, const std::string& name, const ChoiceList& list, int stored, int offset) {
  if (!values.changed(name)) return stored;
  // The offset is the number of leading entries with negative values: with 2, the first entry
  // gives -2, the second -1 and the third 0.
  return choicePosition(list, values.at(name).text, offset);
}

int userProgrammeShift() {
  TavuSolution* solution = currentSolution;
  // With no solution open, or no user record in it, programmes count from 0.
  return solution && solution->user && solution->user->offsetprog ? 1 : 0;
}

// The two fixed entries, then the curves of the document that owns the
// programme.
ChoiceList curveTable(int documentKind) {
  // Fill and save both build the table here with the same document kind, so a text chosen on the
  // page can be found again in save.
  return curveEntries(documentKind, {wxGetTranslation("(Pas de changement)").utf8_string(),
                                     wxGetTranslation("(Plus de filtre)").utf8_string()});
}

// Each channel with the tracks that played on it at the last compilation.
ChoiceList channelChoices() {
  ChoiceList channels;
  const TavuSolution* solution = currentSolution;
  for (int channel = 0; channel < 16; ++channel) {
    // The entry's position is the channel number, so all sixteen must be present and in order.
    // Before translation, an unused channel 9 reads "9 : non utilise".
    std::string entry = wxString::Format(wxGetTranslation("%d :"), channel).utf8_string();
    bool used = false;
    for (int track = 0; track < 16; ++track)
      if (solution && solution->channelTrackUsed[channel][track]) {
        entry += " " + formatTrackName(track);
        used = true;
      }
    if (!used) entry += wxGetTranslation(" non utilise").utf8_string();
    channels.push_back(entry);
  }
  return channels;
}

// The enabled states that follow the boxes; an unticked settings file
// forgets its path at once.
void enableChannelControls(PageValues& values) {
  // Greying leaves the number in the control, so unticking a box and ticking it again brings the
  // same value back.
  for (const SentValue& sent : kSentValues) values[sent.value].enabled = values.ticked(sent.box);
  for (int row = 0; row < kControllerRows; ++row)
    values[controllerNumber(row)].enabled = values[controllerValue(row)].enabled = values.ticked(controllerBox(row));
  const bool file = values.ticked("cxbsysex");
  values["txtsysex"].enabled = values["cbportsysex"].enabled = file;
  // The path is the exception: ticking the box again leaves it empty until a file is chosen.
  if (!file) values["txtsysex"].text.clear();
}

ControlSpec spin(const std::string& name, int id, int min, int max, const std::string& help) {
  return focused({name, id, ControlKind::spin, "", help, min, max, true});
}
ControlSpec slider(const std::string& name, int id, const std::string& help) {
  return focused({name, id, ControlKind::slider, "", help, 0, 127});
}

// A box and the value it sends.
struct Pair {
  ControlSpec box, value;
};

// The shift is needed here for the programme control, whose range must match the numbers fill puts
// in it.
std::vector<ControlSpec> channelControls(int programmeShift) {
  std::vector<ControlSpec> controls = nameFieldSpecs();
  controls.push_back(labelSpec("Canal Midi"));
  controls.push_back(choiceSpec("cbchan", 2026, ChoiceListId::none,
                                "Canal Midi sur lequel on envoit les reglages. Les pistes qui utilisent les canaux "
                                "sont indiquees.\nAttention : cette valeur est affectee au nr de piste pour le volume "
                                "de la piste !"));
  controls.push_back(checkSpec("cxextension", 2126, "Extension", ""));
  controls.push_back(spin("cbextension", 2027, 0, 16,
                          "Permet de repartir des notes simultanees de meme hauteur sur plusieurs canaux MIDI. Si la "
                          "valeur est differente de 0, les canaux suivants seront donc utilises simultanement et "
                          "identiquement a ce canal.\nLa valeur -1 ne modifie pas le reglage en cours."));
  controls.push_back(
      checkSpec("cxprog", 2127, "Programme", "Si selectionne, le numero de programme selectionne est envoye."));
  // The range moves with the numbering, 0 to 127 or 1 to 128; save passes the same shifted limits
  // to keptNumber().
  controls.push_back(spin("cbprog", 2028, programmeShift, 127 + programmeShift,
                          "Numero de programme envoye sur le canal MIDI (ou les canaux si il y a extension).\nLa "
                          "valeur de base de ce numero (0 ou 1 suivant les expandeurs) est reglable dans les "
                          "preferences Materielles."));
  controls.push_back({"button", 2209, ControlKind::button, "Charger un reglage",
                      "Charge un programme pre-defini dans la liste des sorties Midi ou dans la configuration "
                      "utilsateur.\nCe reglage peut aussi etre copie/colle dans la section des reglages utilisateur "
                      "pour une utilisation exterieure."});
  // Each box is added just before the value it governs.
  for (const Pair& pair : {
           Pair{checkSpec("cxvol", 2128, "Volume canal",
                          "Si selectionne, le reglage de volume de canal Midi sera envoye."),
                slider("cbvol", 2068, "Valeur du volume du canal MIDI. Comprise entre 0 et 127.")},
           Pair{checkSpec("cxpan", 2129, "Balance", "Si selectionne, le reglage de balance sera envoye."),
                slider("cbpan", 2069,
                       "Valeur de la balance droite/gauche. Comprise entre 0 et 127. La valeur centree est "
                       "normalement 64.")},
           Pair{checkSpec("cxchorus", 2130, "Chorus", "Si selectionne, le reglage de chorus sera envoye."),
                slider("cbchorus", 2070, "Valeur du chorus. Comprise entre 0 et 127.")},
           Pair{
               checkSpec("cxreverb", 2131, "Reverberation", "Si selectionne, le reglage de reverberation sera envoye."),
               slider("cbreverb", 2071, "Valeur du reverberation. Comprise entre 0 et 127.")},
           Pair{checkSpec("cxbank", 2132, "Bank", "Si selectionne, le numero de bank sera envoye."),
                spin("cbbank", 2033, 0, 127, "Valeur de la bank. Comprise entre 0 et 127.")},
       }) {
    controls.push_back(pair.box);
    controls.push_back(pair.value);
  }
  controls.push_back(labelSpec("Equaliseur"));
  controls.push_back(choiceSpec("cbnrFxEqualizer", 2034, ChoiceListId::none,
                                "Equaliseur de velocite applique sur les notes jouees sur ce canal, en fonction de la "
                                "hauteur de la note. Les Curseurs sont definis dans ce Translateur."));
  controls.push_back(labelSpec("Compresseur"));
  controls.push_back(choiceSpec("cbnrFxCompresseur", 2035, ChoiceListId::none,
                                "Equaliseur de velocite applique sur les notes jouees sur ce canal, en fonction de la "
                                "velococite de la note. Les Curseurs sont definis dans ce Translateur."));
  controls.push_back(checkSpec("cxbendrange", 2135, "Plage du pitch-bend",
                               "Si selectionne, le reglage de la plage de pitch-bend sera envoye.\nLa valeur est en "
                               "nombre de demi-ton."));
  controls.push_back(spin("cbbendrange", 2036, 0, 127, "Valeur de la plage de pitch-bend. Comprise entre 0 et 127."));
  controls.push_back(
      checkSpec("cxbsysex", 2136, "Fichier de reglage",
                "Si selectionne, le contenu du fichier sera utilise comme reglage en bloc sur le port."));
  ControlSpec file = focused({"txtsysex", 2037, ControlKind::file, "Choisir un fichier",
                              "Pour un port MIDI-Out, c'est un fichier binaire d'octets contenant des donnees MIDI "
                              "System Exclusive.\nPour le port Bass SF2, c'est une soundfont au format SF2.\nPour un "
                              "VST c'est fichier au format FXP."});
  // Linux matches the pattern case-sensitively.
  file.wildcard = "Fichier reglage (*.dat,*.sf2,*.fxp)|*.dat;*.DAT;*.sf2;*.SF2;*.fxp;*.FXP";
  controls.push_back(file);
  ControlSpec port =
      choiceSpec("cbportsysex", 2038, ChoiceListId::outputPort, "Port sur lequel le fichier de reglages est envoye.");
  port.focus = false;
  controls.push_back(port);
  controls.push_back(checkSpec("cxvolPiste", 2138, "Volume piste",
                               "Si selectionne, le reglage de volume de la piste sera envoye. Le numero de piste est "
                               "celui specifie dans le champ du nr de canal."));
  controls.push_back(slider("cbvolPiste", 2073, "Valeur du volume de la piste. Comprise entre 0 et 127."));
  return controls;
}
}  // namespace

PageDescription channelSettingsPage(const ProgrammeRecord& record, const PageContext& context) {
  // Read once and copied into the callbacks, so fill, save and the load button use the same
  // numbering for as long as the page lives, even if the preference changes meanwhile.
  const int shift = userProgrammeShift();

  PageDescription page;
  page.type = pageChannelSettings;
  page.controls = channelControls(shift);
  page.controls.push_back(labelSpec("Activation Ports"));
  const ChoiceList& ports = context.list(ChoiceListId::outputPort);
  // Translated once with its "%s" still in place; the loop below puts each port's name there.
  const wxString portHelp = wxGetTranslation(
      "Permet de changer l'etat du port %s :\nDesactiver le port (decoche)\nActiver le port (coche)\nNe pas changer "
      "son etat (grise)");
  for (int port = 0; port < kPorts; ++port)
    page.controls.push_back({portBox(port), 2040 + port, ControlKind::check3, "",
                             wxString::Format(portHelp, wxString::FromUTF8(choiceEntry(ports, port))).utf8_string()});
  for (int row = 0; row < kControllerRows; ++row) {
    page.controls.push_back(
        checkSpec(controllerBox(row), 2150 + row, "Control Change", "Si selectionne, le Control-Change sera envoye."));
    page.controls.push_back(spin(controllerNumber(row), 2051 + 2 * row, kControllerMin, kControllerMax,
                                 "Numero du Control-Change. Comprise entre 0 et 127.\nPour un NRPN, mettre sa valeur "
                                 "precedee d'un signe moins [-1...-65536]."));
    page.controls.push_back(spin(controllerValue(row), 2052 + 2 * row, 0, kControllerValueMax,
                                 "Valeur du Control-Change. Comprise entre 0 et 127.\nPour un NRPN, la valeur peut "
                                 "etre plus elevee."));
  }
  // Hiding does not take the controls off the page: fill and save still handle them, and their
  // untouched values return to the record as they were.
  if (record.isPreset) {
    // A preset is a model, not a channel of a tuning.
    for (ControlSpec& spec : page.controls) {
      // The rfind() call with position 0 tests for a prefix, so it matches all the port boxes,
      // "cxport0" to "cxport11", and leaves "cbportsysex" visible.
      const std::string& name = spec.name;
      if (name == "label:Canal Midi" || name == "cbchan" || name == "cxextension" || name == "cbextension" ||
          name == "button" || name == "label:Activation Ports" || name.rfind("cxport", 0) == 0 ||
          name == "label:Equaliseur" || name == "cbnrFxEqualizer" || name == "label:Compresseur" ||
          name == "cbnrFxCompresseur")
        spec.hidden = true;
    }
  }

  page.rows = {nameFieldRow()};
  // Two (box, value) pairs a row, the controllers' two fields side by side;
  // the last, empty column takes the width left.
  PageGrid grid;
  grid.columns = 6;
  grid.rows = {{"button", "", "", "", "", ""},
               {"label:Canal Midi", "cbchan", "cxextension", "cbextension", "", ""},
               {"cxprog", "cbprog", "cxbank", "cbbank", "", ""},
               {"cxvol", "cbvol", "cxvolPiste", "cbvolPiste", "", ""}};
  // There must be one entry for each controller row, since the loop below indexes this table with
  // the row number.
  const char* const left[][2] = {{"cxpan", "cbpan"},
                                 {"cxchorus", "cbchorus"},
                                 {"cxreverb", "cbreverb"},
                                 {"cxbendrange", "cbbendrange"},
                                 {"label:Equaliseur", "cbnrFxEqualizer"},
                                 {"label:Compresseur", "cbnrFxCompresseur"}};
  for (int row = 0; row < kControllerRows; ++row)
    grid.rows.push_back(
        {left[row][0], left[row][1], controllerBox(row), controllerNumber(row), controllerValue(row), ""});
  PageGrid portGrid;
  // One column for the label, twelve for the ports and an empty last one make 14.
  portGrid.columns = kPorts + 2;
  portGrid.rows.push_back({"label:Activation Ports"});
  for (int port = 0; port < kPorts; ++port) portGrid.rows.back().push_back(portBox(port));
  portGrid.rows.back().push_back("");
  PageGrid fileGrid;
  fileGrid.columns = 3;
  fileGrid.rows = {{"cxbsysex", "cbportsysex", "txtsysex"}};
  page.grids = {grid, portGrid, fileGrid};

  page.fill = [shift](const PageContext& context, PageValues& values) {
    // The record comes from the context at each call; the one given to the builder serves only to
    // ask whether it is a preset, and no callback holds on to it.
    const auto& programme = *static_cast<const ProgrammeRecord*>(context.record);
    setNameField(values, programme.name);
    values["cbchan"].items = channelChoices();
    values["cbchan"].text = choiceEntry(values["cbchan"].items, programme.chan);
    for (const SentValue& sent : kSentValues) {
      const int stored = programme.*sent.field;
      const bool sends = stored != -1;
      values[sent.box].number = sends;
      // An unset value is shifted as well, so that it lies in the control's range: an unset
      // programme shows 1, not 0, when programmes count from 1.
      values[sent.value].number = sends ? stored + shiftOf(sent, shift) : sent.unsetShown + shiftOf(sent, shift);
    }
    for (int port = 0; port < kPorts; ++port) {
      const int state = programme.portrestriction[port];
      // The box has three states: a stored -1 shows as 2, greyed, for "no change"; 0 shows as
      // ticked, the port active; anything else shows as unticked, the port off.
      values[portBox(port)].number = state == -1 ? 2 : state == 0 ? 1 : 0;
    }
    for (int row = 0; row < kControllerRows; ++row) {
      const bool sends = programme.data1[row] != kNoControlChange;
      values[controllerBox(row)].number = sends;
      // The number of an unsent row shows as 0 in place of the marker, while the stored value
      // below is shown whether the row is sent or not.
      values[controllerNumber(row)].number = sends ? programme.data1[row] : 0;
      values[controllerValue(row)].number = programme.data2[row];
    }
    // A file that is not found shows as an unticked box and an empty path. The record still names
    // it, and save depends on the change marks to tell this from a user who unticked the box.
    const bool file = isFile(programme.sysex);
    values["cxbsysex"].number = file;
    values["txtsysex"].text = file ? programme.sysex : std::string();
    // Without a file the port choice keeps the entry it shows.
    if (file) values["cbportsysex"].text = choiceEntry(context.list(ChoiceListId::outputPort), programme.portsysex);
    // Both choices use this one table, where a stored 0 is the first curve after the two fixed
    // entries, hence the offset of 2.
    const ChoiceList curves = curveTable(context.documentKind);
    for (const auto& [name, stored] :
         {std::pair{"cbnrFxEqualizer", programme.equalizer}, std::pair{"cbnrFxCompresseur", programme.compressor}}) {
      values[name].items = curves;
      values[name].text = choiceEntry(curves, stored, 2);
    }
    // This comes last because it reads the boxes set above.
    enableChannelControls(values);
  };

  page.save = [shift](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    auto& programme = *static_cast<ProgrammeRecord*>(context.record);
    saveItemName(values, programme.name, effects);
    // An untouched choice returns the stored channel without looking up its text, so the track
    // names in the entries play no part then.
    programme.chan = keptChoice(values, "cbchan", channelChoices(), programme.chan, 0);
    for (const SentValue& sent : kSentValues) {
      int& stored = programme.*sent.field;
      const int own = shiftOf(sent, shift);
      // The limits are shifted like the numbers shown. The final -1 names the "not sent" marker:
      // ticking the bank box on a record with bank -1 and leaving the 0 shown stores bank 0.
      stored = values.ticked(sent.box) ? keptNumber(values, sent.value, stored, own, sent.min + own, sent.max + own, -1)
                                       : -1;
    }
    for (int port = 0; port < kPorts; ++port) {
      const std::string box = portBox(port);
      int& state = programme.portrestriction[port];
      // This reverses the mapping in fill. A stored 5 also shows as unticked, and it stays 5 while
      // the box is left alone. An unticked box over a stored -1 or 0 no longer agrees with the
      // record, so it becomes 1.
      const int shown = values.at(box).number;
      if (shown == 2)
        state = -1;
      else if (shown != 0)
        state = 0;
      else if (values.changed(box) || state == -1 || state == 0)
        state = 1;
    }
    for (int row = 0; row < kControllerRows; ++row) {
      int& number = programme.data1[row];
      // The marker is passed as `unset`, so that ticking a row takes the number shown and does not
      // fall back on the marker.
      number = values.ticked(controllerBox(row)) ? keptNumber(values, controllerNumber(row), number, 0, kControllerMin,
                                                              kControllerMax, kNoControlChange)
                                                 : kNoControlChange;
      // The value is saved even for an unticked row, so it is still there when the row is ticked
      // again later.
      programme.data2[row] = keptNumber(values, controllerValue(row), programme.data2[row], 0, 0, kControllerValueMax);
    }
    const bool fileTouched = values.changed("cxbsysex") || values.changed("txtsysex") || values.changed("cbportsysex");
    if (values.ticked("cxbsysex")) {
      const ChoiceList& portList = context.list(ChoiceListId::outputPort);
      // The port must be worked out before the path is replaced below, because the test looks at
      // the old path. If that file exists, fill showed the stored port and an untouched choice
      // keeps it. If not, fill never put the stored port on the page, so the entry on display is
      // what counts.
      programme.portsysex = isFile(programme.sysex)
                                ? keptChoice(values, "cbportsysex", portList, programme.portsysex, 0)
                                : choicePosition(portList, values.at("cbportsysex").text);
      programme.sysex = values.at("txtsysex").text;
      programme.sysexUnresolved.clear();
    } else if (fileTouched || (programme.sysex.empty() && programme.sysexUnresolved.empty())) {
      // Reached when the user changed one of the three file controls and the box is unticked, or
      // when the record named no file at all. The port then goes back to 0 together with the path.
      programme.sysex.clear();
      programme.sysexUnresolved.clear();
      programme.portsysex = 0;
    }
    // Otherwise a file that is not here now (a drive not mounted) stays
    // named, as long as the user leaves the settings file alone.
    const ChoiceList table = curveTable(context.documentKind);
    // An untouched curve keeps its stored index; the offset of 2 has to match the one used in
    // fill.
    programme.equalizer = keptChoice(values, "cbnrFxEqualizer", table, programme.equalizer, 2);
    programme.compressor = keptChoice(values, "cbnrFxCompresseur", table, programme.compressor, 2);
    return true;
  };

  page.onCheck = [](const PageContext&, PageValues& values) { enableChannelControls(values); };

  page.onButton = [shift](const PageContext&, const std::string& button, PageValues& values) {
    if (button != "button") return false;
    const ProgrammeRecord* chosen = shell().chooseProgramme();
    // No choice made: nothing on the page has changed, which is what false reports.
    if (!chosen) return false;
    // The chosen record is read at once and its pointer is not kept. Its values go to the
    // controls, so the edited record stays as it is until save.
    applyProgramChoice(values, *chosen, shift);
    return true;
  };
  return page;
}

void applyProgramChoice(PageValues& values, const ProgrammeRecord& chosen, int programmeShift) {
  auto take = [&](const char* box, const char* value, int stored, int shown) {
    // A setting the chosen programme does not send leaves the page's own box and value as they
    // were, so loading merges into the page and does not reset it.
    if (stored == -1) return;
    values[box].number = 1;
    values[value].number = shown;
    // Save needs these marks. If the edited record holds a bank of 200 and the chosen programme
    // has 5, an unmarked control would count as untouched and keptNumber() would return 200.
    values.markChanged(box);
    values.markChanged(value);
  };
  for (const SentValue& sent : kSentValues) {
    // Both the number and the limits are shifted before clamping, so the result fits the control:
    // a chosen bank of 200 becomes 127, and programme 0 under a shift of 1 becomes 1.
    const int own = shiftOf(sent, programmeShift);
    const int stored = chosen.*sent.field;
    // Pan, track volume, bend range and extension belong to the channel.
    if (sent.field == &ProgrammeRecord::prog || sent.field == &ProgrammeRecord::bank ||
        sent.field == &ProgrammeRecord::vol || sent.field == &ProgrammeRecord::reverb ||
        sent.field == &ProgrammeRecord::chorus)
      take(sent.box, sent.value, stored, std::clamp(stored + own, sent.min + own, sent.max + own));
  }
  for (int row = 0; row < kControllerRows; ++row) {
    // Rows match by position. An unsent row in the chosen programme leaves the same row of the
    // page alone, so the page's other controllers remain.
    if (chosen.data1[row] == kNoControlChange) continue;
    const std::string box = controllerBox(row), number = controllerNumber(row), value = controllerValue(row);
    values[box].number = 1;
    // Clamped to the control's range, because these numbers are marked as changed and save will
    // take them as they stand.
    values[number].number = std::clamp(chosen.data1[row], kControllerMin, kControllerMax);
    values[value].number = std::clamp(chosen.data2[row], 0, kControllerValueMax);
    for (const std::string& name : {box, number, value}) values.markChanged(name);
  }
  // The boxes were ticked by code, so the greying has to be worked out again here for the new
  // values to become editable.
  enableChannelControls(values);
}

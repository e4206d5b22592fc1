/*
 * Describes two settings pages, the MIDI options of the whole hardware and a single message
 * processor, and converts between their records and what the controls show. Fill turns stored
 * values into shown ones and save turns them back, leaving alone a stored number its spin could
 * not display unless the user set that spin. The processor page is driven by tables that pair a
 * control name with a record field, so both directions walk the same rows. Its port range depends
 * on which list the processor belongs to, and is settled when the page is built.
 */
#include "panel/midi_options_pages.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/midi/midi_input.h"
#include "engine/midi/midi_options.h"
#include "engine/midi/port_numbers.h"
#include "engine/records/document_kind.h"
#include "engine/records/materiel.h"
#include "engine/records/processor_balance.h"
#include "engine/solution.h"
#include "panel/shared_controls.h"

namespace {
// These texts are used twice, once to create a label and once, through label(), to place it in a
// grid. Sharing the constant keeps the two from drifting apart.
constexpr const char* kExtensionLabel = "Nombre maximum d'extension de canal MIDI";
constexpr const char* kLegatoLabel = "Delai minimum entre un meme Note-Off et Note-On";
constexpr const char* kResolutionLabel = "Resolution en ms de l'horloge";

// Entry i belongs with entry i of kCurveBoxes and kCurveFields, so the three tables have to stay
// in the same order.
constexpr const char* kCurvesLabel[3] = {"Process 1er octet", "Process 2eme octet", "Process 3eme octet"};
constexpr const char* kChannelLabel = "Filtre Canal";
constexpr const char* kChannelDestLabel = "Nouveau Canal";
constexpr const char* kTypeLabel = "Filtre Type message";
constexpr const char* kTypeDestLabel = "Nouveau Type de message";
constexpr const char* kData1Label = "Filtre 1er octet";
constexpr const char* kData1DestLabel = "Nouveau 1er octet";
constexpr const char* kData2Label = "Filtre 2eme octet";
constexpr const char* kData2DestLabel = "Nouveau 2eme octet";
constexpr const char* kPortLabel = "Filtre Port";
constexpr const char* kMinMaxLabel = "Note sur minima data2";
// Shown as it stands, in every language.
constexpr const char* kNoCurve = "(no)";

// Entry i of the kind names stands for this status nibble.
constexpr std::array<int, 8> kKindStatus = {-1, 8, 9, 10, 11, 12, 13, 14};

// Gives the name under which a grid row refers to a label made from the same text.
std::string label(const char* text) { return std::string("label:") + text; }

// The cast is unchecked: the page has to be opened on a TavuMateriel here, and on a
// ProcessorRecord for the function below.
TavuMateriel& hardwareOf(const PageContext& context) { return *static_cast<TavuMateriel*>(context.record); }
ProcessorRecord& processorOf(const PageContext& context) { return *static_cast<ProcessorRecord*>(context.record); }

// The options page passes false for wrap, so its delays and limits stop at their ends. The
// processor page passes true, so one step down from -1 leads to the highest value.
ControlSpec spin(const char* name, int id, int min, int max, bool wrap, const char* help) {
  return focused({name, id, ControlKind::spin, "", help, min, max, wrap});
}

// A spin bounds what is typed; a value a document holds beyond it stays
// unless the user set the spin.
int keptBounded(const PageValues& values, const std::string& name, int stored, int min, int max) {
  // A stored delay of 800 under a 0-500 spin stays 800 when the page is merely opened and saved.
  // Once the user sets the spin, its number is stored.
  if (!values.changed(name) && (stored < min || stored > max)) return stored;
  return values.at(name).number;
}

// An output processor filters output ports 0-11; an input or thru one
// the MIDI-in devices and the program's own sources.
bool filtersOutputPorts(const PageContext& context) {
  // Without a loaded solution there is no output list to compare with, and the processor is
  // treated as an input one.
  const TavuSolution* solution = currentSolution;
  if (!solution || !solution->hardware) return false;
  const ProcessorList& outputs = solution->hardware->outputProcessors;
  // record2 may carry the address of the list the processor belongs to, which settles the matter
  // without a search.
  if (context.record2 == reinterpret_cast<std::intptr_t>(&outputs)) return true;
  // Otherwise the record is looked up by address among the output processors, so a context whose
  // record2 holds something else still gets the right port range.
  for (const ProcessorRecord* processor : outputs)
    if (processor == context.record) return true;
  return false;
}

// -1 (any, unchanged) shows as itself, the others plus `shift`.
int shown(int stored, int shift) { return stored == -1 ? -1 : stored + shift; }

// A filter or a new value from its spin: the shown value minus `shift`,
// and -1 for what falls below 0. A stored value outside -1..`max` the spin
// cannot show, so it stays unless the user set the spin.
int keptFilter(const PageValues& values, const std::string& name, int stored, int shift, int max) {
  // The test is on the stored value, before any shift. A channel of 20, above the maximum of 15,
  // survives a save in which the user did not touch the spin.
  if (!values.changed(name) && (stored < -1 || stored > max)) return stored;
  // With a shift of 1, a channel shown as 10 is stored as 9, while 0 and -1 give -1 and -2 and
  // both end as -1. With a shift of 0, a shown 0 stays 0 and only -1 means any.
  const int value = values.at(name).number - shift;
  return value < 0 ? -1 : value;
}

// Built afresh for each fill and each save, so a stored index is judged against the curves that
// exist at that moment.
ChoiceList curveChoices() { return curveEntries(hardwareDocument, {kNoCurve}); }

// A curve the user left alone keeps its index, even where two curves share
// a name; a stored index that names no curve (removed since) stores none.
int savedCurve(const PageValues& values, const std::string& name, const ChoiceList& curves, int stored) {
  // One entry is the "no curve" line and does not count. With three curves the list has four
  // entries: a stored 2 is kept, a stored 3 becomes -1.
  const int count = static_cast<int>(curves.size()) - 1;
  if (!values.changed(name)) return stored >= 0 && stored < count ? stored : -1;
  // The 1 allows for that same leading entry, as in the choiceEntry call of the page's fill.
  // Choosing it, or a text not in the list, stores -1.
  const int chosen = choicePosition(curves, values.at(name).text, 1);
  return chosen < 0 ? -1 : chosen;
}

// Ties a check box to the byte of the record it stands for. The member pointer lets one loop serve
// every box, whichever processor is open.
struct Box {
  const char* name;
  std::uint8_t ProcessorRecord::*field;
};
// Fill and save both run through this table. A new row also needs a control of the same name on
// the page, or there is nothing to tick.
const Box kProcessorBoxes[] = {
    {"cancel", &ProcessorRecord::cancel},
    {"curseur", &ProcessorRecord::slider},
    {"curseurMaitre", &ProcessorRecord::slidermaster},
    {"autoAdjust", &ProcessorRecord::autoadjust},
    {"actif", &ProcessorRecord::actif},
};

// The same idea for numeric fields, with what keptFilter needs to undo the shown value.
struct Filter {
  const char* name;
  int ProcessorRecord::*field;
  int shift;  // shown as the value plus this
  int max;    // the highest value the spin stores
};
// Channels are shifted by 1 because users count them from 1, while data bytes are shown as stored.
// The port is absent because its highest value differs from page to page; fill and save treat it
// on its own.
const Filter kProcessorFilters[] = {
    {"chan", &ProcessorRecord::chan, 1, 15},
    {"chanDest", &ProcessorRecord::chandest, 1, 15},
    {"data1", &ProcessorRecord::data1, 0, 127},
    {"data1Dest", &ProcessorRecord::data1dest, 0, 127},
    {"data2", &ProcessorRecord::data2, 0, 127},
    {"data2Dest", &ProcessorRecord::data2dest, 0, 127},
    {"pitchminmax", &ProcessorRecord::pitchminmax, 0, 127},
};

const char* const kCurveBoxes[3] = {"nrFx1", "nrFx2", "nrFx3"};
// Pointers to members rather than to fields, so one index picks the same curve slot in any
// processor.
int ProcessorRecord::*const kCurveFields[3] = {&ProcessorRecord::nrfx1, &ProcessorRecord::nrfx2,
                                               &ProcessorRecord::nrfx3};
}  // namespace

// The reverse of processorTypeOf. Status 9 is found at position 2 and gives the third kind name,
// and -1 gives the first. A value with no entry, such as 15, is shown as its number, which
// processorTypeOf reads back unchanged.
std::string processorTypeText(const ChoiceList& kinds, int type) {
  // Both sizes are checked because the list of names comes from the caller and may be shorter than
  // the table.
  for (std::size_t i = 0; i < kKindStatus.size() && i < kinds.size(); ++i)
    if (kKindStatus[i] == type) return kinds[i];
  return std::to_string(type);
}

// Reads a number first and a kind name second, since the field lets the user pick or type. "9"
// therefore gives 9, just as the third name does.
int processorTypeOf(const ChoiceList& kinds, const std::string& text) {
  // Counts the leading sign as 0 or 1 characters, so that a lone "+" or "-" can be told from a
  // number further down.
  const std::size_t sign = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  bool number = true;
  // The cast is needed because the bytes of an accented letter may be negative as char, and
  // isdigit is undefined for such values.
  for (std::size_t i = sign; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) number = false;
  if (number) {
    // Nothing typed is no status nibble: it means any type.
    if (text.size() == sign) return -1;
    // Saturates beyond the range of long long as well.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Clamped before narrowing, so that an overlong entry such as 99999999999 becomes 2147483647
    // instead of wrapping to an unrelated type.
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<int>(value);
  }
  // The match is exact, including case, and the first equal name wins.
  for (std::size_t i = 0; i < kKindStatus.size() && i < kinds.size(); ++i)
    if (kinds[i] == text) return kKindStatus[i];
  // A stray word names no type: better any than a type taken from nowhere.
  return -1;
}

// Each control stands for one field of the hardware record. The names used here are the keys by
// which fill and save find the values, so a renamed control has to be renamed in all three places.
PageDescription midiOptionsPage() {
  PageDescription page;
  page.type = pageMidiOptions;
  page.controls = {
      focused(checkSpec("setGeneralMidi", 2026, "Mode General Midi",
                        "Retire le canal 10 (percussions en mode General Midi) de la gestion des canaux Midi-Out.\n"
                        "Attention : aucune commande General Midi n'est envoyee aux ports Midi-Out (elle se regle sur "
                        "la page de chaque port Midi-Out).")),
      labelSpec(kExtensionLabel),
      spin("MaxExtensionCanal", 2027, 0, 500, false,
           "A la compilation des reglages, les extensions de canal MIDI peuvent etre calculees automatiquement. Cette "
           "valeur est le maximum autorise pour ce calcul.\n"
           "Une valeur elevee (superieure a 3) peut etre couteuse si des controleurs continus doivent etre repetes sur "
           "trop de canaux virtuels (pitch bend, pedale progressive, ...)."),
      focused(checkSpec("doublenoteoff", 2028, "Double note off",
                        "Securise l'arret des notes en envoyant un Note-On avec velocite 0, suivi d'un Note-Off "
                        "standard.")),
      labelSpec(kLegatoLabel),
      spin("delayLegato", 2029, 0, 500, false,
           "Certains modules de sons reagissent mal a un Note-On qui suit immediatement un Note-Off de la meme note. "
           "Ce delai espace automatiquement ces evenements.\n"
           "Le temps est en millisecondes."),
      focused(checkSpec("tempoIn", 2030, "Synhro tempo Midi-In",
                        "Utilise les messages entrants de Timing-Clock pour regler le tempo interne.\n"
                        "Attention a ne pas avoir plusiers generateurs de tempo sur les entrees Midi-in ...")),
      focused(checkSpec("tempoOut", 2031, "Synhro tempo Midi-Out",
                        "Envoit les messages de Timing-Clock pour regler le tempo de sequenceurs/arrangeurs "
                        "externes.")),
      labelSpec(kResolutionLabel),
      spin("cbtemporesolution", 2032, 1, 100, false,
           "Regle la precision des evenements dependant du temps (tempo Midi-Out, delais, ...).\n"
           "La valeur doit etre augmentee si l'ordinateur est trop lent (message d'erreur).\n"
           "Le temps est en millisecondes."),
      focused(checkSpec("masterVolumeSysex", 2033, "Master volume sysex",
                        "Accepte les messages systeme exclusif Master Volume, qui modifient alors le volume maitre de "
                        "sortie MIDI (table de mixage de l'onglet Utilisateur).")),
      focused(checkSpec("masterVolumeSysexAutoAdjust", 2034, "Autoajustement volume sysex",
                        "Auto-ajuste le volume maitre entre la premiere valeur lue et la valeur actuelle a "
                        "l'initialisation, pour eviter les sauts au demarrage.")),
      focused(checkSpec("optimiseChan", 2035, "Optmisation automatique des canaux MIDI au chargement",
                        "Optimise automatiquement les extensions de canal MIDI au chargement des partitions et des "
                        "translateurs, pour mieux gerer les notes egales simultanees sur un meme canal MIDI.")),
  };
  // The first grid stacks the check boxes in one column, and the second sets each spin beside its
  // label. A control added above has to be given a place here as well.
  page.grids = {
      {1,
       5,
       false,
       {{"setGeneralMidi"},
        {"doublenoteoff"},
        {"tempoIn"},
        {"tempoOut"},
        {"masterVolumeSysex"},
        {"masterVolumeSysexAutoAdjust"},
        {"optimiseChan"}}},
      {2,
       2,
       false,
       {{label(kExtensionLabel), "MaxExtensionCanal"},
        {label(kResolutionLabel), "cbtemporesolution"},
        {label(kLegatoLabel), "delayLegato"}}},
  };
  // Copies the fields as they are. A number outside its spin's range is handed over all the same,
  // and keptBounded guards it at save.
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuMateriel& hw = hardwareOf(context);
    values["setGeneralMidi"].number = hw.setgeneralmidi;
    values["doublenoteoff"].number = hw.doublenoteoff;
    values["delayLegato"].number = hw.delaylegato;
    values["MaxExtensionCanal"].number = hw.maxextensioncanal;
    values["cbtemporesolution"].number = hw.clockresolution;
    values["tempoIn"].number = hw.clockin;
    values["tempoOut"].number = hw.clockout;
    values["masterVolumeSysex"].number = hw.mastervolumesysex;
    values["masterVolumeSysexAutoAdjust"].number = hw.masterautoadjust;
    values["optimiseChan"].number = hw.optmisechan;
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    TavuMateriel& hw = hardwareOf(context);
    // Stores exactly 0 or 1, whatever non-zero value the field may have held before.
    auto flag = [&](const char* name) -> std::uint8_t { return values.ticked(name) ? 1 : 0; };
    hw.setgeneralmidi = flag("setGeneralMidi");
    hw.doublenoteoff = flag("doublenoteoff");
    // The limits have to match those given to the three spins above. If they were narrower, a
    // value the spin can show would be taken for one it cannot.
    hw.delaylegato = keptBounded(values, "delayLegato", hw.delaylegato, 0, 500);
    hw.maxextensioncanal = keptBounded(values, "MaxExtensionCanal", hw.maxextensioncanal, 0, 500);
    hw.clockresolution = keptBounded(values, "cbtemporesolution", hw.clockresolution, 1, 100);
    // The one option the running layer takes without a restart.
    setDoubleNoteOff(hw.doublenoteoff != 0);
    hw.clockin = flag("tempoIn");
    hw.clockout = flag("tempoOut");
    hw.mastervolumesysex = flag("masterVolumeSysex");
    hw.masterautoadjust = flag("masterVolumeSysexAutoAdjust");
    hw.optmisechan = flag("optimiseChan");
    // Set on every save, even if no option was altered.
    effects.hardwareChanged = true;
    return true;
  };
  return page;
}

// Takes the context, unlike the options page, because the range of the port spin depends on the
// processor being edited.
PageDescription midiProcessorPage(const PageContext& context) {
  PageDescription page;
  page.type = pageMidiProcessor;
  // The highest port as stored, counting from 0. For an output processor that is 11, and since
  // ports are shown plus 1, its spin runs up to 12. An input or thru processor reaches up to the
  // program's own sources.
  const int lastPort = filtersOutputPorts(context) ? kOutputPorts - 1 : kOwnSourcesDevice;
  page.controls = nameFieldSpecs();
  const char* const curveHelp[3] = {
      "Si les filtres sont positifs : fonction de conversion applique sur le premier octet de donnees du message "
      "MIDI In (exemple : pitch, nr de controleur, ...).",
      "Si les filtres sont positifs : fonction de conversion applique sur le deuxieme octet de donnees du message "
      "MIDI In (exemple : velocite, valeur du controleur, ...).",
      "Si les filtres sont positifs : fonction de conversion applique sur le troisieme et dernier octet de donnees du "
      "message MIDI In.",
  };
  // The ids run from 2026 to 2028, right below the 2029 of the next control, so a fourth curve
  // would need the ids rearranged.
  for (int i = 0; i < 3; ++i) {
    page.controls.push_back(labelSpec(kCurvesLabel[i]));
    // No predefined list is named, because the curves depend on the document; fill supplies the
    // entries.
    page.controls.push_back(choiceSpec(kCurveBoxes[i], 2026 + i, ChoiceListId::none, curveHelp[i]));
  }
  ControlSpec type = choiceSpec("type", 2032, ChoiceListId::midiEventKind,
                                "Filtre sur le type du message Midi-In.\n"
                                "La valeur NULL (ou -1) signifie tous les types.\n"
                                "Il est possible de saisir directemebt la valeur numerique du demi-octet superieur du "
                                "status.");
  ControlSpec typeDest = choiceSpec("typeDest", 2033, ChoiceListId::midiEventKind,
                                    "Si les filtres sont positifs : nouveau type de message Midi-In.\n"
                                    "La valeur NULL (-1) permet de ne pas modifier le type.\n"
                                    "Il est possible de saisir directemebt la valeur numerique du demi-octet "
                                    "superieur du status.");
  // Lets a status nibble be typed that has no name in the list. This is why save passes the text
  // through processorTypeOf instead of looking up a position.
  type.editable = typeDest.editable = true;
  // Kept in a list of its own because the name fields and the curve controls are already in place;
  // the whole list is appended after them.
  const std::vector<ControlSpec> more = {
      focused(checkSpec("cancel", 2029, "Annulation du message",
                        "Si les filtres sont positifs : annulation du message MIDI in.")),
      labelSpec(kChannelLabel),
      spin("chan", 2030, -1, 16, true,
           "Filtre sur le numero de canal (1-16) du message Midi-In. La valeur -1 (ou zero) signifie tous les "
           "canaux."),
      labelSpec(kChannelDestLabel),
      spin("chanDest", 2031, -1, 16, true,
           "Si les filtres sont positifs : nouveau numero de canal (1-16) du message Midi-In. La valeur -1 (ou zero) "
           "permet de ne pas modifier le canal."),
      labelSpec(kTypeLabel),
      type,
      labelSpec(kTypeDestLabel),
      typeDest,
      labelSpec(kData1Label),
      spin("data1", 2034, -1, 127, true,
           "Filtre sur le premier octet de donnees du message MIDI-IN (exemple : pitch, nr controleur).\n"
           "La valeur zero signifie tous les canaux."),
      labelSpec(kData1DestLabel),
      spin("data1Dest", 2035, -1, 127, true,
           "Si les filtres ci-dessus sont positifs : nouveau premier octet de donnees du message MIDI-IN (exemple : "
           "pitch, nr controleur).\n"
           "La valeur -1 permet de ne pas modifier la valeur."),
      labelSpec(kData2Label),
      spin("data2", 2036, -1, 127, true,
           "Filtre sur le deuxieme octet de donnees du message MIDI-IN (exemple : valeur de pitch, valeur de "
           "controleur).\n"
           "La valeur -1 signifie toutes les valeurs."),
      labelSpec(kData2DestLabel),
      spin("data2Dest", 2037, -1, 127, true,
           "Si les filtres ci-dessus sont positifs : nouveau deuxieme octet de donnees du message MIDI-IN (exemple : "
           "valeur de pitch, valeur de controleur).\n"
           "La valeur -1 permet de ne pas modifier la valeur."),
      labelSpec(kPortLabel),
      spin("port", 2038, -1, lastPort + 1, true,
           "Filtre sur le numero de port ou a ete recu le message Midi-In. La valeur -1 signifie tous les canaux.\n"
           "La valeur maximale correspond aux raccourcis claviers."),
      focused(checkSpec("curseur", 2039, "Curseur Piste",
                        "Si les filtres sont positifs :\n"
                        "le curseur de la table de mixage Utilisateur,du meme numero que le canal, prend la valeur du "
                        "deuxieme octet (exemple : valeur du CTRL-CHG volume).")),
      focused(checkSpec("actif", 2040, "Actif", "Active ou desactive le filtre.")),
      focused(checkSpec("curseurMaitre", 2041, "Curseur Maitre",
                        "Si les filtres sont positifs :\n"
                        "le curseur maitre de la table de mixage Utilisateur prend la valeur du deuxieme octet "
                        "(exemple : valeur du CTRL-CHG volume).")),
      labelSpec(kMinMaxLabel),
      spin("pitchminmax", 2042, -1, 127, true,
           "Envoi un note-on (note-off) sur minima (maxima) de data2 (si inferieur a 64).\n"
           "Permet,par exemple, de faire une battue de mesure.\n"
           "La valeur -1 inhibe cette fonction.\n"
           "Un compresseur sur data2 peut etre fort utile pour ajuster ce comportement."),
      focused(checkSpec("autoAdjust", 2043, "Curseur auto-ajustemnt",
                        "Si valide, la premiere valeur du controle et la position actuelle du curseur seront pris "
                        "comme neutres.\n"
                        "Cela evite des sauts intempestifs du a un decalage entre les reglages materiels et la table "
                        "de mixage logiciel.")),
  };
  page.controls.insert(page.controls.end(), more.begin(), more.end());
  page.rows = {nameFieldRow()};
  // Each row holds two pairs of cells, so a filter and a new value can share a line. The label
  // texts come from the same constants as the controls.
  page.grids = {{4,
                 8,
                 false,
                 {
                     {"actif", "cancel", label(kPortLabel), "port"},
                     {"", "", label(kTypeLabel), "type"},
                     {label(kTypeDestLabel), "typeDest", label(kChannelLabel), "chan"},
                     {label(kChannelDestLabel), "chanDest", label(kData1Label), "data1"},
                     {label(kData1DestLabel), "data1Dest", label(kData2Label), "data2"},
                     {label(kData2DestLabel), "data2Dest", "", ""},
                     {label(kCurvesLabel[0]), "nrFx1", label(kMinMaxLabel), "pitchminmax"},
                     {label(kCurvesLabel[1]), "nrFx2", "", ""},
                     {label(kCurvesLabel[2]), "nrFx3", "curseurMaitre", "curseur"},
                     {"autoAdjust", "", "", ""},
                 },
                 {},
                 {1, 3}}};

  page.fill = [](const PageContext& context, PageValues& values) {
    const ProcessorRecord& p = processorOf(context);
    setNameField(values, p.name);
    // Fetched once, so the three choices offer the same list and their texts are taken from it.
    const ChoiceList curves = curveChoices();
    for (int i = 0; i < 3; ++i) {
      values[kCurveBoxes[i]].items = curves;
      // An index of -1 shows the "no curve" entry, the 1 making room for it at the head of the
      // list.
      values[kCurveBoxes[i]].text = choiceEntry(curves, p.*kCurveFields[i], 1);
    }
    for (const Box& box : kProcessorBoxes) values[box.name].number = p.*box.field;
    const ChoiceList& kinds = context.list(ChoiceListId::midiEventKind);
    // Shown as text, since these two fields can hold either a kind name or a bare number.
    values["type"].text = processorTypeText(kinds, p.type);
    values["typeDest"].text = processorTypeText(kinds, p.typedest);
    for (const Filter& filter : kProcessorFilters) values[filter.name].number = shown(p.*filter.field, filter.shift);
    // The port follows the same rule as the channels: a stored 0 is shown as 1, and -1 stays -1.
    values["port"].number = shown(p.port, 1);
  };
  // The port limit is captured by value, so save uses the range the spin was built with, even if
  // the processor lists have changed since.
  page.save = [lastPort](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    ProcessorRecord& p = processorOf(context);
    saveItemName(values, p.name, effects);
    const ChoiceList curves = curveChoices();
    // The old index is passed in as well, so that a choice the user left alone is not looked up
    // again by name.
    for (int i = 0; i < 3; ++i) p.*kCurveFields[i] = savedCurve(values, kCurveBoxes[i], curves, p.*kCurveFields[i]);
    for (const Box& box : kProcessorBoxes) p.*box.field = values.ticked(box.name) ? 1 : 0;
    const ChoiceList& kinds = context.list(ChoiceListId::midiEventKind);
    // Needs no test for a change: a type that fill wrote as a name or a number comes back as the
    // same value, so 9 returns as 9 and an unnamed 20 as 20.
    p.type = processorTypeOf(kinds, values.at("type").text);
    p.typedest = processorTypeOf(kinds, values.at("typeDest").text);
    // Shift and maximum come from the row fill used, which keeps the two directions inverse to
    // each other.
    for (const Filter& filter : kProcessorFilters)
      p.*filter.field = keptFilter(values, filter.name, p.*filter.field, filter.shift, filter.max);
    // For an output processor a shown 12 is stored as 11. A stored 12 lies beyond its last port
    // and is kept until the user sets the spin.
    p.port = keptFilter(values, "port", p.port, 1, lastPort);
    // The engine reads the record for every message: no restart.
    return true;
  };
  return page;
}

/*
 * Builds, fills and saves the control groups that several pages share, and turns stored numbers
 * into the text or values shown and back. The defaults group runs from one table of pairs: its
 * fill, save and update loops each walk that table and reach the record through a member pointer.
 * A page first needs the specs, then a fill, then updates as boxes are toggled, and last a save
 * that reads the same control names. Apart from the current solution, which the pitch and curve
 * helpers read, state comes in through the arguments.
 */
#include "panel/shared_controls.h"

#include <wx/log.h>

#include <cstdlib>
#include <filesystem>

#include "engine/interpreter/note_names.h"
#include "engine/midi/midi_msg.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"

namespace {
// One pair of the group: which parameter, and how its value shows.
struct DefaultsPair {
  // Key of the tick box in PageValues; it must match a name in defaultsGroupSpecs, as must the
  // value key below.
  const char* box;
  const char* value;
  // Pointer to member, so one loop can read or write any of the pairs in whichever ItemParams it
  // is given.
  ParamPair ItemParams::*field;
  int shift;  // shown as the value plus this
};
// A new pair needs a row here, two specs and a grid row. Only the channel is shifted: stored 0 to
// 15, shown 1 to 16.
const DefaultsPair kPairs[] = {
    {"cxDefaultVol", "cbDefaultVol", &ItemParams::vol, 0},
    {kChannelBox, kChannelValue, &ItemParams::chan, 1},
    {"cxRandomDelay", "cbRandomDelay", &ItemParams::randomdelay, 0},
    {"cxRandomVol", "cbRandomVol", &ItemParams::randomvol, 0},
    {kTrackBox, kTrackValue, &ItemParams::track, 0},
};

bool isTrack(const DefaultsPair& pair) { return pair.field == &ItemParams::track; }

// The value control shows the own value, or the effective one it inherits.
void showPairValue(const PageContext& context, PageValues& values, const DefaultsPair& pair, int value) {
  ControlValue& control = values[pair.value];
  // The track is a choice control, so it travels as the entry's text and takes no shift; channel 9
  // goes out as the number 10.
  if (isTrack(pair))
    control.text = choiceEntry(context.list(ChoiceListId::track), value);
  else
    control.number = value + pair.shift;
}

// Null when no solution is open or it has no user. The pointer is borrowed from the solution, so
// use it at once.
const TavuUtilisateur* user() {
  TavuSolution* solution = currentSolution;
  return solution ? solution->user.get() : nullptr;
}
}  // namespace

// Box ids follow baseId, from +0 to +4, but value ids and all names are fixed: two groups on one
// page would share the same keys.
std::vector<ControlSpec> defaultsGroupSpecs(int baseId) {
  auto box = [&](const char* name, int offset, const char* label, const char* help) {
    return checkSpec(name, baseId + offset, label, help);
  };
  auto spin = [](const char* name, int id, int min, int max, const char* help) {
    return focused({name, id, ControlKind::spin, "", help, min, max, true});
  };
  const ControlSpec track =
      choiceSpec(kTrackValue, 2208, ChoiceListId::track,
                 "Les pistes servent a la table de mixage de l'utilisateur.\n"
                 "Cette valeur remplace la valeur par defaut de l'utilisateur.\n"
                 "Les notes sont affectees a des pistes, et une note dont la piste n'est jamais donnee prend la "
                 "valeur de son canal Midi.");
  return {
      box("cxDefaultVol", 0, "Velocite par defaut", "Utilise ou non la valeur de velocite par defaut definie en amont"),
      spin("cbDefaultVol", 2204, 1, 127,
           "Velocite utilisee pour les notes definies en aval. La valeur est comprise entre 1 et 127."),
      box(kChannelBox, 1, "Canal Midi par defaut", "Utilise ou non la valeur du canal Midi par defaut."),
      spin(kChannelValue, 2205, 1, 16,
           "Canal Midi utilise pour les notes definies plus profondemnt dans l'arborescence. La valeur est "
           "comprise entre 1 et 16."),
      box("cxRandomDelay", 2, "Delai aleatoire par defaut",
          "Utilise ou non la valeur du delai aleatoire par defaut definie en amont"),
      spin("cbRandomDelay", 2206, 0, 960,
           "Quand un accord est joue, un delai est genere entre chaque note de l'accord.\n"
           "Ce delai est aleatoire, entre 0 et la valeur saisie.\n"
           "La valeur est en 1/968 de seconde, entre 0 et 968 unites."),
      box("cxRandomVol", 3, "Velocite aleatoire par defaut",
          "Utilise ou non la valeur de velocite aleatoire par defaut definie en amont"),
      spin("cbRandomVol", 2207, 0, 100,
           "Cette valeur remplace la valeur par defaut de l'utilisateur.\n"
           "Quand un accord est joue, la velocite de chaque note de l'accord est modifiee au hasard.\n"
           "La modification est comprise entre 0 et la valeur saisie.\n"
           "La valeur est comprise entre 0 (pas de modification) et 127 (tres aleatoire)."),
      box(kTrackBox, 4, "Piste par defaut", "Utilise ou non la valeur de piste par defaut definie en amont"),
      track,
  };
}

// Display order only: the track row comes third here but last in kPairs, which is harmless because
// everything is matched by name.
std::vector<GridRow> defaultsGroupRows() {
  return {{"cxDefaultVol", "cbDefaultVol", 2},
          {kChannelBox, kChannelValue, 2},
          {kTrackBox, kTrackValue, 2},
          {"cxRandomDelay", "cbRandomDelay", 2},
          {"cxRandomVol", "cbRandomVol", 2}};
}

void fillDefaultsGroup(const PageContext& context, PageValues& values, const ItemParams& params) {
  for (const DefaultsPair& pair : kPairs) {
    const ParamPair& param = params.*pair.field;
    // Only -1 means inherited; an own value of 0, such as no random delay, is a real setting. A
    // ticked box means inherit, which greys the value.
    const bool inherits = param.own == -1;
    values[pair.box].number = inherits;
    values[pair.value].enabled = !inherits;
    showPairValue(context, values, pair, inherits ? param.effective : param.own);
  }
}

// Writes only `own`, leaving `effective` as it was. With the spin ranges above, no number saved
// can be mistaken for the -1 marker: the lowest channel, 1, is stored as 0.
void saveDefaultsGroup(const PageContext& context, const PageValues& values, ItemParams& params) {
  for (const DefaultsPair& pair : kPairs) {
    ParamPair& param = params.*pair.field;
    if (values.ticked(pair.box))
      param.own = -1;
    else if (isTrack(pair) && param.own == -1)
      // Opened from the inherited track: the one it shows is no stray.
      param.own = choicePosition(context.list(ChoiceListId::track), values.at(pair.value).text);
    else if (isTrack(pair))
      param.own = savedChoice(values, pair.value, context.list(ChoiceListId::track), param.own);
    else
      param.own = values.at(pair.value).number - pair.shift;
  }
}

// Run after a box may have changed. The control's `enabled` flag still holds the state before the
// change, which tells a box just unticked from one that was already open.
void updateDefaultsGroup(const PageContext& context, PageValues& values, const ItemParams& params) {
  for (const DefaultsPair& pair : kPairs) {
    ControlValue& control = values[pair.value];
    const bool ticked = values.ticked(pair.box);
    // An open value keeps what the user typed.
    if (!ticked && control.enabled) continue;
    // Must follow the test above, which needs the old flag. A box just unticked opens on the
    // effective value: if 90 was inherited, editing starts from 90, and later calls leave it
    // alone.
    control.enabled = !ticked;
    showPairValue(context, values, pair, (params.*pair.field).effective);
  }
}

ControlSpec focused(ControlSpec spec) {
  spec.focus = true;
  return spec;
}

ControlSpec checkSpec(const std::string& name, int id, const std::string& label, const std::string& help) {
  return {name, id, ControlKind::check, label, help};
}

ControlSpec choiceSpec(const std::string& name, int id, ChoiceListId list, const std::string& help) {
  ControlSpec spec{name, id, ControlKind::choice, "", help};
  spec.list = list;
  return focused(spec);
}

// The name is made from the text, so grid rows refer to a label as "label:Nom", and two labels
// with the same text would share one name.
ControlSpec labelSpec(const std::string& text) { return {"label:" + text, kLabelId, ControlKind::label, text}; }

std::vector<ControlSpec> nameFieldSpecs() { return {labelSpec("Nom"), {"name", kNameId, ControlKind::text}}; }

GridRow nameFieldRow() { return {"label:Nom", "name"}; }

void setNameField(PageValues& values, const std::string& name) { values["name"].text = name; }

// An empty name is stored in the record, but the tree item's label is then left unset in the
// effects.
void saveItemName(const PageValues& values, std::string& name, SaveEffects& effects) {
  name = values.at("name").text;
  if (!name.empty()) effects.itemLabel = name;
}

// A pitch code carries its kind as well as its number. The kind's text comes from fixed positions
// in the pitchType list, 0 note, 1 programme, 2 pedal, which savePitch reads back, so the list's
// order matters to both.
void showPitchLabel(const PageContext& context, PageValues& values, int pitchCode, bool isTrigger,
                    const std::string& textName, const std::string& typeName) {
  const TavuUtilisateur* owner = user();
  const int style = owner ? owner->nomnote : 0;
  const int offsetProg = owner ? owner->offsetprog : 0;
  int number = 0;
  const int kind = splitPitchCode(pitchCode, &number);
  const ChoiceList& kinds = context.list(ChoiceListId::pitchType);
  std::string& text = values[textName].text;
  std::string type;
  // Negative means no pitch: it shows as an empty note, whatever splitPitchCode returned.
  if (pitchCode < 0) {
    type = choiceEntry(kinds, 0);
    text.clear();
  } else if (kind == kPedalPitchBase) {
    type = choiceEntry(kinds, 2);
    text = std::to_string(number);
  } else if (kind == kProgramPitchBase) {
    type = choiceEntry(kinds, 1);
    text = std::to_string(number + (offsetProg ? 1 : 0));
  } else {
    type = choiceEntry(kinds, 0);
    // A trigger is shown as pressed unless triggers follow the transposition.
    const bool transposed = owner && (!isTrigger || owner->transposeselecteur);
    const int transposition = transposed ? owner->transpose.load() : 0;
    text = formatNote(pitchCode, style, transposition, offsetProg, true, true);
  }
  if (!typeName.empty()) values[typeName].text = type;
}

// Without a type control the text is read as a note. Otherwise the type's position picks the
// parser, and a position outside 0 to 2 is logged and gives -1.
int savePitch(const PageContext& context, const PageValues& values, const std::string& textName,
              const std::string& typeName) {
  const int kind =
      typeName.empty() ? 0 : choicePosition(context.list(ChoiceListId::pitchType), values.at(typeName).text);
  const std::string& text = values.at(textName).text;
  // atoi gives 0 for text that does not start with a number, so such text becomes programme or
  // pedal 0.
  const int number = std::atoi(text.c_str());
  const TavuUtilisateur* owner = user();
  switch (kind) {
    case 0:
      return parseNoteName(text);
    case 1: {
      // Undoes the display offset: with offsetprog set, programme 5 is shown as 6 and saved as 5.
      // A typed 0 becomes -1, falls outside 0 to 127 and is saved as programme 0.
      const int programme = owner && owner->offsetprog ? number - 1 : number;
      return kProgramPitchBase + (programme >= 0 && programme <= 127 ? programme : 0);
    }
    case 2:
      // Pedals are 0 to 5: a sixth would be programme 0's code.
      return kPedalPitchBase + (number >= 0 && number <= 5 ? number : 0);
    default:
      wxLogError("%s", "Error value type note in savePitch");
      return -1;
  }
}

// Appends to the entries received, so curve i sits at their original count plus i: after two
// leading entries, curve 0 is at position 2. An unknown kind, or a document that is absent,
// returns the entries unchanged.
ChoiceList curveEntries(int documentKind, ChoiceList entries) {
  const TavuSolution* solution = currentSolution;
  const SliderList* curves = nullptr;
  if (solution) switch (documentKind) {
      case translatorDocument:
        curves = solution->translator ? &solution->translator->curves : nullptr;
        break;
      case scoreDocument:
        curves = solution->score ? &solution->score->curves : nullptr;
        break;
      case userDocument:
        curves = solution->user ? &solution->user->curves : nullptr;
        break;
      case hardwareDocument:
        curves = solution->hardware ? &solution->hardware->curves : nullptr;
        break;
      default:
        break;
    }
  if (!curves) return entries;
  const wxString unnamed = wxGetTranslation("curseurs");
  for (int i = 0; i < curves->count(); ++i) {
    // An unnamed curve shows its zero-based index, so that several of them stay distinct in the
    // list.
    const std::string& name = curves->at(i)->name;
    entries.push_back(name.empty() ? wxString::Format("%s (%d)", unnamed, i).utf8_string() : name);
  }
  return entries;
}

std::string defaultDeviceEntry(const std::string& inUse) {
  return inUse.empty() ? "(default)" : "(default: " + inUse + ")";
}

bool isFile(const std::string& path) {
  std::error_code error;
  // The error_code overload makes a failed lookup, such as a missing folder, answer false instead
  // of throwing.
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

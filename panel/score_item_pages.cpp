/*
 * Describes the pages for one system and for one event of the score, with the conversions they
 * need. Key signatures turn into tonics for display and back through keyOfTonic. Fine positions
 * and lengths, stored in ticks, are shown by showFine as a count and a note unit, and savedFine
 * turns the two back or keeps the stored ticks when nothing was touched. The event save compares
 * the name and each placement field with the old value; a change resets the event's start and is
 * reported in the effects.
 */
#include "panel/score_item_pages.h"

#include <string>
#include <utility>

#include "engine/records/partition.h"
#include "engine/score/note_value_pieces.h"
#include "engine/solution.h"
#include "panel/shared_controls.h"

namespace {
// Position 0 of the list is code 6, so a code is a position plus this value, and both directions
// have to use it.
constexpr int kFirstUnitCode = 6;  // the duration list starts at a double-dotted quarter
constexpr int kEighthCode = 13;
constexpr const char* kPitchField = "txtpitch";
// Measure and beat count from 1: 0 would store -1, which is no place.
constexpr int kFirstCounted = 1;
constexpr int kLastMeasure = 512;
constexpr int kBeatsMax = 10000;

ControlSpec spinSpec(const char* name, int id, int min, int max, const char* help) {
  return focused({name, id, ControlKind::spin, "", help, min, max});
}
// A label whose text appears twice on the page needs a name of its own.
ControlSpec namedLabel(const char* name, const char* text) { return {name, kLabelId, ControlKind::label, text}; }

// A fine position as a count of the first unit of the list that divides it
// exactly; none divides it: the count of the shortest unit that fits.
std::pair<int, int> fineUnit(int ticks, const TempoRecord& tempo, int units) {
  // Any unit divides 0, so the loop would stop at the first usable one; an eighth is shown
  // instead.
  if (ticks == 0) return {0, kEighthCode};
  for (int code = kFirstUnitCode; code < kFirstUnitCode + units; ++code) {
    const int length = durationTicks(code, tempo);
    if (length > 0 && ticks % length == 0) return {ticks / length, code};
  }
  // The count is rounded down: if the shortest unit lasted 20 ticks, 50 ticks would show as 2
  // units, that is 40. savedFine keeps such a 50 from becoming 40 while the controls are
  // untouched.
  const int shortest = kFirstUnitCode + units - 1;
  const int length = durationTicks(shortest, tempo);
  return {length > 0 ? ticks / length : 0, shortest};
}

void showFine(const PageContext& context, PageValues& values, int ticks, const TempoRecord& tempo, const char* count,
              const char* unit) {
  const ChoiceList& list = context.list(ChoiceListId::duration);
  const auto [number, code] = fineUnit(ticks, tempo, static_cast<int>(list.size()));
  values[count].number = number;
  values[unit].text = choiceEntry(list, code - kFirstUnitCode);
}

// What the two controls say in ticks; a value the fill could only
// approach is kept until the user changes one of them.
int savedFine(const PageContext& context, const PageValues& values, int stored, const TempoRecord& tempo,
              const char* count, const char* unit) {
  // Runs the fill again on a scratch set of values. If the stored ticks would show exactly what
  // the page holds, they are returned as they are; if the page holds something else without a
  // change mark, the ticks are worked out from it.
  if (!values.changed(count) && !values.changed(unit)) {
    PageValues shown;
    showFine(context, shown, stored, tempo, count, unit);
    if (shown.at(count).number == values.at(count).number && shown.at(unit).text == values.at(unit).text) return stored;
  }
  const int position = choicePosition(context.list(ChoiceListId::duration), values.at(unit).text);
  // A unit text that is not in the list gives no length to multiply, so the stored ticks stay.
  if (position < 0) return stored;
  return durationTicks(position + kFirstUnitCode, tempo) * values.at(count).number;
}

// Each page must be given a record of its own kind: these casts are unchecked.
SystemRecord& systemOf(const PageContext& context) { return *static_cast<SystemRecord*>(context.record); }
ScoreEvent& eventOf(const PageContext& context) { return *static_cast<ScoreEvent*>(context.record); }
}  // namespace

// The signature, in sharps or minus flats, whose major tonic is this pitch class; 7 undoes itself
// modulo 12, so the same product serves both ways. G, 7, gives 49 % 12 = 1; F, 5, gives 35 % 12 =
// 11, hence -1. Results run from -5 to 6, and a negative remainder is brought into range first.
int keyOfTonic(int tonic) {
  const int key = ((7 * tonic) % 12 + 12) % 12;
  return key > 6 ? key - 12 : key;
}

PageDescription systemPage() {
  PageDescription page;
  page.type = pageSystem;
  page.rowGap = 6;
  page.controls = nameFieldSpecs();
  const std::vector<ControlSpec> defaults = defaultsGroupSpecs(2110);
  page.controls.insert(page.controls.end(), defaults.begin(), defaults.end());
  page.controls.push_back({"rbMajeur", 2026, ControlKind::radio, "Mode", "", 0, 0, false, ChoiceListId::mode});
  page.controls.push_back(labelSpec("Tonalite"));
  page.controls.push_back(focused({kPitchField, 2027, ControlKind::text, "", "Tonalite du systeme."}));
  page.pitchField = kPitchField;
  page.rows.push_back(nameFieldRow());
  const std::vector<GridRow> defaultRows = defaultsGroupRows();
  page.rows.insert(page.rows.end(), defaultRows.begin(), defaultRows.end());
  page.grids.push_back({2, 5, true, {{"label:Tonalite", kPitchField}}});
  page.grids.push_back({2, 5, false, {{"", "rbMajeur"}}});
  page.fill = [](const PageContext& context, PageValues& values) {
    const SystemRecord& system = systemOf(context);
    setNameField(values, system.name);
    fillDefaultsGroup(context, values, system.params);
    values["rbMajeur"].number = system.mode;
    // The tonic of the stored key, as the next compilation derives it (the
    // one a save brings comes after this fill), as a pitch class: G's
    // compiled -5 would show as an empty field.
    const int tonic = system.key < -7 || system.key > 7 ? 0 : ((7 * system.key) % 12 + 12) % 12;
    // Key 1 arrives here as 7 and key -1 as 5; a key outside -7..7 arrives as 0.
    showPitchLabel(context, values, tonic, false, kPitchField, "");
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    SystemRecord& system = systemOf(context);
    saveItemName(values, system.name, effects);
    saveDefaultsGroup(context, values, system.params);
    // A stored mode the box cannot show is kept until the user picks one.
    if (values.changed("rbMajeur")) system.mode = values.at("rbMajeur").number;
    // Every compilation derives the tonic from the key signature, so a
    // tonality lasts only as the key that has it.
    const int pitch = savePitch(context, values, kPitchField, "");
    // The octave is dropped: pitch 67 gives 7, so key 1. Without the test for a change, an
    // untouched key of 7 would come back as -5, since both have tonic 1; a negative pitch leaves
    // the key alone.
    if (pitch >= 0 && values.changed(kPitchField)) system.key = keyOfTonic(pitch % 12);
    return true;
  };
  page.onCheck = [](const PageContext& context, PageValues& values) {
    updateDefaultsGroup(context, values, systemOf(context).params);
  };
  return page;
}

PageDescription eventPage() {
  PageDescription page;
  page.type = pageEvent;
  page.rowGap = 6;
  page.controls = nameFieldSpecs();
  // Reworks the first two shared specs by position, the label and then its text field, so
  // nameFieldSpecs has to keep that order.
  page.controls[0].label = "Texte/parole associe a l'evenement";
  page.controls[1] = focused(page.controls[1]);
  page.controls[1].help =
      "Texte/parole affiche sur la partition.\nDes informations musicales (point d'orgue, nuances, liaisons, accord, "
      "...)  peuvent etre inseres a l'aide de balises.";
  const std::vector<ControlSpec> defaults = defaultsGroupSpecs(2115);
  page.controls.insert(page.controls.end(), defaults.begin(), defaults.end());
  const std::vector<ControlSpec> more = {
      checkSpec("cbAppogiature", 2026, "Appogiature",
                "En mode solfegique, permet d'afficher cet evenement comme appogiature de la note suivante."),
      labelSpec("Debut"),
      labelSpec("Nr de mesure"),
      spinSpec("cbMesured", 2027, kFirstCounted, kLastMeasure,
               "Numero de mesure dans le systeme ou debute cet evenement."),
      labelSpec("Temps"),
      spinSpec("cbTempsd", 2028, kFirstCounted, kBeatsMax, "Numero du temps dans la mesure."),
      labelSpec("Plus"),
      spinSpec("cbNbUnited", 2029, 0, 10000,
               "Position dans le temps, en nombre d'unites solfegiques (selection ci-apres)."),
      choiceSpec("cbUnited", 2030, ChoiceListId::duration,
                 "Unite solfegique a utiliser pour la position fine dans le temps."),
      labelSpec("Duree"),
      namedLabel("label:Temps:duree", "Temps"),
      spinSpec("cbTempsf", 2031, 0, kBeatsMax, "Nombre d'unite de temps de cet evenement."),
      namedLabel("label:Plus:duree", "Plus"),
      spinSpec("cbNbUnitef", 2032, 0, 10000,
               "Duree dans le temps, en nombre d'unites solfegiques (selection ci-apres)."),
      choiceSpec("cbUnitef", 2033, ChoiceListId::duration,
                 "Unite solfegique a utiliser pour la duree fine au-dela du temps."),
  };
  page.controls.insert(page.controls.end(), more.begin(), more.end());
  page.rows.push_back(nameFieldRow());
  const std::vector<GridRow> defaultRows = defaultsGroupRows();
  page.rows.insert(page.rows.end(), defaultRows.begin(), defaultRows.end());
  page.rows.push_back({"cbAppogiature", ""});
  // The two empty cells line up the beats, the fine count and the unit of the duration under those
  // of the start.
  page.grids.push_back(
      {8,
       2,
       true,
       {{"label:Debut", "label:Nr de mesure", "cbMesured", "label:Temps", "cbTempsd", "label:Plus", "cbNbUnited",
         "cbUnited"},
        {"", "", "label:Duree", "label:Temps:duree", "cbTempsf", "label:Plus:duree", "cbNbUnitef", "cbUnitef"}}});
  page.fill = [](const PageContext& context, PageValues& values) {
    const ScoreEvent& event = eventOf(context);
    const TempoRecord& tempo = event.chord.tuning.tempo;
    values["cbAppogiature"].number = event.gracenote;
    // Measure and beat are stored from 0 and shown from 1; the duration in beats is a count and
    // needs no shift.
    values["cbMesured"].number = event.nrMesure + 1;
    values["cbTempsd"].number = event.nrUnite + 1;
    values["cbTempsf"].number = event.nbUnite;
    showFine(context, values, event.nrTick, tempo, "cbNbUnited", "cbUnited");
    showFine(context, values, event.nbTick, tempo, "cbNbUnitef", "cbUnitef");
    setNameField(values, event.name);
    fillDefaultsGroup(context, values, event.params);
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    ScoreEvent& event = eventOf(context);
    const TempoRecord& tempo = event.chord.tuning.tempo;
    saveDefaultsGroup(context, values, event.params);
    // A copy, since saveItemName can overwrite the name; a new name counts as a move, like a new
    // place.
    const std::string formerName = event.name;
    saveItemName(values, event.name, effects);
    bool moved = event.name != formerName;
    event.gracenote = values.ticked("cbAppogiature") ? 1 : 0;
    // Stores the value and remembers in `moved` whether the field differed; `|=` keeps an earlier
    // difference when later fields match.
    auto take = [&moved](int& field, int value) {
      moved |= field != value;
      field = value;
    };
    // A place an import gave beyond the spins' reach stays where it is.
    take(event.nrMesure, savedSpin(values, "cbMesured", event.nrMesure, 1, kFirstCounted, kLastMeasure));
    take(event.nrUnite, savedSpin(values, "cbTempsd", event.nrUnite, 1, kFirstCounted, kBeatsMax));
    take(event.nrTick, savedFine(context, values, event.nrTick, tempo, "cbNbUnited", "cbUnited"));
    take(event.nbUnite, savedSpin(values, "cbTempsf", event.nbUnite, 0, 0, kBeatsMax));
    take(event.nbTick, savedFine(context, values, event.nbTick, tempo, "cbNbUnitef", "cbUnitef"));
    if (moved) {
      // Placed again from its musical position by the next compilation.
      event.start = -1;
      // The next step needs the list that holds the event: with no current solution or score, or a
      // system number out of range, it is left out.
      TavuSolution* solution = currentSolution;
      if (solution && solution->score && event.nrSysteme >= 0 && event.nrSysteme < solution->score->systems.count())
        insertScoreEventSorted(solution->score->systems.at(event.nrSysteme)->events, event.nrEvenement, true);
      // Set even when the step above was left out; a save that moves nothing does not touch it.
      effects.movedEvent = &event;
    }
    return true;
  };
  page.onCheck = [](const PageContext& context, PageValues& values) {
    updateDefaultsGroup(context, values, eventOf(context).params);
  };
  return page;
}

/*
 * Builds the descriptions of two pages, one for a Selecteur and one for a NoteRecord: their
 * controls, the rows that pair them, and the hooks that link them to the record. The panel calls
 * fill to turn the record into control values, onCheck when a box that governs other controls
 * changes, and save to write the values back. The hooks reach the record through context.record,
 * cast unchecked, so each page must be opened on a record of its own type. A field at -1 is a
 * special case, shown by a tick box and a greyed control.
 */
#include "panel/selector_pages.h"

#include <wx/intl.h>
#include <wx/string.h>

#include "engine/records/document_kind.h"
#include "engine/records/selecteur.h"
#include "engine/solution.h"
#include "panel/shared_controls.h"

namespace {
constexpr char kPitchHelp[] =
    "Hauteur de la note.\nElle peut etre saisie directement a partir du clavier MIDI.\nLe format est reglee dans les "
    "preferences utilisateurs (Do Re, I II, ou C D)";
constexpr char kColourHelp[] = "Couleur du signe affiche sur le clavier.\nLa couleur Nulle rend le signe invisible.";

// Every pair of the defaults group but the channel's made hidden.
void keepOnlyChannelPair(std::vector<ControlSpec>& group) {
  // Hidden rather than erased: the panel still creates a hidden control, so its value is filled
  // and read back like that of a visible one.
  for (ControlSpec& spec : group)
    if (spec.name != kChannelBox && spec.name != kChannelValue) spec.hidden = true;
}

// The keyboard mark of a note: a sign of its own or the default one, and a
// colour.
void fillMark(const PageContext& context, PageValues& values, const NoteRecord& note) {
  // A signe of -1 means the note has no sign of its own. The box is then unticked and the list
  // greyed, showing the entry for 0 because -1 names none.
  const bool own = note.signe != -1;
  values["cxsigne"].number = own;
  values["cbsigne"].enabled = own;
  values["cbsigne"].text = choiceEntry(context.list(ChoiceListId::noteSign), own ? note.signe : 0);
  values["cbcouleur"].text = choiceEntry(context.list(ChoiceListId::noteColour), note.colour);
}
void saveMark(const PageContext& context, const PageValues& values, NoteRecord& note) {
  const ChoiceList& signs = context.list(ChoiceListId::noteSign);
  // Three cases: an unticked box writes -1 whatever the greyed list shows; a box ticked on a note
  // that had -1 takes the position of the text in the list, as there is no earlier choice to pass
  // on; otherwise savedChoice gets the present sign as well.
  if (!values.ticked("cxsigne"))
    note.signe = -1;
  else if (note.signe == -1)
    note.signe = choicePosition(signs, values.at("cbsigne").text);
  else
    note.signe = savedChoice(values, "cbsigne", signs, note.signe);
  note.colour = savedChoice(values, "cbcouleur", context.list(ChoiceListId::noteColour), note.colour);
}

// "(no)", then the curves of the document that owns the note.
ChoiceList curveChoices(int documentKind) { return curveEntries(documentKind, {"(no)"}); }
}  // namespace

// The ids given here decide which panel handler hears a control. cxactif (2028) and cxmidithru
// (2029) lie in 2026 to 2064, so they only mark the page changed; cxpitch (2195) and cxsigne
// (2196) lie in 2076 to 2198 and run onCheck too. A box that must open or close others needs an id
// of the second range.
PageDescription selectorPage() {
  PageDescription page;
  page.type = pageSelector;
  page.rowGap = 8;
  page.relabelAfterFill = true;
  // The panel looks this control up by name and makes it the field for pitch learning, so the name
  // must match the one given to the text control below.
  page.pitchField = "txtpitch";
  page.controls = nameFieldSpecs();
  std::vector<ControlSpec> group = defaultsGroupSpecs(2190);
  keepOnlyChannelPair(group);
  page.controls.insert(page.controls.end(), group.begin(), group.end());
  page.controls.push_back(checkSpec("cxpitch", 2195, "Selecteur rapide",
                                    "Si le Selecteur rapide est utilise, la note doit etre jouee avant d'activer les "
                                    "selecteurs en accord dans la branche."));
  page.controls.push_back(
      choiceSpec("cbtypenote", 2026, ChoiceListId::pitchType,
                 "Type d'evenement requis. Cela peut etre une simple note, mais aussi un changement de "
                 "Programme, ou l'activation de la pedale."));
  page.controls.push_back(focused({"txtpitch", 2027, ControlKind::text, "", kPitchHelp}));
  page.controls.push_back(
      focused(checkSpec("cxactif", 2028, "Selecteur actif",
                        "Si coche, ce selecteur sera actif.\nIl est possible de desactiver tous les "
                        "selecteurs de cellule dans la section utilisateur.")));
  page.controls.push_back(focused(checkSpec("cxmidithru", 2029, "Midi Thru",
                                            "Si coche, les evenements qui auront servi au selercteurs seront passe en "
                                            "midi-thru sur midi-out.")));
  page.controls.push_back(
      checkSpec("cxsigne", 2196, "Signe sur le clavier",
                "Si coche, le signe choisi s'affichera sur le clavier a la place du signe par defaut.\n"
                "Pour ne rien afficher, choisir la couleur Nulle."));
  page.controls.push_back(choiceSpec("cbsigne", 2030, ChoiceListId::noteSign,
                                     "Signe affiche sur le clavier a la place du signe par defaut.\nPour ne rien "
                                     "afficher, choisir la couleur Nulle a cote."));
  page.controls.push_back(labelSpec("Couleur du signe"));
  page.controls.push_back(choiceSpec("cbcouleur", 2031, ChoiceListId::noteColour, kColourHelp));
  // Rows refer to controls by name, and an empty name leaves its cell blank. The group's hidden
  // controls have no row here, yet they exist and are saved with the rest.
  page.rows = {nameFieldRow(),
               {"cxactif", ""},
               {"cxpitch", ""},
               {"cbtypenote", "txtpitch"},
               {kChannelBox, kChannelValue},
               {"cxsigne", "cbsigne"},
               {"label:Couleur du signe", "cbcouleur"},
               {"cxmidithru", ""}};

  page.fill = [](const PageContext& context, PageValues& values) {
    const auto& selecteur = *static_cast<const Selecteur*>(context.record);
    setNameField(values, selecteur.name);
    fillDefaultsGroup(context, values, selecteur.params);
    // A pitch of -1 means the selecteur asks for no note: cxpitch is unticked and both the type
    // and the pitch fields are greyed.
    const bool own = selecteur.note.pitch != -1;
    values["cxpitch"].number = own;
    values["cbtypenote"].enabled = values["txtpitch"].enabled = own;
    if (own)
      showPitchLabel(context, values, selecteur.note.pitch, true, "txtpitch", "cbtypenote");
    else
      showPitchLabel(context, values, -1, true, "txtpitch", "cbtypenote");
    fillMark(context, values, selecteur.note);
    values["cxactif"].number = selecteur.actif;
    values["cxmidithru"].number = selecteur.midithru;
  };
  // Writes straight into the record and returns true on each path, so this page never refuses a
  // save.
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    auto& selecteur = *static_cast<Selecteur*>(context.record);
    saveItemName(values, selecteur.name, effects);
    saveDefaultsGroup(context, values, selecteur.params);
    saveMark(context, values, selecteur.note);
    // The box decides, not the text: with cxpitch unticked, a pitch still standing in the greyed
    // field is dropped and -1 is stored, which fill later reads as no note.
    selecteur.note.pitch = values.ticked("cxpitch") ? savePitch(context, values, "txtpitch", "cbtypenote") : -1;
    selecteur.actif = values.ticked("cxactif");
    selecteur.midithru = values.ticked("cxmidithru");
    return true;
  };
  // Changes only the control values, which the panel then applies. The record keeps its old
  // content until save, so its params are passed as const.
  page.onCheck = [](const PageContext& context, PageValues& values) {
    updateDefaultsGroup(context, values, static_cast<const Selecteur*>(context.record)->params);
    values["cbtypenote"].enabled = values["txtpitch"].enabled = values.ticked("cxpitch");
    values["cbsigne"].enabled = values.ticked("cxsigne");
  };
  return page;
}

PageDescription chordNotePage(const NoteRecord& note) {
  // Taken once and captured by value in the hooks, which outlive the `note` reference. The form is
  // therefore fixed when the description is built: a note whose inSelecteur changes needs a new
  // description.
  const bool played = !note.inSelecteur;
  PageDescription page;
  page.type = pageChordNote;
  page.relabelAfterFill = true;
  page.pitchField = "txtpitch";
  page.rowGap = played ? 11 : 4;
  page.controls = {choiceSpec("cbtypenote", 2027, ChoiceListId::pitchType,
                              "Type d'evenement requis. Cela peut etre une simple note, mais aussi un changement de "
                              "Programme, ou l'activation d'une pedale."),
                   focused({"txtpitch", 2028, ControlKind::text, "", kPitchHelp}),
                   checkSpec("cxsigne", 2087, "Signe sur le clavier",
                             "Si coche, le signe choisi s'affichera sur le clavier.\nPour ne rien afficher, choisir la "
                             "couleur Nulle."),
                   choiceSpec("cbsigne", 2032, ChoiceListId::noteSign,
                              "Signe affiche sur le clavier.\nPour ne rien afficher, choisir la couleur Nulle a cote."),
                   labelSpec("Couleur du signe"),
                   choiceSpec("cbcouleur", 2033, ChoiceListId::noteColour, kColourHelp)};
  std::vector<ControlSpec> group = defaultsGroupSpecs(2081);
  // For a note of a selecteur only the channel pair stays in view, as on the selector page.
  if (!played) keepOnlyChannelPair(group);
  page.controls.insert(page.controls.end(), group.begin(), group.end());
  if (!played) {
    // The third value of each row is its border, set to 2 here and to the same figure by the loop
    // of the other form.
    page.rows = {{"cbtypenote", "txtpitch", 2},
                 {kChannelBox, kChannelValue, 2},
                 {"cxsigne", "cbsigne", 2},
                 {"label:Couleur du signe", "cbcouleur", 2}};
  } else {
    // The controls from here on exist only for a played note. That is why fill, save and onCheck
    // test `played` before they touch cbnrFxV, cbstart, cxend or cbend.
    page.controls.push_back(labelSpec("Compresseur"));
    page.controls.push_back(
        choiceSpec("cbnrFxV", 2026, ChoiceListId::none,
                   "Courbe de velocite appliquee a la note jouee.\nLes courbes sont definies dans la "
                   "liste des curseurs de ce document.\nElle change la dynamique des notes jouees."));
    page.controls.push_back(labelSpec("Delai de demarrage"));
    page.controls.push_back(focused({"cbstart", 2030, ControlKind::spin, "",
                                     "Delai en 960emes d'unite entre le debut de l'accord qui contient la note et la "
                                     "note elle-meme.\nLa duree reelle suit le tempo.\nExemple : 960 est une noire en "
                                     "4/4.",
                                     0, 2000}));
    page.controls.push_back(
        checkSpec("cxend", 2086, "Note liee",
                  "Si selectionne, la note est automatiquement liee avec la note de l'accord suivant.\n"
                  "Sinon elle s'arretera avec l'arret du selecteur qui l'a declenchee."));
    page.controls.push_back(focused({"cbend", 2031, ControlKind::spin, "",
                                     "Duree en 960emes d'unite.\nZero signifie que la note s'arrete avec l'arret du "
                                     "selecteur qui l'a declenchee.\nLa duree reelle suit le tempo.\nExemple : 960 "
                                     "est une noire en 4/4.",
                                     0, 2000, true}));
    // The group has already been copied into page.controls, so the flag must be set on the copies;
    // changing `group` now would have no effect. The track row is also left out of the rows below.
    for (ControlSpec& spec : page.controls)
      if (spec.name == kTrackBox || spec.name == kTrackValue) spec.hidden = true;
    for (const GridRow& row : defaultsGroupRows())
      if (row.left != kTrackBox) page.rows.push_back(row);
    // Each row is taken by value because its border is changed before it is added.
    for (GridRow row : std::vector<GridRow>{{"cbtypenote", "txtpitch"},
                                            {"label:Delai de demarrage", "cbstart"},
                                            {"cxend", "cbend"},
                                            {"label:Compresseur", "cbnrFxV"},
                                            {"cxsigne", "cbsigne"},
                                            {"label:Couleur du signe", "cbcouleur"}}) {
      row.border = 2;
      page.rows.push_back(row);
    }
  }

  page.fill = [played](const PageContext& context, PageValues& values) {
    const auto& record = *static_cast<const NoteRecord*>(context.record);
    fillDefaultsGroup(context, values, record.params);
    if (played) {
      // The spec names no shared list, so the box was created empty and gets its entries here, for
      // the document that owns the note. Save builds the same list and passes the same last
      // argument of 1; change the two together.
      values["cbnrFxV"].items = curveChoices(context.documentKind);
      values["cbnrFxV"].text = choiceEntry(values["cbnrFxV"].items, record.velocitycurve, 1);
    }
    showPitchLabel(context, values, record.pitch, record.inSelecteur, "txtpitch", "cbtypenote");
    fillMark(context, values, record);
    if (!played) return;
    values["cbstart"].number = record.start;
    // An end of -1 ties the note to the next chord and lies outside the spin's range of 0 to 2000,
    // hence the separate box. With end at 480, cxend is unticked and cbend shows 480; with -1,
    // cxend is ticked and cbend is greyed at 0.
    const bool tied = record.end == -1;
    values["cxend"].number = tied;
    values["cbend"].enabled = !tied;
    values["cbend"].number = tied ? 0 : record.end;
  };
  page.save = [played](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    auto& record = *static_cast<NoteRecord*>(context.record);
    saveDefaultsGroup(context, values, record.params);
    if (played) {
      record.velocitycurve =
          savedChoice(values, "cbnrFxV", curveChoices(context.documentKind), record.velocitycurve, 1);
      record.start = values.at("cbstart").number;
      // The 0 shown in a greyed cbend must not be stored for a tied note, since 0 is a length of
      // its own meaning: the note stops with its selecteur.
      record.end = values.ticked("cxend") ? -1 : values.at("cbend").number;
    }
    record.pitch = savePitch(context, values, "txtpitch", "cbtypenote");
    saveMark(context, values, record);
    // Asks the panel to relabel the tree from the outermost known ancestor of the note, not just
    // the note's own item.
    effects.relabelNeighbourhood = true;
    return true;
  };
  page.onCheck = [played](const PageContext& context, PageValues& values) {
    updateDefaultsGroup(context, values, static_cast<const NoteRecord*>(context.record)->params);
    // The two boxes work in opposite senses: ticking cxend closes its spin, while ticking cxsigne
    // opens its list.
    if (played) values["cbend"].enabled = !values.ticked("cxend");
    values["cbsigne"].enabled = values.ticked("cxsigne");
  };
  return page;
}

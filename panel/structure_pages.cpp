// The pages of the named building blocks: a programme set's name, and the
// chord, sequence, mapping, cell and style pages with their inherited
// defaults and switches.

#include "panel/structure_pages.h"

#include "engine/records/curves_programmes.h"
#include "engine/records/selecteur.h"
#include "engine/records/translateur.h"
#include "panel/shared_controls.h"

namespace {
// The record type is the caller's promise: context.record must point to a Record, because the cast
// takes the pointer as it is. The reference is writable even through a const context, which is how
// the saves below reach the record.
template <typename Record>
Record& recordOf(const PageContext& context) {
  return *static_cast<Record*>(context.record);
}

// The name field and the whole defaults group, as most pages start.
PageDescription namedItemPage(PanelPageType type, int baseId, int rowGap) {
  PageDescription page;
  page.type = type;
  page.rowGap = rowGap;
  page.controls = nameFieldSpecs();
  // Controls and rows are two separate lists that meet only by control name. A control added here
  // also needs a row further down to get its place on the page.
  for (ControlSpec& spec : defaultsGroupSpecs(baseId)) page.controls.push_back(spec);
  page.rows.push_back(nameFieldRow());
  for (const GridRow& row : defaultsGroupRows()) page.rows.push_back(row);
  return page;
}

// Name and defaults of any record that has both.
template <typename Record>
void fillNamed(const PageContext& context, PageValues& values) {
  const Record& record = recordOf<Record>(context);
  setNameField(values, record.name);
  fillDefaultsGroup(context, values, record.params);
}
// Mirrors fillNamed. The name goes first and receives the effects, since a typed name can also
// change the item's text; the defaults group touches only the record's parameters.
template <typename Record>
void saveNamed(const PageContext& context, const PageValues& values, SaveEffects& effects) {
  Record& record = recordOf<Record>(context);
  saveItemName(values, record.name, effects);
  saveDefaultsGroup(context, values, record.params);
}
template <typename Record>
void updateNamed(const PageContext& context, PageValues& values) {
  // Its signature is that of an onCheck callback, so pages without switches of their own to
  // refresh assign it directly.
  updateDefaultsGroup(context, values, recordOf<Record>(context).params);
}

// The cell's and the style's two switches.
template <typename Record>
PageDescription switchedPage(PanelPageType type, int baseId, const char* defautLabel, const char* defautHelp,
                             const char* razLabel, const char* razHelp) {
  // The record type is fixed by the template, so the callbacks need no capture and cell and style
  // differ only in type, ids and wording. Both record types must therefore have name, params,
  // defaut and raz.
  PageDescription page = namedItemPage(type, baseId, 8);
  page.controls.push_back(checkSpec("cxdefaut", 2026, defautLabel, defautHelp));
  page.controls.push_back(checkSpec("cxraz", 2027, razLabel, razHelp));
  page.rows.push_back({"cxdefaut", ""});
  page.rows.push_back({"cxraz", ""});
  page.fill = [](const PageContext& context, PageValues& values) {
    fillNamed<Record>(context, values);
    const Record& record = recordOf<Record>(context);
    values["cxdefaut"].number = record.defaut;
    values["cxraz"].number = record.raz;
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    saveNamed<Record>(context, values, effects);
    Record& record = recordOf<Record>(context);
    record.defaut = values.ticked("cxdefaut");
    record.raz = values.ticked("cxraz");
    return true;
  };
  page.onCheck = updateNamed<Record>;
  return page;
}
}  // namespace

// A programme set gets no defaults group here, so the page is a single row and sets no onCheck: it
// has no box to react to.
PageDescription nameOnlyPage() {
  PageDescription page;
  page.type = pageNameOnly;
  page.rowGap = 9;
  page.controls = nameFieldSpecs();
  page.rows.push_back(nameFieldRow());
  page.fill = [](const PageContext& context, PageValues& values) {
    setNameField(values, recordOf<ProgrammeSet>(context).name);
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    saveItemName(values, recordOf<ProgrammeSet>(context).name, effects);
    // Asked for on each save, even when the name did not change, as nothing here compares the old
    // name with the new one.
    effects.rebuildProgrammes = true;
    return true;
  };
  return page;
}

PageDescription chordPage(const ChordRecord& chord) {
  // The role is read once, while the page is being built, and decides its controls, rows and
  // callbacks. A chord whose ownerCode changes afterwards needs a newly built page.
  const int role = chord.ownerCode;
  const bool selector = role >= 1 && role <= 5;
  // The row gap follows the role: 3 for role 1, 5 for role 2, 4 for roles 3 to 5, and 6 for any
  // other chord, which keeps the full defaults group.
  PageDescription page = namedItemPage(pageChord, 2076, selector ? (role == 1 ? 3 : role == 2 ? 5 : 4) : 6);
  if (selector) {
    // Only the channel of a selector's chord counts; the other pairs keep
    // their values.
    for (ControlSpec& spec : page.controls)
      if (spec.id != kNameId && spec.id != kLabelId && spec.name != kChannelBox && spec.name != kChannelValue)
        spec.hidden = true;
    // The rows are replaced, while the hidden controls stay in page.controls. The shared fill and
    // save go on working with the whole group, though only the name and the channel pair have a
    // place in the layout.
    page.rows = {nameFieldRow(), {kChannelBox, kChannelValue}};
    page.controls.push_back(labelSpec("Mode Selecteur"));
    page.controls.push_back(
        choiceSpec("cbmodeSelecteur", 2026, ChoiceListId::chordMatch,
                   "Precise l'usage des notes de l'accord du selecteur, pour que ce selecteur devienne actif."));
    // A row finds a static text by "label:" followed by that text, so rewording the label above
    // means changing this string with it.
    page.rows.push_back({"label:Mode Selecteur", "cbmodeSelecteur"});
    if (role == 2) {
      page.controls.push_back(labelSpec("Action Selecteur"));
      page.controls.push_back(
          choiceSpec("cbaction", 2027, ChoiceListId::chordAction, "Precise l'action sur le compteur de la Sequence."));
      page.rows.push_back({"label:Action Selecteur", "cbaction"});
    }
  }
  // Two plain flags are captured by value because the callbacks run after this function has
  // returned, when the chord reference may no longer be valid.
  const bool hasMode = selector, hasAction = role == 2;
  page.fill = [hasMode, hasAction](const PageContext& context, PageValues& values) {
    fillNamed<ChordRecord>(context, values);
    const ChordRecord& record = recordOf<ChordRecord>(context);
    if (hasMode)
      values["cbmodeSelecteur"].text = choiceEntry(context.list(ChoiceListId::chordMatch), record.modeselecteur);
    if (hasAction)
      values["cbaction"].text = choiceEntry(context.list(ChoiceListId::chordAction), record.actionselecteur);
  };
  page.save = [hasMode, hasAction](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    saveNamed<ChordRecord>(context, values, effects);
    ChordRecord& record = recordOf<ChordRecord>(context);
    if (hasMode)
      record.modeselecteur =
          savedChoice(values, "cbmodeSelecteur", context.list(ChoiceListId::chordMatch), record.modeselecteur);
    if (hasAction)
      record.actionselecteur =
          savedChoice(values, "cbaction", context.list(ChoiceListId::chordAction), record.actionselecteur);
    return true;
  };
  page.onCheck = updateNamed<ChordRecord>;
  return page;
}

PageDescription sequencePage() {
  PageDescription page = namedItemPage(pageSequence, 2094, 9);
  page.controls.push_back(checkSpec("cxaskNrChord", 2099, "Compteur local",
                                    "Si coche, le numero d'ordre des accords de la sequence est local a la sequence. "
                                    "Sinon, il est partage avec d'autres sequences afin d'evoluer conjointement."));
  ControlSpec counter{"cbaskNrChord",
                      2026,
                      ControlKind::spin,
                      "",
                      "Numero designant un compteur commun partage par plusieurs sequences.",
                      0,
                      32,
                      true};
  // Set by hand because this spin is built directly and not through focused(); without it the help
  // on the shared counter would not show on focus.
  counter.focus = true;
  page.controls.push_back(counter);
  page.controls.push_back(
      checkSpec("cxdefaut", 2027, "Execution a l'activation de la cellule",
                "Si coche, cette sequence s'execute automatiquement quand la cellule est activee."));
  page.controls.push_back(
      checkSpec("cxraz", 2028, "Re-initialisation a l'activation de la cellule",
                "Si coche, cette sequence s'execute a partir du premier accord quand la cellule est activee."));
  page.rows.push_back({"cxaskNrChord", "cbaskNrChord"});
  page.rows.push_back({"cxdefaut", "cxraz"});
  page.fill = [](const PageContext& context, PageValues& values) {
    fillNamed<SequenceRecord>(context, values);
    const SequenceRecord& record = recordOf<SequenceRecord>(context);
    // A global of -1 stands for a local counter, and any other value is the number of the shared
    // one. The box and the spin are two views of this one field.
    const bool local = record.global == -1;
    values["cxaskNrChord"].number = local;
    // A local sequence shows 0 in the disabled spin, not its stored -1, which lies below the
    // spin's range of 0 to 32.
    values["cbaskNrChord"].number = local ? 0 : record.global;
    values["cbaskNrChord"].enabled = !local;
    values["cxdefaut"].number = record.defaut;
    values["cxraz"].number = record.raz;
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    saveNamed<SequenceRecord>(context, values, effects);
    SequenceRecord& record = recordOf<SequenceRecord>(context);
    // The box wins over the spin: ticked, it stores -1 whatever the spin holds; unticked with 3 in
    // the spin, it stores 3. Unticking a sequence that was local and leaving the spin alone stores
    // counter 0.
    record.global = values.ticked("cxaskNrChord") ? -1 : values.at("cbaskNrChord").number;
    record.defaut = values.ticked("cxdefaut");
    record.raz = values.ticked("cxraz");
    return true;
  };
  page.onCheck = [](const PageContext& context, PageValues& values) {
    updateNamed<SequenceRecord>(context, values);
    // Repeats the rule of the fill from the box's present state, as the record still holds the old
    // value until the save.
    values["cbaskNrChord"].enabled = !values.ticked("cxaskNrChord");
  };
  return page;
}

PageDescription translatorPage() {
  PageDescription page = namedItemPage(pageTranslator, 2089, 6);
  page.fill = fillNamed<MappingRecord>;
  // The wrapper is there for the result: saveNamed returns nothing, while a save callback has to
  // report true. The fill above fits as it is.
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    saveNamed<MappingRecord>(context, values, effects);
    return true;
  };
  page.onCheck = updateNamed<MappingRecord>;
  return page;
}

PageDescription cellPage() {
  return switchedPage<CellRecord>(
      pageCell, 2100, "Execution a l'activation du style",
      "Si coche, cette cellule s'execute automatiquement quand le style est active.",
      "Re-initialisation a l'activation de la cellule.",
      "Si coche, cette cellule est reinitialisee quand elle est activee plusieurs fois de suite.");
}

PageDescription stylePage() {
  return switchedPage<StyleRecord>(pageStyle, 2105, "Execution a l'activation du Translateur",
                                   "Si coche, ce style s'execute automatiquement quand le Translateur est active.",
                                   "Re-initialisation a l'activation du style.",
                                   "Si coche, ce style s'initialise a chaque fois qu'il est selectionne.");
}

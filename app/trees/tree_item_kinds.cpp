/*
 * Answers how items of a kind look and behave in the trees, from a fixed table searched by kind.
 * Kinds that need nothing special are left out of the table and share one fallback row, so each
 * call returns a usable reference. A new kind needs a row only if it has a default word, bold
 * text, a colour, lazy filling or its own expansion rule.
 */
#include "app/trees/tree_item_kinds.h"

#include <algorithm>
#include <array>

namespace {
// These must stay above the table: objects of one file are initialised in order, and the rows copy
// the colours. Here plain is default-constructed, which makes it an invalid wxColour whose IsOk()
// is false.
const wxColour green(0, 255, 0), blue(0, 0, 255), cyan(0, 255, 255), red(255, 0, 0), plain;

// Rows of the kinds that differ from a plain heading.
const TreeItemKindInfo kKinds[] = {
    {kindSlider, "curseur", true, plain, false, Shown::no},
    {kindProcessor, "processeur", true, plain, false, Shown::no},
    {kindBalance, "equilibrage", true, plain, false, Shown::no},
    {kindProgramme, "Programme", true, plain, false, Shown::no},
    {kindSetting, "Reglage", true, plain, false, Shown::no},
    {kindNote, nullptr, true, plain, false, Shown::no},
    {kindChord, "accord", true, plain, false, Shown::unlessChordsHidden},
    {kindOwnedChord, "accord", true, plain, false, Shown::no},
    {kindSelector, "selecteur", true, green, false, Shown::no},
    {kindMapping, "mapping", true, cyan, false, Shown::yes},
    {kindSequence, "sequence", true, blue, false, Shown::yes},
    {kindCell, "cellule", true, red, false, Shown::yes},
    {kindStyle, "style", true, plain, false, Shown::yes},
    {kindSystem, "systeme", true, plain, false, Shown::yes},
    {kindScoreEvent, nullptr, false, plain, true, Shown::no},
    {kindSliderFolder, "Curseurs", false, plain, false, Shown::no},
    {kindProcessorFolder, "Processeurs", false, plain, false, Shown::no},
    {kindBalanceFolder, "Equilibrages", false, plain, false, Shown::no},
    {kindProgrammeSetFolder, "Reglages", false, plain, false, Shown::no},
    {kindNamedProgrammeSet, "Reglages", false, plain, false, Shown::no},
    {kindNoteFolder, "Notes", false, plain, false, Shown::no},
    {kindChordFolder, "Accords", false, plain, false, Shown::unlessChordsHidden},
    {kindSequenceFolder, "Sequences", false, plain, false, Shown::yes},
    {kindMappingFolder, "Translateurs", false, plain, false, Shown::yes},
    {kindCellFolder, "Cellules", false, plain, false, Shown::yes},
    {kindStyleFolder, "Styles", false, plain, false, Shown::yes},
    {kindSystemFolder, "Systemes", false, plain, false, Shown::yes},
    {kindMeasure, nullptr, false, plain, true, Shown::no},
    {kindMeasureFolder, "Mesures", false, plain, true, Shown::no},
    {kindPresetFolder, "Pre-reglages", false, plain, false, Shown::no},
    {kindHardwareRoot, nullptr, false, plain, false, Shown::yes},
    {kindMidiInHeading, nullptr, false, plain, false, Shown::unlessChordsHidden},
    {kindMidiOutHeading, nullptr, false, plain, false, Shown::unlessChordsHidden},
    {kindMidiInPort, nullptr, false, plain, false, Shown::yes},
    {kindMidiOutPort, nullptr, false, plain, false, Shown::yes},
    {kindVstiHeading, nullptr, false, plain, false, Shown::unlessChordsHidden},
    {kindVstiSlot, nullptr, false, plain, false, Shown::yes},
    {kindComputerKeyboard, "clavier ordinateur", false, plain, false, Shown::no},
    {kindMixerHeading, nullptr, true, red, false, Shown::no},
    {kindSystemsOrder, nullptr, false, plain, false, Shown::yes},
};
}  // namespace

// The reference is to static storage, so callers may keep it.
const TreeItemKindInfo& treeItemKindInfo(int kind) {
  // Its kind is 0 whatever was asked for: treeItemKindInfo(kindJoystick).kind is 0, not 105.
  // Callers must therefore keep the kind they passed in rather than read it back from the row.
  static const TreeItemKindInfo plainHeading{0, nullptr, false, plain, false, Shown::no};
  // A linear search that stops at the first match, so a second row for the same kind would have no
  // effect.
  const auto row = std::find_if(std::begin(kKinds), std::end(kKinds), [kind](const auto& r) { return r.kind == kind; });
  return row != std::end(kKinds) ? *row : plainHeading;
}

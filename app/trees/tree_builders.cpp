// What each document tree shows, in which order: the map of every setting.

#include <wx/translation.h>

#include "app/trees/document_trees.h"
#include "app/trees/item_labels.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/midi/port_numbers.h"
#include "engine/solution.h"
#include "ui/translate.h"

namespace {
// Steps shared by the builders: nothing without a solution, the old items
// gone, a default record for a missing document, and the root.
template <typename Document>
wxTreeItemId startTree(tavuTree& tree, std::unique_ptr<Document>& document, int rootKind) {
  // The old items go first because a tree can hold just one root and AddRoot comes last. The hook
  // thus sees the old root while it still exists.
  tree.removeAllItems();
  // The new record is stored in the solution itself, so callers can dereference the pointer right
  // after this call.
  if (!document) document = std::make_unique<Document>();
  // The root has no record; its label comes from its kind alone.
  return tree.AddRoot(makeTreeItemLabel(nullptr, 0, rootKind, -1), -1, -1, new tavuTreeData(rootKind, -1, nullptr, 0));
}
}  // namespace

// Building in the constructor means that the tree stays without a root when there is no current
// solution yet.
tavuTreeHardware::tavuTreeHardware(wxWindow* parent, wxWindowID id) : tavuTree(parent, id) { buildHardwareTree(); }

void tavuTreeHardware::buildHardwareTree() {
  TavuSolution* solution = currentSolution;
  // Returns before startTree, so items from an earlier build are left as they are.
  if (!solution) return;
  const wxTreeItemId root = startTree(*this, solution->hardware, kindHardwareRoot);
  TavuMateriel& hw = *solution->hardware;
  const std::intptr_t owner = indexOf(&hw);

  // Added with appendTreeItem because addElement would refuse the null record.
  appendTreeItem(root, 0, nullptr, 0, kindAudioInterface);
  addHeadingItem(root, kindReverbChorusHeading, tr("Reverb Chorus"));
  const wxTreeItemId inputs = addHeadingItem(root, kindInputsHeading, tr("Entrees"));
  // The same folder kind serves inputs, outputs and thru, so the label made from the kind is
  // replaced by one that tells them apart.
  SetItemText(addProcessorListItem(inputs, &hw.inputProcessors, owner), tr("Liste des Process In"));
  const wxTreeItemId midiIn = addHeadingItem(inputs, kindMidiInHeading, tr("Midi In"));
  // The port number is the extra of both the port and its balance folder, and the balances below
  // inherit it.
  for (int port = 0; port < 5; ++port) {
    const wxTreeItemId item = appendTreeItem(midiIn, port, &hw.midiInDevice[port], 0, kindMidiInPort);
    addBalanceListItem(item, &hw.balanceLists[port], owner, port);
  }
  addKeyboardItem(inputs, &hw.shortcuts, owner);
  const wxTreeItemId joysticks = addHeadingItem(inputs, kindJoystickHeading, tr("Joystick / souris"));
  // Both joysticks carry the hardware as their record, so only the extra, 0 or 1, separates them.
  for (int joystick = 0; joystick < 2; ++joystick) {
    const wxTreeItemId item = AppendItem(joysticks, joystick == 0 ? tr("Joystick 1 / souris") : tr("Joystick 2"), -1,
                                         -1, new tavuTreeData(kindJoystick, joystick, &hw, 0));
    // The axes of both joysticks lie in one array, six to each: axis 2 of the second joystick is
    // entry 6 * 1 + 2 = 8. That entry number is also the extra, so it runs from 0 to 11.
    for (int axis = 0; axis < 6; ++axis)
      appendTreeItem(item, 6 * joystick + axis, &hw.joyType[6 * joystick + axis], 0, kindJoystickAxis);
  }

  const wxTreeItemId outputs = addHeadingItem(root, kindOutputsHeading, tr("Sorties"));
  SetItemText(addProcessorListItem(outputs, &hw.outputProcessors, owner), tr("Liste des Process Out"));
  // An output port's presets, then its setting.
  auto addPortChildren = [&](const wxTreeItemId& item, int port) {
    // The preset folder names its own list as owner, while the setting beside it names the
    // hardware.
    addPresetListItem(item, &hw.portPresets[port], indexOf(&hw.portPresets[port]));
    addSettingItem(item, &hw.portTunings[port], owner);
  };
  const wxTreeItemId midiOut = addHeadingItem(outputs, kindMidiOutHeading, tr("Midi Out"));
  for (int port = 0; port < 5; ++port)
    addPortChildren(appendTreeItem(midiOut, port, &hw.midiOutDevice[port], 0, kindMidiOutPort), port);
  // The synth item has neither a record nor a number; kSynthPort just selects its entries in the
  // preset and tuning arrays.
  addPortChildren(appendTreeItem(outputs, -1, nullptr, 0, kindSoundfontSynth), kSynthPort);
  appendTreeItem(outputs, -1, nullptr, 0, kindAudioInstrument);
  const wxTreeItemId vsti = addHeadingItem(outputs, kindVstiHeading, tr("VSTi"));
  // The slots share one record, so the slot number in extra identifies them. It is not the port
  // number: slot 2 uses the presets and tuning at kFirstVstPort + 2.
  for (int slot = 0; slot < 5; ++slot)
    addPortChildren(appendTreeItem(vsti, slot, &hw.vsti, 0, kindVstiSlot), kFirstVstPort + slot);

  const wxTreeItemId thru = addHeadingItem(root, kindMidiThruHeading, tr("Midi Thru"));
  SetItemText(addProcessorListItem(thru, &hw.thruProcessors, owner), tr("Liste des Process Thru"));
  addHeadingItem(root, kindEqualiserHeading, tr("Equaliseur"));
  addHeadingItem(root, kindDefaultsHeading, tr("Defaut"));
  addHeadingItem(root, kindMidiOptionsHeading, tr("Reglages"));
  addSliderListItem(root, &hw.curves, owner);
  // Must come after the last addition, because an item is opened or folded according to what lies
  // below it. True counts the kinds that depend on chords as not shown.
  applyDefaultExpansion(root, true);
}

tavuTreeUser::tavuTreeUser(wxWindow* parent, wxWindowID id) : tavuTree(parent, id) { buildUserTree(); }

void tavuTreeUser::buildUserTree() {
  TavuSolution* solution = currentSolution;
  if (!solution) return;
  const wxTreeItemId root = startTree(*this, solution->user, kindUserRoot);
  TavuUtilisateur& user = *solution->user;
  const std::intptr_t owner = indexOf(&user);

  // The ids kept in members are set again on each build, since removing the old items makes the
  // earlier ids useless.
  mixerItem = addHeadingItem(root, kindMixerHeading, tr("Table de mixage"));
  addSettingItem(root, &user.tuning, owner);
  addPresetListItem(root, &user.progs, indexOf(&user.progs));
  addHeadingItem(root, kindMiscHeading, tr("Divers"));
  // The inner call adds the heading and returns its id, which becomes the parent of the selector.
  addSelectorItem(addHeadingItem(root, kindTempoHeading, tr("Tempo")), &user.taptempo, owner);
  addSelectorItem(addHeadingItem(root, kindAllNotesOffHeading, tr("Arret notes")), &user.allnoteoff, owner);
  const wxTreeItemId transpose = addHeadingItem(root, kindTransposeHeading, tr("Transpose"));
  addSelectorItem(addHeadingItem(transpose, kindTransposeUpHeading, tr("Transpose plus 1/2 ton")), &user.transposeup,
                  owner);
  addSelectorItem(addHeadingItem(transpose, kindTransposeDownHeading, tr("Transpose moins 1/2 ton")),
                  &user.transposedown, owner);
  addHeadingItem(root, kindExpressionHeading, tr("Expression"));

  const wxTreeItemId score = addHeadingItem(root, kindScoreHeading, tr("Partition"));
  notationItem = addHeadingItem(score, kindNotationHeading, tr("Notation"));
  coloursItem = addHeadingItem(score, kindColoursHeading, tr("Couleurs"));
  scoreSettingsItem = addHeadingItem(score, kindScoreSettingsHeading, tr("Reglages"));
  for (int voice = 0; voice < 4; ++voice) {
    // The label counts from 1 and the extra from 0: voice 0 reads "Voie 1".
    const wxTreeItemId item = addHeadingItem(score, kindScoreVoice, wxString::Format(tr("Voie %d"), voice + 1), voice);
    // This heading has extra 0 for each voice, so the voice number must be read from the item
    // above it.
    addSelectorItem(addHeadingItem(item, kindMainSelectorHeading, tr("Selecteur Principal"), 0), &user.voice[voice],
                    owner);
  }
  const wxTreeItemId moves = addHeadingItem(score, kindMovesHeading, tr("Deplacements"));
  // The position of a name is its index in user.move, so reordering the names would attach them to
  // the wrong selectors. Entry 4, for instance, is "aligne les pistes". They are translated in the
  // loop below.
  const char* const moveNames[] = {
      "fin",   "mesure suivante",   "systeme suivant",  "evenement precedent", "aligne les pistes", "evenement suivant",
      "debut", "mesure precedente", "systeme precedent"};
  for (int move = 0; move < 9; ++move)
    addSelectorItem(addHeadingItem(moves, kindScoreMove, tr(moveNames[move]), move), &user.move[move], owner);

  addSliderListItem(root, &user.curves, owner);
  // Sequences and mappings held by the user record get the same children as those inside styles
  // and cells, but their folders name the user record as owner.
  addSequenceListItem(root, &user.listesequence, owner);
  addMappingListItem(root, &user.listemapping, owner);
  applyDefaultExpansion(root, true);
}

tavuTreeMapper::tavuTreeMapper(wxWindow* parent, wxWindowID id) : tavuTree(parent, id) { buildTranslatorTree(); }

void tavuTreeMapper::buildTranslatorTree() {
  TavuSolution* solution = currentSolution;
  if (!solution) return;
  const wxTreeItemId root = startTree(*this, solution->translator, kindTranslatorRoot);
  TavuTranslateur& translator = *solution->translator;
  const std::intptr_t owner = indexOf(&translator);
  addHeadingItem(root, kindTrackNames, tr("Nom Piste"));
  addHeadingItem(root, kindTranslatorDefaults, tr("Defaut"));
  // This one call adds the full depth of the translator, from styles down to notes.
  addStyleListItem(root, &translator.listestyle, owner);
  addSliderListItem(root, &translator.curves, owner);
  applyDefaultExpansion(root, true);
}

tavuTreeScore::tavuTreeScore(wxWindow* parent, wxWindowID id) : tavuTree(parent, id) { buildScoreTree(); }

void tavuTreeScore::buildScoreTree() {
  TavuSolution* solution = currentSolution;
  if (!solution) return;
  const wxTreeItemId root = startTree(*this, solution->score, kindScoreRoot);
  TavuPartition& score = *solution->score;
  addHeadingItem(root, kindTrackNames, tr("Nom Piste"));
  // The index is the tuning itself here, not the document that holds it as in the user tree.
  addSettingItem(root, &score.tuning, indexOf(&score.tuning));
  interpretationItem = addHeadingItem(root, kindInterpretation, tr("Interpretation"));
  visualisationItem = addHeadingItem(root, kindVisualisation, tr("Visualisation"));
  // The systems arrive with their settings and measure folders, but without measure items. The
  // folder's id is kept, like the two above it.
  systemsFolderItem = addSystemListItem(root, &score.systems, indexOf(&score));
  addHeadingItem(root, kindSystemsOrder, tr("Enchainement des systemes"));
  addSliderListItem(root, &score.curves, indexOf(&score));
  applyDefaultExpansion(root, true);
  // Cleared last, once the tree reflects the score. The early return without a solution does not
  // touch it.
  score.treeRebuildPending = 0;
}

#include "engine/score/item_inheritance.h"

#include "engine/solution.h"

namespace {
TavuMateriel* loadedHardware() { return currentSolution ? currentSolution->hardware.get() : nullptr; }

bool isChannelOrTrack(int value) { return value >= 0 && value < 16; }

// A default output channel of -1, or a damaged document, can leave a note
// outside the tables; it then marks nothing there.
void markUse(int channel, int track, UsedChannels& used) {
  if (!isChannelOrTrack(channel)) return;
  used[channel] = 1;
  if (currentSolution && isChannelOrTrack(track)) currentSolution->channelTrackUsed[channel][track] = 1;
}

void inheritChords(ChordList& chords, const ItemParams& parent, int curveSource, UsedChannels& used) {
  for (ChordRecord* chord : chords) inheritChordParams(chord, &parent, selecteurHolderNone, curveSource, used);
}

// What every item that holds a selecteur and a tuning does around its
// children.
template <typename Item, typename Children>
void inheritContainer(Item* item, const ItemParams* parent, int holder, UsedChannels& used, Children children) {
  if (!item || !parent) return;
  inheritItemParams(&item->params, parent);
  analyseMeasure(item->tuning.tempo);
  children(*item);
  if (const TavuMateriel* hardware = loadedHardware())
    inheritSelectorParams(&item->selecteur, hardware->defaultin, holder, used);
  // A set moved here from a preset list is no preset any more.
  markListEntries(&item->tuning.listechantuning, 0);
}

template <typename Item>
void inheritChordContainer(Item* item, const ItemParams* parent, int holder, int curveSource, UsedChannels& used) {
  inheritContainer(item, parent, holder, used,
                   [&](Item& self) { inheritChords(self.listechord, self.params, curveSource, used); });
}

// The sequences, then the mappings, of a cell or a style.
template <typename Item>
void inheritSequencesAndMappings(Item& item, int curveSource, UsedChannels& used) {
  for (SequenceRecord* sequence : item.listesequence) inheritSequenceParams(sequence, &item.params, curveSource, used);
  for (MappingRecord* mapping : item.listemapping) inheritMappingParams(mapping, &item.params, curveSource, used);
}
}  // namespace

void pickOwnOrInherited(int own, int inherited, int& effective) { effective = own == -1 ? inherited : own; }

void inheritItemParams(ItemParams* child, const ItemParams* parent) {
  if (!child || !parent) return;
  // Spelt out: every event and note of a score passes here at each compile.
  pickOwnOrInherited(child->chan.own, parent->chan.effective, child->chan.effective);
  pickOwnOrInherited(child->vol.own, parent->vol.effective, child->vol.effective);
  pickOwnOrInherited(child->randomvol.own, parent->randomvol.effective, child->randomvol.effective);
  pickOwnOrInherited(child->randomdelay.own, parent->randomdelay.effective, child->randomdelay.effective);
  pickOwnOrInherited(child->track.own, parent->track.effective, child->track.effective);
}

void inheritNoteParams(NoteRecord* note, const ItemParams* parent, int holder, int curveSource, UsedChannels& used) {
  if (!note || !parent) return;
  ItemParams& params = note->params;
  inheritItemParams(&params, parent);
  // A note always plays on the track of its chord.
  params.track = parent->track;
  note->curveSource = curveSource;
  note->inSelecteur = holder != selecteurHolderNone;
  // Marked before the fallbacks: a track left to follow the channel is not
  // counted as that channel's track.
  markUse(params.chan.effective, params.track.effective, used);
  if (const TavuMateriel* hardware = loadedHardware(); hardware && params.chan.effective == -1)
    params.chan.effective = hardware->defaultout;
  if (params.track.effective == -1) params.track.effective = params.chan.effective;
}

void inheritChordParams(ChordRecord* chord, const ItemParams* parent, int holder, int curveSource, UsedChannels& used) {
  if (!chord || !parent) return;
  inheritItemParams(&chord->params, parent);
  chord->ownerCode = holder;
  for (NoteRecord* note : chord->listenote) inheritNoteParams(note, &chord->params, holder, curveSource, used);
  markListEntries(&chord->tuning.listechantuning, 0);
}

void inheritSelectorParams(Selecteur* selecteur, int defaultIn, int holder, UsedChannels& used) {
  if (!selecteur) return;
  // A trigger listens on the default input channel whatever holds it; the
  // rest of the block keeps the defaults.
  ItemParams input;
  input.chan.effective = defaultIn;
  inheritItemParams(&selecteur->params, &input);
  inheritNoteParams(&selecteur->note, &selecteur->params, holder, noDocument, used);
  for (ChordRecord* chord : selecteur->listechord)
    inheritChordParams(chord, &selecteur->params, holder, noDocument, used);
}

void inheritMappingParams(MappingRecord* mapping, const ItemParams* parent, int curveSource, UsedChannels& used) {
  inheritChordContainer(mapping, parent, selecteurHolderMapping, curveSource, used);
}

void inheritSequenceParams(SequenceRecord* sequence, const ItemParams* parent, int curveSource, UsedChannels& used) {
  inheritChordContainer(sequence, parent, selecteurHolderSequence, curveSource, used);
}

void inheritCellParams(CellRecord* cell, const ItemParams* parent, int curveSource, UsedChannels& used) {
  inheritContainer(cell, parent, selecteurHolderCell, used, [&](CellRecord& self) {
    inheritChordParams(&self.chord, &self.params, selecteurHolderNone, curveSource, used);
    inheritSequencesAndMappings(self, curveSource, used);
  });
}

void inheritStyleParams(StyleRecord* style, const ItemParams* parent, int curveSource, UsedChannels& used) {
  inheritContainer(style, parent, selecteurHolderStyle, used, [&](StyleRecord& self) {
    inheritSequencesAndMappings(self, curveSource, used);
    for (CellRecord* cell : self.listecellule) inheritCellParams(cell, &self.params, curveSource, used);
  });
}

void inheritUserParams(UsedChannels& used) {
  TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  if (!user) return;
  TavuMateriel* hardware = loadedHardware();
  // The hardware's output channel is the root of every channel; the user's
  // other values stand as the document gives them.
  if (hardware) user->params.chan.effective = hardware->defaultout;
  analyseMeasure(user->tuning.tempo);
  for (SequenceRecord* sequence : user->listesequence)
    inheritSequenceParams(sequence, &user->params, userDocument, used);
  for (MappingRecord* mapping : user->listemapping) inheritMappingParams(mapping, &user->params, userDocument, used);
  // The score-move triggers keep whatever their blocks hold.
  if (hardware) {
    for (Selecteur* trigger : {&user->transposedown, &user->transposeup, &user->allnoteoff, &user->taptempo})
      inheritSelectorParams(trigger, hardware->defaultin, selecteurHolderUser, used);
    for (Selecteur& voice : user->voice) inheritSelectorParams(&voice, hardware->defaultin, selecteurHolderUser, used);
  }
  markAllLists(&user->progs);
  if (hardware)
    for (PresetList& presets : hardware->portPresets) markAllLists(&presets);
}

void inheritTranslatorParams(UsedChannels& used) {
  TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  TavuTranslateur* translator = currentSolution ? currentSolution->translator.get() : nullptr;
  if (!user || !translator) return;
  inheritItemParams(&translator->params, &user->params);
  for (StyleRecord* style : translator->listestyle)
    inheritStyleParams(style, &translator->params, translatorDocument, used);
}

void markListEntries(ProgrammeSet* set, std::uint8_t value) {
  if (!set) return;
  set->isPreset = value;
  for (ProgrammeRecord* programme : set->programme) programme->isPreset = value;
}

void markAllLists(PresetList* list) {
  if (!list) return;
  for (ProgrammeSet* set : *list) markListEntries(set, 1);
}

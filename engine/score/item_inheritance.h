#pragma once
// The inheritance pass: derives the effective parameters of every item from
// the enclosing one, from the hardware's default output channel down to
// each note, records the channels and (channel, track) pairs the notes use,
// and refreshes what the players read beside them (the curve document of
// each note, the trigger marks, the beat of each tempo record, the preset
// marks of programme sets).
//
// GUI thread, inside the engine lock pair: the engine thread must never see
// half-derived values. Nothing here allocates. Every function accepts a
// missing record and then does nothing; parts that need the hardware
// document are skipped without one.

#include <array>
#include <cstdint>

#include "engine/records/document_kind.h"
#include "engine/records/translateur.h"

// The caller's table of the MIDI channels the notes reached use, for one
// recompile.
using UsedChannels = std::array<std::uint8_t, 16>;

// What holds a selecteur, written on its trigger chords; every other chord
// gets selecteurHolderNone.
enum SelecteurHolder : int {
  selecteurHolderNone = 0,
  selecteurHolderMapping = 1,
  selecteurHolderSequence = 2,
  selecteurHolderCell = 3,
  selecteurHolderStyle = 4,
  selecteurHolderUser = 5,
};

void pickOwnOrInherited(int own, int inherited, int& effective);
void inheritItemParams(ItemParams* child, const ItemParams* parent);

// `holder` is a SelecteurHolder; `curveSource` the DocumentKind whose curves
// the notes' velocity curves index.
void inheritNoteParams(NoteRecord* note, const ItemParams* parent, int holder, int curveSource, UsedChannels& used);
void inheritChordParams(ChordRecord* chord, const ItemParams* parent, int holder, int curveSource, UsedChannels& used);
void inheritSelectorParams(Selecteur* selecteur, int defaultIn, int holder, UsedChannels& used);
void inheritMappingParams(MappingRecord* mapping, const ItemParams* parent, int curveSource, UsedChannels& used);
void inheritSequenceParams(SequenceRecord* sequence, const ItemParams* parent, int curveSource, UsedChannels& used);
void inheritCellParams(CellRecord* cell, const ItemParams* parent, int curveSource, UsedChannels& used);
void inheritStyleParams(StyleRecord* style, const ItemParams* parent, int curveSource, UsedChannels& used);

// The documents of currentSolution: the user document first, then the
// translator, which inherits from it.
void inheritUserParams(UsedChannels& used);
void inheritTranslatorParams(UsedChannels& used);

void markListEntries(ProgrammeSet* set, std::uint8_t value);
void markAllLists(PresetList* list);

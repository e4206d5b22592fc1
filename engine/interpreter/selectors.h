#pragma once
// The translator's selectors: a press that the score did not consume makes
// a style or a cell current, or plays the next step of a sequence or a
// mapping, of the translator or of the user document.

#include "engine/interpreter/dispatch_context.h"
#include "engine/records/translateur.h"

bool selectStyle(DispatchContext& event);
bool selectCell(DispatchContext& event);
bool selectCellSequence(DispatchContext& event);
bool selectCellMapping(DispatchContext& event);
bool selectUserMapping(DispatchContext& event);
bool selectUserSequence(DispatchContext& event);
bool selectStyleMapping(DispatchContext& event);
bool selectStyleSequence(DispatchContext& event);

bool selectSequenceIn(SequenceList& list, DispatchContext& event);
bool selectMappingIn(MappingList& list, DispatchContext& event);

// The step cursor a sequence uses: that of the sequence `global` names in
// the same list when that one keeps its own, else its own.
int& sequenceCursor(SequenceList& list, SequenceRecord& sequence);
// action: 0 first, 1 previous, 2 same, 4 last, anything else next.
void playSequenceStep(SequenceList& list, SequenceRecord& sequence, int action, int pitch, int velocity, int channel,
                      int keys);
void playMappingStep(MappingRecord& mapping, int pitch, int velocity, int channel, int matchValue, int keys);
void switchToCell(StyleRecord& style, int cellIndex, int pitch, int velocity, int channel, int keys);
void switchToStyle(int styleIndex, int pitch, int velocity, int channel);

void stopSequence(SequenceList& list, SequenceRecord& sequence);
void stopMapping(MappingRecord& mapping);
void stopCell(CellRecord& cell);
void stopStyle(int styleIndex);

#pragma once
// The elements that store a Tuning: `tuning` with its `keyboard`,
// `playback`, `tempo` and `listechantuning` of `chantuning` programmes.

#include "documents/element_table.h"
#include "engine/records/curves_programmes.h"
#include "engine/records/tuning.h"

// Not written when it holds nothing but defaults.
const ElementDescription<Tuning>& tuningElement();
// Written while the tempo is in force. On reading, a fixed tempo
// (`microsecperquarter`) replaces the range, the range is put in order, and
// a time signature that could not divide a measure (a denominator outside
// 1-96, numerators that do not add up to at least 1) is refused: the record
// keeps the one it had.
const ElementDescription<TempoRecord>& tempoElement();
// Written when the set holds a programme or a name.
const ElementDescription<ProgrammeSet>& chanTuningListElement();
// A preset's programme leaves its channel fields out; `portsysex` is read
// only beside a `sysex`.
const ElementDescription<ProgrammeRecord>& chanTuningElement();

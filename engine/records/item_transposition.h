#pragma once
// Moves every sounding pitch beneath a settings-tree item by scale degrees
// of the loaded translator's strong degrees (`forte`) and by half-tones, the
// half-tones first. Each returns how many pitches it moved, 0 for a null
// item. Selecteurs are never moved: they say what the player presses, not
// what sounds. No lock: the caller holds the engine lock pair.

#include "engine/midi/midi_msg.h"
#include "engine/records/partition.h"
#include "engine/records/translateur.h"

// Every value alike, pedal and programme codes included; a result beyond
// the range of a pitch stops at its bound.
int transposePitch(PitchCode* pitch, int degrees, int halfTones);
int transposeNoteList(NoteList* notes, int degrees, int halfTones);
int transposeChord(ChordRecord* chord, int degrees, int halfTones);
int transposeChordList(ChordList* chords, int degrees, int halfTones);
int transposeSelecteur(Selecteur* selecteur, int degrees, int halfTones);
int transposeSequence(SequenceRecord* sequence, int degrees, int halfTones);
int transposeSequenceList(SequenceList* sequences, int degrees, int halfTones);
int transposeMapping(MappingRecord* mapping, int degrees, int halfTones);
int transposeMappingList(MappingList* mappings, int degrees, int halfTones);
int transposeCell(CellRecord* cell, int degrees, int halfTones);
int transposeCellList(CellList* cells, int degrees, int halfTones);
int transposeStyle(StyleRecord* style, int degrees, int halfTones);
int transposeStyleList(StyleList* styles, int degrees, int halfTones);
int transposeScoreEvent(ScoreEvent* event, int degrees, int halfTones);
int transposeScoreEventList(ScoreEventList* events, int degrees, int halfTones);
// The compiled key `ton` follows the events without being counted.
int transposeScoreSystem(SystemRecord* system, int degrees, int halfTones);
int transposeScoreSystemList(SystemList* systems, int degrees, int halfTones);

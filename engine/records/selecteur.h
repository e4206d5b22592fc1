#pragma once
// Selecteurs (trigger definitions), and the sequences and mappings they
// trigger.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/records/note_chord.h"

// The trigger note of a new selecteur: none.
inline NoteRecord noTriggerNote() {
  NoteRecord note;
  note.pitch = -1;
  return note;
}

struct Selecteur {
  std::string name;
  NoteRecord note = noTriggerNote();
  std::uint8_t midithru = 0;
  ItemParams params;
  ChordList listechord;  // trigger chords
  std::uint8_t actif = 1;
};

inline constexpr CloneFunction<Selecteur> cloneSelecteur = cloneOrDefault<Selecteur>;
inline constexpr auto assignSelecteur = assignRecord<Selecteur>;

struct SequenceRecord {
  std::string name;
  ChordList listechord;
  Tuning tuning;
  Selecteur selecteur;
  // -1: the sequence steps its own `cursor`; n: it steps the cursor of the
  // sequence at index n of its list, looked up there at every use.
  int global = -1;
  int cursor = -1;  // runtime: the chord played last
  std::uint8_t raz = 1;
  std::uint8_t defaut = 0;
  ItemParams params;
};

struct MappingRecord {
  std::string name;
  ChordList listechord;
  Tuning tuning;
  Selecteur selecteur;
  int chordBase = 0;    // runtime: transposition of the chord playing
  int chordIndex = -1;  // runtime: the chord playing, -1 none
  ItemParams params;
};

// A clone never plays: its chordIndex is -1.
std::unique_ptr<MappingRecord> cloneMappingRecord(const MappingRecord* source);

inline constexpr CloneFunction<SequenceRecord> cloneSequenceRecord = cloneOrDefault<SequenceRecord>;
using SequenceList = RecordList<SequenceRecord, 32, cloneSequenceRecord, Armed::kept>;
using MappingList = RecordList<MappingRecord, 32, cloneMappingRecord, Armed::kept>;

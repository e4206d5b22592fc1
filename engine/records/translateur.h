#pragma once
// The translator document: styles holding cells, sequences and mappings,
// with its curves, track names and chord degrees.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/records/curves_programmes.h"
#include "engine/records/selecteur.h"

struct CellRecord {
  std::string name;
  ChordRecord chord;
  SequenceList listesequence;
  MappingList listemapping;
  Selecteur selecteur;
  Tuning tuning;
  std::uint8_t raz = 1;
  std::uint8_t defaut = 0;
  ItemParams params;
};

inline constexpr CloneFunction<CellRecord> cloneCellRecord = cloneOrDefault<CellRecord>;
using CellList = RecordList<CellRecord, 128, cloneCellRecord, Armed::kept>;

struct StyleRecord {
  std::string name;
  SequenceList listesequence;
  MappingList listemapping;
  CellList listecellule;
  Selecteur selecteur;
  Tuning tuning;
  int currentCell = 0;  // runtime; may name no cell: see currentCellOf
  std::uint8_t raz = 1;
  std::uint8_t defaut = 0;
  ItemParams params;
};

inline constexpr CloneFunction<StyleRecord> cloneStyleRecord = cloneOrDefault<StyleRecord>;
using StyleList = RecordList<StyleRecord, 32, cloneStyleRecord, Armed::resetOnClone>;

constexpr int kSharedCursors = 32;

struct TavuTranslateur {
  std::string name;
  SliderList curves;
  StyleList listestyle;
  std::array<std::string, 16> trackNames;
  int currentStyle = -1;  // runtime; may name no style: see currentStyleOf
  // Runtime step cursors shared by the sequences whose `global` names one;
  // -1 is before the first chord.
  std::array<int, kSharedCursors> sharedCursors = filled<kSharedCursors>(-1);
  std::array<std::string, 12> degreeNames{"I", "I+", "II", "III-", "III", "IV", "IV+", "V", "V+", "VI", "VII-", "VII"};
  std::array<std::uint8_t, 12> forte{1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
  ItemParams params;
  int undoCounter = 0;
  std::uint8_t modified = 0;
};

// A copy with fresh shared cursors: they belong to the running translator.
std::unique_ptr<TavuTranslateur> cloneTranslateur(const TavuTranslateur* source);

// Runtime indexes are not adjusted when an edit removes entries: every use
// goes through these, which give null for an index that names no entry.
StyleRecord* currentStyleOf(const TavuTranslateur& translator);
CellRecord* currentCellOf(const StyleRecord& style);

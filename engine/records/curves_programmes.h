#pragma once
// Curves, channel programmes, programme sets and preset lists: the small
// records that several documents share.

#include <array>
#include <cstdint>
#include <string>

#include "engine/records/filled.h"
#include "engine/records/record_list.h"

// A named nine-point curve mapping a MIDI value 0-127 to another; the
// default is the identity.
struct SliderRecord {
  std::array<int, 9> x{0, 16, 32, 48, 64, 80, 96, 112, 128};
  std::array<int, 9> y{0, 16, 32, 48, 64, 80, 96, 112, 128};
  std::string name;
};

inline constexpr CloneFunction<SliderRecord> cloneSliderRecord = cloneOrDefault<SliderRecord>;
using SliderList = RecordList<SliderRecord, 64, cloneSliderRecord>;

constexpr int kNoControlChange = -99999;
constexpr int kCurveUnchanged = -2;

// The settings to send on one channel; -1 (or -2 for the curves, -99999 for
// a control-change slot) sends nothing or changes nothing.
struct ProgrammeRecord {
  std::string name;
  int chan = 0;
  int extension = -1;
  std::array<int, 12> portrestriction = filled<12>(-1);
  int vol = -1;
  int volumetrack = -1;
  int prog = -1;
  int pan = -1;
  int chorus = -1;
  int reverb = -1;
  std::array<int, 6> data1 = filled<6>(kNoControlChange);
  std::array<int, 6> data2{};
  int bendrange = -1;
  int bank = -1;
  int equalizer = kCurveUnchanged;
  int compressor = kCurveUnchanged;
  int portsysex = 0;
  std::string sysex;
  std::string sysexUnresolved;  // the document's text while the file is not here
  std::uint8_t isPreset = 0;
};

// 32 slots; the editor inserts into the first 16 only.
constexpr int kProgrammeInsertLimit = 16;
inline constexpr CloneFunction<ProgrammeRecord> cloneProgrammeRecord = cloneOrDefault<ProgrammeRecord>;
using ProgrammeList = RecordList<ProgrammeRecord, 32, cloneProgrammeRecord>;

struct ProgrammeSet {
  ProgrammeList programme;
  std::uint8_t isPreset = 0;
  std::string name;
};

inline constexpr CloneFunction<ProgrammeSet> cloneProgrammeSet = cloneOrDefault<ProgrammeSet>;
using PresetList = RecordList<ProgrammeSet, 64, cloneProgrammeSet>;

inline ProgrammeRecord* insertProgrammeRecord(ProgrammeSet& set, const ProgrammeRecord* source, int position) {
  return set.programme.insert(source, position, kProgrammeInsertLimit);
}

// Replaces the programmes; the target keeps its name and preset flag.
void assignProgrammeSet(ProgrammeSet* target, const ProgrammeSet* source);

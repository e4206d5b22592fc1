#pragma once
// MIDI processors (filter-and-rewrite rules) and keyboard balances of the
// hardware document.

#include <cstdint>
#include <string>

#include "engine/records/filled.h"
#include "engine/records/record_list.h"

// -1 is "any" for a filter and "unchanged" for a rewrite.
struct ProcessorRecord {
  std::string name;
  std::uint8_t actif = 1;
  int port = -1;
  int type = -1;
  int chan = -1;
  int data1 = -1;
  int data2 = -1;
  int pitchminmax = -1;
  std::uint8_t cancel = 0;
  std::uint8_t slider = 0;
  std::uint8_t slidermaster = 0;
  std::uint8_t autoadjust = 1;
  int adjustInReference = -1;  // runtime
  int adjustOutReference = -1;
  int chandest = -1;
  int typedest = -1;
  int data1dest = -1;
  int data2dest = -1;
  int nrfx1 = -1;
  int nrfx2 = -1;
  int nrfx3 = -1;
};

inline constexpr CloneFunction<ProcessorRecord> cloneProcessorRecord = cloneOrDefault<ProcessorRecord>;
using ProcessorList = RecordList<ProcessorRecord, 128, cloneProcessorRecord>;

// The velocity range played on each key; (1, 126) leaves the key alone.
struct BalanceRecord {
  std::string name;
  std::uint8_t actif = 1;
  int chan = -1;
  std::array<int, 128> minimum = filled<128>(1);
  std::array<int, 128> maximum = filled<128>(126);
};

inline constexpr CloneFunction<BalanceRecord> cloneBalanceRecord = cloneOrDefault<BalanceRecord>;
using BalanceList = RecordList<BalanceRecord, 16, cloneBalanceRecord>;

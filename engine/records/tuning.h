#pragma once
// The sound set-up that every item carries: channel programmes, a reset,
// a master volume, a keyboard picture, a background file and a tempo range.

#include <cstdint>
#include <string>

#include "engine/records/curves_programmes.h"

// A tempo range with its time signature. A copy is a copy, derived fields
// included; a clone keeps the stored fields and derives the rest again.
struct TempoRecord {
  // Stored.
  std::uint8_t actif = 0;
  std::uint8_t display = 1;
  int microsecperquarter = 1000000;
  int denominateur = 4;
  int numerateur[3] = {4, 0, 0};
  int gap = 20;
  int min = -1;  // ms per beat: the fastest
  int max = -1;  // the slowest
  // Derived by analyseMeasure; 0 until it runs.
  int numeratorCount = 0;
  int numeratorSum = 0;
  int shownDenominator = 0;
  int shownNumerator = 0;
  std::uint8_t simpleMeter = 0;
  int beatLength = 0;  // 96ths of a whole note
  int beatsPerMeasure = 0;
};

// Derives the counts, sums, meter and beat of an active record.
void analyseMeasure(TempoRecord& tempo);

std::unique_ptr<TempoRecord> cloneTempoRecord(const TempoRecord* source);
// Every value of `source` but the numerator count, then the beat derived
// again (which counts the numerators of an active record).
void copyMeasure(TempoRecord& destination, const TempoRecord& source);

// What a score's compile reads of every event's tuning comes first, its
// texts last: a full score's events lie far past the cache, and each line
// the compile need not fetch counts.
struct Tuning {
  ProgrammeSet listechantuning;
  TempoRecord tempo;
  std::uint8_t resetallcontroller = 0;
  int volumetrack = -1;
  int keyboardX = 0;
  int keyboardY = 0;
  int playbackType = 0;  // 1 MIDI file, 2 tracker module, 3 audio file, 4 score document
  std::uint8_t playbackUseTempo = 1;
  int playbackVolume = 64;
  std::uint8_t playbackForwardMidi = 1;
  std::string name;
  std::string keyboardBitmap;
  std::string keyboardBitmapUnresolved;  // the document's text while the file is not here
  std::string keyboardText;
  std::string playbackFile;
  std::string playbackFileUnresolved;
};

inline constexpr CloneFunction<Tuning> cloneTuning = cloneOrDefault<Tuning>;
inline constexpr auto assignTuning = assignRecord<Tuning>;

#pragma once
// Random scores for the property tests, and the edits a player makes to
// them while playing: systems of events on tracks 0 and 1 (voices 0 and
// 1) that start together, overlap, hold or start late, with tempo changes,
// keys and programmes that set the track volumes. A hostile one carries
// what a damaged document may: now and then a value at the ends of an int
// for a start, a length, a position in measures, a pitch, a volume, a
// delay, a tempo, a signature or a key.

#include <memory>
#include <random>

#include "engine/records/partition.h"

class RandomScore {
 public:
  RandomScore(std::mt19937& random, int channel) : random_(random), channel_(channel) {}

  void setHostile(bool hostile) { hostile_ = hostile; }
  // Programmes that set the tracks' volumes as their systems start.
  void setTrackVolumes(bool trackVolumes) { trackVolumes_ = trackVolumes; }

  std::unique_ptr<TavuPartition> score();
  // One edit of the kind the trees make: an event added, removed,
  // lengthened or moved to another track, a note added or changed, a
  // system's tempo, key or programmes changed, a system added or removed,
  // a track given to another voice, a system transposed.
  void edit(TavuPartition& score);

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  // `ordinary`, or in a hostile score now and then an extreme value.
  int value(int ordinary);

  void addSystem(TavuPartition& score);
  void addEvent(SystemRecord& system, int start);
  void fillNote(NoteRecord& note);
  void fillTuning(Tuning& tuning);
  void fillTempo(TempoRecord& tempo);
  SystemRecord* someSystem(TavuPartition& score);
  ScoreEvent* someEvent(TavuPartition& score);

  std::mt19937& random_;
  int channel_;
  bool hostile_ = false;
  bool trackVolumes_ = false;
};

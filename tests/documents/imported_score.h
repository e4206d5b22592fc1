/*
 * Both checks stop at the first broken rule and return a gtest failure that names the place and
 * the offending values, so a caller can assert on the result directly. soundImportedScore goes
 * from the system list to the first system, then through its events and their notes. It passes
 * each tempo it meets to playableTempo with a label for the message.
 */
#pragma once
// What every score made by a MIDI file import holds, whatever the file: the
// imported system then the end marker, played in that order; events in time
// order on tracks 0-15; notes, channels and velocities that MIDI can carry;
// tempo records a score can play.

#include <gtest/gtest.h>

#include <string>

#include "engine/records/partition.h"

// Bounds are inclusive: a denominator of 64 passes and 65 fails, while one that is no power of
// two, such as 3, also passes. Only the first numerator is looked at.
inline testing::AssertionResult playableTempo(const TempoRecord& tempo, const std::string& where) {
  if (tempo.microsecperquarter <= 0 || tempo.denominateur < 1 || tempo.denominateur > 64 || tempo.numerateur[0] <= 0)
    return testing::AssertionFailure() << where << ": tempo " << tempo.microsecperquarter << " us, "
                                       << tempo.numerateur[0] << "/" << tempo.denominateur;
  return testing::AssertionSuccess();
}

inline testing::AssertionResult soundImportedScore(const TavuPartition& score) {
  if (score.systems.count() != 2 || score.order.count != 2 || score.order.system[0] != 0 || score.order.system[1] != 1)
    return testing::AssertionFailure() << score.systems.count() << " systems, " << score.order.count << " played";
  // The count check above must come first, since this dereferences entry 0. The second system is
  // counted but its content is not examined.
  const SystemRecord& system = *score.systems.at(0);
  if (system.imported != 1) return testing::AssertionFailure() << "the system is not marked imported";
  if (auto tempo = playableTempo(system.tuning.tempo, "the system"); !tempo) return tempo;
  // Starting from 0 also rejects a negative first start. Equal starts pass, so 0, 480, 480 is
  // accepted and 480, 479 is not.
  int previousStart = 0;
  for (const ScoreEvent* event : system.events) {
    const std::string where = "event " + std::to_string(event->nrEvenement);
    // Compares addresses, so an event's number must be its own index in the list.
    if (event != system.events.at(event->nrEvenement)) return testing::AssertionFailure() << where << " misnumbered";
    if (event->start < previousStart || event->duration < 0)
      return testing::AssertionFailure() << where << " at " << event->start << " for " << event->duration << ", after "
                                         << previousStart;
    previousStart = event->start;
    if (event->params.track.own < 0 || event->params.track.own > 15)
      return testing::AssertionFailure() << where << " on track " << event->params.track.own;
    if (auto tempo = playableTempo(event->chord.tuning.tempo, where); !tempo) return tempo;
    // Velocity starts at 1 because MIDI treats a note-on with velocity 0 as a note-off.
    for (const NoteRecord* note : event->chord.listenote)
      if (note->pitch < 0 || note->pitch > 127 || note->params.chan.own < 0 || note->params.chan.own > 15 ||
          note->params.vol.own < 1 || note->params.vol.own > 127)
        return testing::AssertionFailure() << where << ": note " << note->pitch << " channel " << note->params.chan.own
                                           << " velocity " << note->params.vol.own;
  }
  return testing::AssertionSuccess();
}

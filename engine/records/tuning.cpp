/*
 * Clones and copies tempo records and derives their meter from the stored signature. Both ways of
 * copying end in analyseMeasure, which leaves the derived fields of an inactive record as they
 * were.
 */
#include "engine/records/tuning.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

std::unique_ptr<TempoRecord> cloneTempoRecord(const TempoRecord* source) {
  auto clone = std::make_unique<TempoRecord>();
  if (source) {
    clone->actif = source->actif;
    clone->display = source->display;
    clone->microsecperquarter = source->microsecperquarter;
    clone->denominateur = source->denominateur;
    std::copy(std::begin(source->numerateur), std::end(source->numerateur), clone->numerateur);
    clone->gap = source->gap;
    clone->min = source->min;
    clone->max = source->max;
  }
  // The derived fields were not copied, so the clone of an inactive record has them at 0.
  analyseMeasure(*clone);
  return clone;
}

void copyMeasure(TempoRecord& destination, const TempoRecord& source) {
  // Matters for an inactive record: analyseMeasure returns before it recounts.
  int numeratorCount = destination.numeratorCount;
  destination = source;
  destination.numeratorCount = numeratorCount;
  analyseMeasure(destination);
}

void analyseMeasure(TempoRecord& tempo) {
  if (tempo.actif == 0) return;
  tempo.numeratorCount = 0;
  // Numerators from a damaged file may sum past an int.
  std::int64_t numerators = 0;
  for (int n : tempo.numerateur) {
    if (n != 0) ++tempo.numeratorCount;
    numerators += n;
  }
  tempo.numeratorSum = static_cast<int>(
      std::clamp<std::int64_t>(numerators, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  int sum = tempo.numeratorSum;
  // 12/8 written as one numerator gives 4 beats of 36. Written as 6+6 it has two numerators, so it
  // is simple: 12 beats of 96 / 8 = 12.
  bool compound = tempo.numeratorCount == 1 && tempo.denominateur == 8 && (sum == 6 || sum == 9 || sum == 12);
  if (compound) {
    tempo.simpleMeter = 0;
    tempo.beatLength = 36;
    tempo.beatsPerMeasure = sum / 3;
  } else {
    tempo.simpleMeter = 1;
    // A denominator of 0 from a damaged file must not divide by zero.
    tempo.beatLength = tempo.denominateur != 0 ? 96 / tempo.denominateur : 0;
    tempo.beatsPerMeasure = sum;
  }
  // With another display value the shown numbers stay as they were.
  if (tempo.display == 1) {
    tempo.shownDenominator = tempo.denominateur;
    tempo.shownNumerator = sum;
  }
}

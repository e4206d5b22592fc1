#include "engine/records/tuning.h"

TempoRecord& TempoRecord::operator=(const TempoRecord& source) {
  actif = source.actif;
  display = source.display;
  microsecperquarter = source.microsecperquarter;
  denominateur = source.denominateur;
  for (int i = 0; i < 3; ++i) numerateur[i] = source.numerateur[i];
  gap = source.gap;
  min = source.min;
  max = source.max;
  numeratorCount = numeratorSum = shownDenominator = shownNumerator = beatLength = beatsPerMeasure = 0;
  simpleMeter = 0;
  analyseMeasure(*this);
  return *this;
}

void analyseMeasure(TempoRecord& tempo) {
  if (tempo.actif == 0) return;
  tempo.numeratorCount = 0;
  tempo.numeratorSum = 0;
  for (int n : tempo.numerateur) {
    if (n != 0) ++tempo.numeratorCount;
    tempo.numeratorSum += n;
  }
  int sum = tempo.numeratorSum;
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
  if (tempo.display == 1) {
    tempo.shownDenominator = tempo.denominateur;
    tempo.shownNumerator = sum;
  }
}

/*
 * Builds and clones the user document and resets its volumes; its tempo starts active so that
 * analyseMeasure derives a beat.
 */
#include "engine/records/utilisateur.h"

TavuUtilisateur::TavuUtilisateur() { tuning.tempo.actif = 1; }

std::unique_ptr<TavuUtilisateur> cloneUtilisateur(const TavuUtilisateur* source) {
  auto clone = cloneOrDefault(source);
  clone->keyOffset = 0;
  return clone;
}

void resetUserVolumes(TavuUtilisateur& user) {
  for (LiveInt& volume : user.trackVolume) volume = 64;
  user.maitre = 64;
}

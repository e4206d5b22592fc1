#include "app/trees/label_user_document.h"

#include "engine/solution.h"

// Without a document the labels read the defaults, so a half-built
// solution never leaves an item blank or crashes a relabel.
const TavuUtilisateur& labelUserDocument() {
  static const TavuUtilisateur none;
  const TavuSolution* solution = currentSolution;
  return solution && solution->user ? *solution->user : none;
}

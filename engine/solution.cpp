/*
 * Creates, installs and frees the root of the loaded solution. newSolution returns an owned root;
 * cloneSolution gives that ownership up to the published pointer, and from then on freeSolution
 * has to delete it.
 */
#include "engine/solution.h"

#include <wx/datetime.h>


Published<TavuSolution> currentSolution;

namespace {
std::string dataFolder;
}

void setUserDataFolder(const std::string& folder) { dataFolder = folder; }

const std::string& userDataFolder() { return dataFolder; }

std::unique_ptr<TavuSolution> newSolution(BuiltInPresetLists presets) {
  auto solution = std::make_unique<TavuSolution>();
  solution->hardware = cloneMateriel(nullptr);
  solution->user = cloneUtilisateur(nullptr);
  solution->translator = cloneTranslateur(nullptr);
  solution->score = clonePartition(nullptr);
  solution->scoreFileTime = wxDateTime::Now().GetValue().GetValue();
  solution->presetListGeneralMidi = std::move(presets.generalMidi);
  solution->presetListSoundfont = std::move(presets.soundfont);
  // Set last, so the flag is never true on a root that still lacks its documents.
  solution->built = true;
  return solution;
}

void cloneSolution(BuiltInPresetLists presets) { currentSolution = newSolution(std::move(presets)).release(); }

void freeSolution(TavuSolution* solution) {
  if (!solution) return;
  solution->built = false;
  // Readers outside the engine lock see no document before any is freed.
  auto hardware = std::move(solution->hardware);
  auto user = std::move(solution->user);
  auto translator = std::move(solution->translator);
  auto score = std::move(solution->score);
  // The documents now belong to the locals, so they outlive the root and go when the function
  // returns.
  delete solution;
}

/*
 * Ties the global currentSolution to an object's lifetime: constructing clones a solution,
 * destroying frees it. The gtest fixture holds one such object, and its accessors go through
 * currentSolution afresh at each call.
 */
#pragma once
// A solution root with default documents for as long as the object lives.

#include <gtest/gtest.h>

#include "engine/solution.h"

struct ScopedSolution {
  ScopedSolution() { cloneSolution(); }
  ~ScopedSolution() {
    TavuSolution* solution = currentSolution;
    // Cleared before the root is freed, so that code run by freeSolution cannot reach a half-freed
    // root through the global.
    currentSolution = nullptr;
    freeSolution(solution);
  }
  ScopedSolution(const ScopedSolution&) = delete;
  ScopedSolution& operator=(const ScopedSolution&) = delete;
};

class SolutionTest : public testing::Test {
 protected:
  TavuMateriel& hardware() { return *currentSolution->hardware; }
  TavuUtilisateur& user() { return *currentSolution->user; }
  TavuTranslateur& translator() { return *currentSolution->translator; }
  TavuPartition& score() { return *currentSolution->score; }

 private:
  ScopedSolution root_;
};

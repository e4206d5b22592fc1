#include "engine/solution.h"

TavuSolution* currentSolution = nullptr;

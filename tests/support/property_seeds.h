#pragma once
// Seeds of the property tests: `count` of them from `first`, or, for a
// longer run, as many as SORV_PROPERTY_SEEDS says.

#include <cstdlib>
#include <string>
#include <vector>

inline std::vector<unsigned> propertySeeds(unsigned first, unsigned count) {
  if (const char* asked = std::getenv("SORV_PROPERTY_SEEDS")) count = static_cast<unsigned>(std::stoul(asked));
  std::vector<unsigned> seeds;
  for (unsigned i = 0; i < count; ++i) seeds.push_back(first + i);
  return seeds;
}

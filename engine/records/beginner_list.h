#pragma once
// The example scores offered to a first-time player.

#include <array>
#include <string>

struct BeginnerList {
  static constexpr int kEntries = 8;
  int count = 0;
  std::array<std::string, kEntries> name;
  std::array<std::string, kEntries> file;  // absolute path of the score document
  std::array<std::string, kEntries> info;
};

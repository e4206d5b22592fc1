#pragma once
// Writes the bytes a test built in memory to a file it will hand to a reader.

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

inline void writeByteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

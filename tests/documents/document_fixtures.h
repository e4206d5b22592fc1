#pragma once
// Small document files generated for the tests: a folder removed with the
// test, and archives built with the toolkit's ZIP streams.

#include <wx/zipstrm.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

struct ZipOptions {
  wxZipMethod method = wxZIP_METHOD_DEFLATE;
  bool dataDescriptor = false;  // sizes and CRC after the data, as a streaming writer does
  bool zip64 = false;           // Zip64 extra fields, as the toolkit writes them
};
// An archive with one entry per (name, content) pair.
// The toolkit's writer follows an entry with a data descriptor only when the
// entry outgrows its first buffer: such an entry needs a large content.
std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries, ZipOptions options = {});
// A stored entry in a Zip64 archive as other writers make them: sizes and
// offsets only in the Zip64 fields, a Zip64 end record and its locator.
std::string makeFullZip64(const std::string& name, const std::string& content);

#pragma once
// Files a document load must refuse, made from a good document's bytes, and
// the check that each leaves the loaded record as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/records/record_list.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/log_capture.h"

struct UnreadableFile {
  const char* name;
  std::optional<std::string> bytes;  // none: no file
};

// Missing, cut short, damaged or empty, in either container, or holding
// `foreign`, another kind of document.
inline std::vector<UnreadableFile> unreadableFiles(const std::string& plain, const std::string& zip,
                                                   const std::string& foreign) {
  std::string badCrc = makeZip({{"doc", plain}}, {.method = wxZIP_METHOD_STORE});
  badCrc[badCrc.size() / 2] ^= 0x20;
  return {
      {"missing file", std::nullopt},
      {"truncated XML", plain.substr(0, plain.size() / 2)},
      {"truncated archive", zip.substr(0, zip.size() / 2)},
      {"archive with a bad CRC", badCrc},
      {"empty archive", makeZip({})},
      {"XML starting with PK", "PK" + plain},
      {"another document", foreign},
      {"empty file", ""},
  };
}

// Each file, loaded at `path` over a copy of `full` installed in `slot`,
// fails with an error and leaves the record itself in place, unchanged.
template <typename Record>
void expectUnreadableFilesLeaveTheRecord(const std::string& path, const std::vector<UnreadableFile>& files,
                                         std::unique_ptr<Record>& slot, const Record& full, CloneFunction<Record> clone,
                                         const std::function<bool(const std::string&)>& load) {
  for (const UnreadableFile& file : files) {
    SCOPED_TRACE(file.name);
    std::filesystem::remove(path);
    if (file.bytes) writeFile(path, *file.bytes);
    slot = clone(&full);
    const Record* before = slot.get();
    LogCapture log;
    EXPECT_FALSE(load(path));
    EXPECT_EQ(slot.get(), before);
    expectSame(full, *slot);
    EXPECT_GE(log.count(wxLOG_Error, ""), 1);
  }
}

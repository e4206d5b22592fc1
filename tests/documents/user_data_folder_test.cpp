// The default files reach a user's folder when it lacks them, and never over
// what the user has there.

#include "documents/user_data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/documents/document_fixtures.h"
#include "tests/support/log_capture.h"

namespace {
namespace fs = std::filesystem;

// A file that cannot be opened also gives an empty text, so this does not tell a missing file from
// an empty one.
std::string contentOf(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(UserDataFolder, MissingDefaultsAreCopiedIn) {
  TempFolder resources, home;
  writeFile(resources.file("default.tvm"), "hardware");
  writeFile(resources.file("default.tvu"), "user");
  // Neither "data" nor the folder in it exists yet, so the filling has to make the parents too.
  const fs::path folder = home.path() / "data" / "sorvalinte";
  struct Case {
    const char* what;
    std::string before;  // a file the user has, empty for none
    std::string tvm, tvu;
  };
  const Case cases[] = {
      {"a new folder gets every file", "", "hardware", "user"},
      {"a user's own file stays, the missing one is copied", "mine", "mine", "user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases share this folder, and files copied in the first would otherwise count as the
    // user's own in the second.
    fs::remove_all(folder);
    if (!c.before.empty()) {
      fs::create_directories(folder);
      writeFile((folder / "default.tvm").string(), c.before);
    }
    ASSERT_TRUE(fillUserDataFolder(folder.string(), resources.path().string()));
    EXPECT_EQ(contentOf(folder / "default.tvm"), c.tvm);
    // The check for existence keeps a file that was not copied distinct from a reading error, and
    // the comparison still fails because "user" is expected.
    EXPECT_EQ(fs::exists(folder / "default.tvu") ? contentOf(folder / "default.tvu") : "", c.tvu);
  }
}

TEST(UserDataFolder, AFolderThatCannotBeMadeIsReported) {
  TempFolder resources, home;
  writeFile(home.file("file"), "in the way");
  LogCapture log;
  // A plain file stands where the parent folder would have to be, so the folder cannot be made.
  EXPECT_FALSE(fillUserDataFolder(home.file("file") + "/sorvalinte", resources.path().string()));
  EXPECT_EQ(log.count(wxLOG_Error, "cannot be made"), 1);
  // This folder can be made, which leaves the missing source folder as the reason for the failure.
  EXPECT_FALSE(fillUserDataFolder(home.file("data"), home.file("missing")));
  EXPECT_EQ(log.count(wxLOG_Error, "cannot be read"), 1);
}
}  // namespace

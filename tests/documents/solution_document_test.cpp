// The solution document: the four file names it stores come back as the
// same absolute paths, the defaults of the solution's folder stand in for
// names it leaves out, a file that is not here is kept for the next save,
// and a solution that cannot be read leaves the loaded root in place.

#include "documents/solution_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "documents/document_container.h"
#include "tests/documents/document_fixtures.h"
#include "tests/documents/element_round_trip.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"

namespace {

// In file order: score, translator, user, hardware.
std::vector<std::string> fileNames(const TavuSolution& root) {
  return {root.filescore, root.filemapper, root.fileuser, root.filehardware};
}
// Same order as fileNames, so the two lists can be read side by side. A slot holds the name as the
// solution wrote it when no such file was found, and is empty otherwise.
std::vector<std::string> unresolvedNames(const TavuSolution& root) {
  return {root.filescoreUnresolved, root.filemapperUnresolved, root.fileuserUnresolved, root.filehardwareUnresolved};
}

// The content goes straight under the root, which lets a case leave out the solution element
// altogether.
std::string solutionDocument(const std::string& content) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sorvalinte version=\"2\" release=\"0\">" + content +
         "</sorvalinte>";
}

// Works on the global currentSolution and on user(), so each test sets the fields it depends on
// before it saves or loads.
class SolutionDocumentTest : public SolutionTest {
 protected:
  // The `file` attributes of the saved solution, in file order.
  std::vector<std::string> savedFileAttributes() {
    auto xml = parsedText(readFile(path));
    std::vector<std::string> files;
    // Text that doesn't parse gives an empty list, which fails any comparison with four expected
    // names.
    if (!xml) return files;
    const wxXmlNode* solution = findChildElement(xml->GetRoot(), "solution");
    // "(none)" marks a child without the attribute and keeps it apart from file="", which is a
    // valid stored value. Without a solution element the loop doesn't run at all.
    for (const wxXmlNode* child = solution ? solution->GetChildren() : nullptr; child; child = child->GetNext())
      files.push_back(child->GetAttribute("file", "(none)").utf8_string());
    return files;
  }

  // Expects four names, in the order that fileNames returns them.
  void setFileNames(const std::vector<std::string>& names) {
    currentSolution->filescore = names[0];
    currentSolution->filemapper = names[1];
    currentSolution->fileuser = names[2];
    currentSolution->filehardware = names[3];
  }

  TempFolder folder;
  std::string path = folder.file("Set.tvs");
};

TEST_F(SolutionDocumentTest, FilesTheSolutionLeavesOutAreTheDefaultsOfItsFolderWhenThere) {
  writeFile(folder.file("song.tvp"), "x");
  const std::vector<std::string> defaults{folder.file("default.tvp"), folder.file("default.tvt"),
                                          folder.file("default.tvu"), folder.file("default.tvm")};
  const std::string song = folder.file("song.tvp");
  struct Case {
    const char* name;
    bool defaultsHere;
    std::string content;
    std::vector<std::string> expected;
  };
  // Two kinds of absence are told apart. A missing element, or one without a file attribute, takes
  // the default of the folder if that file exists; file="" is an explicit choice of no file and
  // stays empty even when the defaults are there.
  const Case cases[] = {
      {"only the score, defaults here",
       true,
       "<solution><filescore file=\"song.tvp\"/></solution>",
       {song, defaults[1], defaults[2], defaults[3]}},
      {"only the score, no defaults", false, "<solution><filescore file=\"song.tvp\"/></solution>", {song, "", "", ""}},
      {"no solution element, defaults here", true, "", defaults},
      {"no solution element, no defaults", false, "<other/>", {"", "", "", ""}},
      {"elements without file", true, "<solution><filescore/><filemapper name=\"x\"/></solution>", defaults},
      {"empty files, defaults here",
       true,
       "<solution><filescore file=\"\"/><filemapper file=\"\"/><fileuser file=\"\"/><filehardware file=\"\"/>"
       "</solution>",
       {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round removes the defaults and writes them again only if the case wants them, so no
    // case inherits files from the one before. Removing a file that isn't there is no error.
    for (const std::string& file : defaults) {
      std::filesystem::remove(file);
      if (c.defaultsHere) writeFile(file, "x");
    }
    writeFile(path, solutionDocument(c.content));
    LogCapture log;
    ASSERT_TRUE(loadSolutionXml(path));
    EXPECT_EQ(fileNames(*currentSolution), c.expected);
    // A default that doesn't exist was never named by the solution, so it must neither be kept as
    // unresolved nor cause a warning.
    EXPECT_EQ(unresolvedNames(*currentSolution), std::vector<std::string>(4));
    EXPECT_EQ(log.count(wxLOG_Warning, ""), 0);
  }
}

TEST_F(SolutionDocumentTest, SavingThenLoadingGivesTheSameAbsolutePathsStoredRelativeOrNot) {
  TempFolder elsewhere;
  std::filesystem::create_directory(folder.path() / "sub");
  // One file lies beside the solution, one in a subfolder and one outside. The outside one keeps
  // its absolute path even when relative paths are asked for, while sub/map.tvt is stored with its
  // subfolder.
  const std::vector<std::string> names{folder.file("song.tvp"), folder.file("sub/map.tvt"), elsewhere.file("user.tvu"),
                                       folder.file("hard.tvm")};
  // The files must exist, or loading would move their names to the unresolved fields and leave the
  // paths empty.
  for (const std::string& name : names) writeFile(name, "x");
  struct Case {
    std::uint8_t relativepath;
    std::vector<std::string> stored;
  };
  const Case cases[] = {
      {1, {"song.tvp", "sub/map.tvt", names[2], "hard.tvm"}},
      {0, names},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relativepath ? "relative" : "absolute");
    setFileNames(names);
    user().relativepath = c.relativepath;
    ASSERT_TRUE(saveSolutionXml(path));
    EXPECT_EQ(savedFileAttributes(), c.stored);
    // Kept only to compare addresses: loading installs another root, so the old one must not be
    // dereferenced afterwards.
    const TavuSolution* before = currentSolution;
    ASSERT_TRUE(loadSolutionXml(path));
    EXPECT_NE(currentSolution, before);
    EXPECT_EQ(fileNames(*currentSolution), names);
  }
}

TEST_F(SolutionDocumentTest, TheFileIsPlainXmlWithItsOwnRootAndAnEmptyNameWrittenEmpty) {
  setFileNames({folder.file("song.tvp"), "", "", ""});
  ASSERT_TRUE(saveSolutionXml(path));
  // Unlike the shortcuts file, which is saved as an archive, the solution is written as bare XML.
  EXPECT_FALSE(isZipFile(path));
  const std::string text = readFile(path);
  EXPECT_NE(text.find("encoding=\"UTF-8\""), std::string::npos) << text;
  auto xml = parsedText(text);
  ASSERT_TRUE(xml);
  EXPECT_EQ(attributeNames(xml->GetRoot()), (std::vector<std::string>{"version", "release"}));
  const wxXmlNode* solution = findChildElement(xml->GetRoot(), "solution");
  ASSERT_NE(solution, nullptr);
  // All four elements are written, in this order, even though three names are empty. The empty
  // attribute matters on reading, where a left-out element would bring in the default file
  // instead.
  EXPECT_EQ(childNames(solution), (std::vector<std::string>{"filescore", "filemapper", "fileuser", "filehardware"}));
  EXPECT_EQ(savedFileAttributes(), (std::vector<std::string>{"song.tvp", "", "", ""}));
}

TEST_F(SolutionDocumentTest, AFileThatIsNotHereIsKeptAsWrittenUntilAnotherIsNamed) {
  writeFile(folder.file("hard.tvm"), "x");
  // Hardware comes before score here, which shows that the elements are found by name and not by
  // position. Neither named file exists; hard.tvm does, but isn't named yet.
  writeFile(path, solutionDocument("<solution><filehardware file=\"gone.tvm\"/><filescore file=\"C:\\songs\\a.tvp\"/>"
                                   "<filemapper file=\"\"/><fileuser file=\"\"/></solution>"));
  {
    LogCapture log;
    ASSERT_TRUE(loadSolutionXml(path));
    EXPECT_EQ(fileNames(*currentSolution), std::vector<std::string>(4));
    EXPECT_EQ(unresolvedNames(*currentSolution), (std::vector<std::string>{"C:\\songs\\a.tvp", "", "", "gone.tvm"}));
    EXPECT_EQ(log.count(wxLOG_Warning, "gone.tvm"), 1);
    EXPECT_EQ(log.count(wxLOG_Warning, "a.tvp"), 1);
    // One warning for each missing file and none for the two empty names.
    EXPECT_EQ(log.count(wxLOG_Warning, ""), 2);
  }
  ASSERT_TRUE(saveSolutionXml(path));
  // The unresolved names go back exactly as they were read, including the drive letter and
  // backslashes, so saving on a machine that lacks the files doesn't lose them.
  EXPECT_EQ(savedFileAttributes(), (std::vector<std::string>{"C:\\songs\\a.tvp", "", "", "gone.tvm"}));

  // The unresolved "gone.tvm" is not cleared here: a path in the normal field takes precedence
  // when saving. The score, which got no new path, keeps its unresolved name.
  currentSolution->filehardware = folder.file("hard.tvm");
  ASSERT_TRUE(saveSolutionXml(path));
  EXPECT_EQ(savedFileAttributes(), (std::vector<std::string>{"C:\\songs\\a.tvp", "", "", "hard.tvm"}));
}

TEST_F(SolutionDocumentTest, ReadingBuildsARootWithoutInstallingIt) {
  writeFile(folder.file("song.tvp"), "x");
  writeFile(path, solutionDocument("<solution><filescore file=\"song.tvp\"/></solution>"));
  const TavuSolution* before = currentSolution;
  std::unique_ptr<TavuSolution> root = readSolutionFile(path);
  ASSERT_TRUE(root);
  EXPECT_EQ(currentSolution, before);
  EXPECT_EQ(root->filescore, folder.file("song.tvp"));
  // The score object exists although song.tvp contains only "x": the root comes with a score of
  // one system.
  ASSERT_TRUE(root->score);
  EXPECT_EQ(root->score->systems.count(), 1);

  // Ownership moves into the call and root is empty afterwards, so the remaining checks go through
  // currentSolution.
  installSolution(std::move(root));
  EXPECT_NE(currentSolution, before);
  EXPECT_EQ(currentSolution->filescore, folder.file("song.tvp"));
}

TEST_F(SolutionDocumentTest, AnEmptyPathInstallsAFreshRoot) {
  // Marker names, so that a root merely kept in place would show up in the last check.
  setFileNames({"a", "b", "c", "d"});
  const TavuSolution* before = currentSolution;
  ASSERT_TRUE(loadSolutionXml(""));
  EXPECT_NE(currentSolution, before);
  EXPECT_EQ(fileNames(*currentSolution), std::vector<std::string>(4));
}

TEST_F(SolutionDocumentTest, ASolutionThatCannotBeReadLeavesTheRootInPlace) {
  struct Case {
    const char* name;
    // An optional keeps a missing file apart from an existing file of zero bytes; both are among
    // the cases.
    std::optional<std::string> bytes;  // none: no file
  };
  const std::string good = solutionDocument("<solution><filescore file=\"\"/></solution>");
  const Case cases[] = {
      {"missing file", std::nullopt},
      {"truncated XML", good.substr(0, good.size() / 2)},
      {"empty file", ""},
      {"not XML", "filescore=song.tvp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case wrote, since a case without bytes needs the path to be absent.
    std::filesystem::remove(path);
    if (c.bytes) writeFile(path, *c.bytes);
    setFileNames({"a", "b", "c", "d"});
    const TavuSolution* before = currentSolution;
    LogCapture log;
    EXPECT_FALSE(loadSolutionXml(path));
    // The same address and the same four names together show that the root was neither replaced
    // nor partly overwritten before the failure was noticed.
    EXPECT_EQ(currentSolution, before);
    EXPECT_EQ(fileNames(*currentSolution), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_GE(log.count(wxLOG_Error, ""), 1);
  }
}

}  // namespace

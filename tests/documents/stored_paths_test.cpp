// Paths stored in documents: written relative to the document's folder when
// the file lies under it, read back from either separator, and kept as
// written when they name a file that is not here.

#include "documents/stored_paths.h"

#include <gtest/gtest.h>

#include "tests/documents/document_fixtures.h"
#include "tests/support/log_capture.h"

namespace {

// folder/doc holds the document, doc/a.sf2, doc/sf2/piano.sf2; folder/other.sf2 lies outside.
class StoredPathsTest : public testing::Test {
 protected:
  // The files are empty because these tests compare paths and never look at contents. The names
  // "doc" and "doc2" share a beginning, which tells a comparison of whole folders apart from a
  // comparison of leading characters.
  void SetUp() override {
    std::filesystem::create_directories(folder.path() / "doc" / "sf2");
    std::filesystem::create_directories(folder.path() / "doc2");
    for (const char* name : {"doc/a.sf2", "doc/sf2/piano.sf2", "other.sf2", "doc2/b.sf2"}) writeFile(at(name), "");
  }
  std::string at(const std::string& name) const { return folder.file(name); }
  std::string doc() const { return at("doc"); }

  TempFolder folder;
};

// A file that must exist but does not gives an empty result. Without that demand, "missing.sf2"
// becomes doc/missing.sf2, while a drive path such as C:\Music\piano.sf2 passes through untouched
// instead of being joined to the folder.
TEST_F(StoredPathsTest, AbsolutePathsAreReadFromEitherSeparatorAndCheckedWhenTheyMustExist) {
  struct Case {
    std::string stored;
    bool mustExist;
    std::string expected;
  };
  // Results are compared as text, so dots have to be folded away: "sf2\..\a.sf2" must come back as
  // doc/a.sf2, not as a longer path to the same file.
  const Case cases[] = {
      {"", true, ""},
      {"", false, ""},
      {".\\a.sf2", true, at("doc/a.sf2")},
      {"a.sf2", true, at("doc/a.sf2")},
      {"sf2\\piano.sf2", true, at("doc/sf2/piano.sf2")},
      {"sf2/piano.sf2", true, at("doc/sf2/piano.sf2")},
      {"sf2\\..\\a.sf2", true, at("doc/a.sf2")},
      {"..\\other.sf2", true, at("other.sf2")},
      {"..\\doc2\\b.sf2", true, at("doc2/b.sf2")},
      {at("other.sf2"), true, at("other.sf2")},
      {"missing.sf2", true, ""},
      {"missing.sf2", false, at("doc/missing.sf2")},
      {"C:\\Music\\piano.sf2", true, ""},
      {"C:\\Music\\piano.sf2", false, "C:\\Music\\piano.sf2"},
      {"d:piano.sf2", true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(makeAbsolutePath(c.stored, doc(), c.mustExist), c.expected) << c.stored << " must exist " << c.mustExist;
}

// With the relative flag off, a path inside the folder stays absolute. A path that is already
// relative, or that starts with a drive, is returned unchanged in the cases that cover it.
TEST_F(StoredPathsTest, OnlyFilesUnderTheDocumentsFolderAreStoredRelative) {
  struct Case {
    std::string path;
    bool relative;
    std::string expected;
  };
  const Case cases[] = {
      {"", true, ""},
      {at("doc/a.sf2"), true, "a.sf2"},
      {at("doc/sf2/piano.sf2"), true, "sf2/piano.sf2"},
      {at("doc/sf2/../a.sf2"), true, "a.sf2"},
      {at("other.sf2"), true, at("other.sf2")},
      {at("doc2/b.sf2"), true, at("doc2/b.sf2")},  // a sibling whose name begins with the folder's
      {at("doc/a.sf2"), false, at("doc/a.sf2")},
      {"sf2/piano.sf2", true, "sf2/piano.sf2"},
      {"C:\\Music\\piano.sf2", true, "C:\\Music\\piano.sf2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(makeStoredPath(c.path, doc(), c.relative), c.expected) << c.path << " relative " << c.relative;
}

// The folder is renamed before the path is stored, so doc/sf2/piano.sf2 no longer exists when it
// is made relative. Making the stored form must therefore not depend on the file being there.
TEST_F(StoredPathsTest, AStoredPathReadsBackAsTheSameFileFromTheFolderWhereTheDocumentNowLies) {
  std::filesystem::rename(folder.path() / "doc", folder.path() / "moved");
  std::string stored = makeStoredPath(at("doc/sf2/piano.sf2"), doc(), true);
  EXPECT_EQ(makeAbsolutePath(stored, at("moved"), true), at("moved/sf2/piano.sf2"));
}

TEST_F(StoredPathsTest, AnUnresolvedPathIsKeptAsWrittenUntilTheFieldIsSet) {
  LogCapture log;
  PathField field;
  // On a failed lookup the field's path is left empty and the original text is kept apart in the
  // unresolved member, which storedPathText writes back when no path is set.
  readPathField(field, "C:\\Music\\piano.sf2", doc(), true);
  EXPECT_EQ(field.path, "");
  EXPECT_EQ(storedPathText(field, doc()), "C:\\Music\\piano.sf2");
  EXPECT_EQ(log.count(wxLOG_Warning, "C:\\Music\\piano.sf2"), 1);

  field.path = at("doc/a.sf2");
  EXPECT_EQ(storedPathText(field, doc()), "a.sf2") << "a path set since wins over the kept text";

  // A successful read, and likewise a read of an empty text, must clear what an earlier failure
  // left behind; otherwise the old C:\Music text would return at the next save.
  readPathField(field, "sf2\\piano.sf2", doc(), true);
  EXPECT_EQ(field.path, at("doc/sf2/piano.sf2"));
  EXPECT_EQ(field.unresolved, "");
  readPathField(field, "", doc(), true);
  EXPECT_EQ(storedPathText(field, doc()), "");
  EXPECT_EQ(log.count(wxLOG_Warning, ""), 1) << "only the unresolved path warns";
}

}  // namespace

// Saving documents: the text as written, both containers, and the old file
// kept whole whatever step of a save fails.

#include "documents/atomic_save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <memory>

#include "documents/document_container.h"
#include "documents/document_file.h"
#include "documents/document_load.h"
#include "documents/xml_attributes.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/log_capture.h"

namespace {

const std::string kName = "Caf\xC3\xA9 <&>";

std::unique_ptr<wxXmlDocument> sampleDocument(DocumentRoot kind = DocumentRoot::settings,
                                              const std::string& name = kName) {
  auto document = newDocumentXml(kind);
  wxXmlNode* mapper = appendElement(document->GetRoot(), "mapper");
  setIntAttribute(mapper, "chan", 3);
  addNameElement(mapper, name);
  return document;
}

std::string savedName(const std::string& path) {
  OpenedDocument opened = openDocumentFile(path, "mapper");
  std::string name;
  readNodeText(findChildElement(opened.element, "name"), name);
  return name;
}

TEST(DocumentText, IsWrittenOneElementPerLineWithTheRootAttributes) {
  TempFolder folder;
  std::string settings = folder.file("a.tvt"), solution = folder.file("a.tvs");
  ASSERT_TRUE(saveDocumentFile(*sampleDocument(), settings, true));
  ASSERT_TRUE(saveDocumentFile(*sampleDocument(DocumentRoot::solution), solution, true));
  const std::string body =
      " <mapper chan=\"3\">\n"
      "  <name>Caf\xC3\xA9 &lt;&amp;&gt;</name>\n"
      " </mapper>\n"
      "</sorvalinte>\n";
  EXPECT_EQ(readFile(settings),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<sorvalinte version=\"2\" release=\"0\" indice=\"20008\">\n" +
                body);
  EXPECT_EQ(readFile(solution),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<sorvalinte version=\"2\" release=\"0\">\n" +
                body);
}

TEST(DocumentSave, RoundTripsInBothContainers) {
  TempFolder folder;
  for (bool plain : {true, false}) {
    std::string path = folder.file(plain ? "plain.tvt" : "Song.tvt");
    writeFile(path, "old content");
    LogCapture log;
    ASSERT_TRUE(saveDocumentFile(*sampleDocument(), path, plain));
    EXPECT_EQ(isZipFile(path), !plain);
    EXPECT_EQ(savedName(path), kName);
    EXPECT_EQ(log.count(wxLOG_Error, ""), 0);
  }
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"Song.tvt", "plain.tvt"})) << "no temporary file is left";
}

TEST(DocumentSave, AnArchiveHoldsOneDeflatedEntryNamedAfterTheFileAndDatedNow) {
  TempFolder folder;
  std::string path = folder.file("Song.tvt");
  wxDateTime before = wxDateTime::Now() - wxTimeSpan::Seconds(2);  // ZIP dates have a 2 s grain
  ASSERT_TRUE(saveDocumentFile(*sampleDocument(), path, false));
  std::string bytes = readFile(path);
  wxMemoryInputStream input(bytes.data(), bytes.size());
  wxZipInputStream zip(input);
  std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->GetName(), "Song.tvt");
  EXPECT_EQ(entry->GetMethod(), wxZIP_METHOD_DEFLATE);
  EXPECT_TRUE(entry->GetDateTime().IsBetween(before, wxDateTime::Now() + wxTimeSpan::Seconds(2)));
  EXPECT_EQ(zip.GetTotalEntries(), 1);
}

TEST(DocumentSave, KeepsThePermissionsOfTheFileItReplaces) {
  TempFolder folder;
  std::string path = folder.file("a.tvt");
  writeFile(path, "old");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  ASSERT_TRUE(saveDocumentFile(*sampleDocument(), path, true));
  EXPECT_EQ(
      std::filesystem::status(path).permissions() & std::filesystem::perms::all,
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
}

TEST(DocumentSave, ThroughALinkReplacesTheFileItPointsTo) {
  TempFolder folder;
  std::string real = folder.file("real.tvt"), link = folder.file("link.tvt");
  writeFile(real, "old");
  std::filesystem::create_symlink(real, link);
  ASSERT_TRUE(saveDocumentFile(*sampleDocument(), link, true));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(savedName(real), kName);
}

struct FailingStep {
  SaveStep step;
  const char* what;  // part of the error
  bool plain;
};

void PrintTo(const FailingStep& c, std::ostream* out) { *out << c.what << (c.plain ? " (plain)" : " (archive)"); }

class FailingSaveTest : public testing::TestWithParam<FailingStep> {
 protected:
  void TearDown() override { failSaveStepForTesting(std::nullopt); }
};

TEST_P(FailingSaveTest, KeepsTheOldFileAndLeavesNoTemporary) {
  const FailingStep& c = GetParam();
  TempFolder folder;
  std::string path = folder.file("a.tvt");
  ASSERT_TRUE(saveDocumentFile(*sampleDocument(DocumentRoot::settings, "old"), path, c.plain));
  std::string old = readFile(path);
  LogCapture log;
  failSaveStepForTesting(c.step);

  EXPECT_FALSE(saveDocumentFile(*sampleDocument(), path, c.plain));

  EXPECT_EQ(log.count(wxLOG_Error, "Cannot save " + path + ": " + c.what), 1);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"a.tvt"});
  if (c.step == SaveStep::syncFolder)
    EXPECT_EQ(savedName(path), kName) << "the new file had already replaced the old one";
  else
    EXPECT_EQ(readFile(path), old);
}

INSTANTIATE_TEST_SUITE_P(EachStep, FailingSaveTest,
                         testing::Values(FailingStep{SaveStep::xmlText, "writing the XML text", true},
                                         FailingStep{SaveStep::xmlText, "writing the XML text", false},
                                         FailingStep{SaveStep::zipEntry, "writing the archive entry", false},
                                         FailingStep{SaveStep::zipArchive, "closing the archive", false},
                                         FailingStep{SaveStep::createTemporary, "creating a temporary file", true},
                                         FailingStep{SaveStep::write, "writing", false},
                                         FailingStep{SaveStep::sync, "writing to disk", true},
                                         FailingStep{SaveStep::close, "closing the file", true},
                                         FailingStep{SaveStep::rename, "replacing the file", false},
                                         FailingStep{SaveStep::syncFolder, "writing the folder to disk", true}));

TEST(DocumentSave, WithoutRoomForTheNewFileKeepsTheOldOne) {
  TempFolder folder;
  std::string path = folder.file("a.tvt");
  ASSERT_TRUE(saveDocumentFile(*sampleDocument(DocumentRoot::settings, "old"), path, true));
  std::string old = readFile(path);
  std::string large(100000, 'x');

  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Beyond the limit a write fails with EFBIG instead of killing the process.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    LogCapture log;
    bool saved = saveDocumentFile(*sampleDocument(DocumentRoot::settings, large), path, true);
    _exit(!saved && log.count(wxLOG_Error, "Cannot save " + path + ": writing failed (File too large)") == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed with the reason logged";
  EXPECT_EQ(readFile(path), old);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"a.tvt"});
}

}  // namespace

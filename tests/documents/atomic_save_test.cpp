// Saving documents: the text as written, both containers, and the old file
// kept whole whatever step of a save fails.

#include "documents/atomic_save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>

#include "documents/document_container.h"
#include "documents/document_file.h"
#include "documents/document_load.h"
#include "documents/xml_attributes.h"
#include "tests/documents/document_fixtures.h"
#include "tests/support/log_capture.h"

namespace {

namespace fs = std::filesystem;

// One character that takes two bytes in UTF-8 and three that XML has to escape, so that a round
// trip shows mistakes in either.
const std::string kName = "Caf\xC3\xA9 <&>";

// The smallest document the tests need: one mapper with an attribute and a name. The name tells an
// old save from a new one, and a very long one makes the file large.
std::unique_ptr<wxXmlDocument> sampleDocument(DocumentRoot kind = DocumentRoot::settings,
                                              const std::string& name = kName) {
  auto document = newDocumentXml(kind);
  wxXmlNode* mapper = appendElement(document->GetRoot(), "mapper");
  setIntAttribute(mapper, "chan", 3);
  addNameElement(mapper, name);
  return document;
}

// Reads through the program's own loader, so the same check serves plain files and archives.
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
  // Both files share this body: one more space of indent per level, the accented letter left as
  // raw UTF-8 and the markup characters escaped. The roots differ, as only the settings one
  // carries indice, and so does the case of the encoding's name.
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
    // With a file already there, each save has to replace one and not merely create one.
    writeFile(path, "old content");
    LogCapture log;
    ASSERT_TRUE(saveDocumentFile(*sampleDocument(), path, plain));
    EXPECT_EQ(isZipFile(path), !plain);
    EXPECT_EQ(savedName(path), kName);
    EXPECT_EQ(log.count(wxLOG_Error, ""), 0);
  }
  // Both passes saved into this folder, so one comparison covers both containers. The capital S
  // sorts before the small p.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"Song.tvt", "plain.tvt"})) << "no temporary file is left";
}

TEST(DocumentSave, AnArchiveHoldsOneDeflatedEntryNamedAfterTheFileAndDatedNow) {
  TempFolder folder;
  std::string path = folder.file("Song.tvt");
  wxDateTime before = wxDateTime::Now() - wxTimeSpan::Seconds(2);  // ZIP dates have a 2 s grain
  ASSERT_TRUE(saveDocumentFile(*sampleDocument(), path, false));
  std::string bytes = readFile(path);
  // The memory stream reads from bytes without copying it, so the string has to outlive both
  // streams.
  wxMemoryInputStream input(bytes.data(), bytes.size());
  wxZipInputStream zip(input);
  // GetNextEntry hands the entry over to the caller, hence the unique_ptr.
  std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->GetName(), "Song.tvt");
  EXPECT_EQ(entry->GetMethod(), wxZIP_METHOD_DEFLATE);
  EXPECT_TRUE(entry->GetDateTime().IsBetween(before, wxDateTime::Now() + wxTimeSpan::Seconds(2)));
  EXPECT_EQ(zip.GetTotalEntries(), 1);
}

// Only the superuser may give a file away: run by anyone else, the test
// sees the owner kept only because it is the user's own.
TEST(DocumentSave, KeepsTheOwnerAndPermissionsOfTheFileItReplaces) {
  TempFolder folder;
  std::string path = folder.file("a.tvt");
  writeFile(path, "old");
  // Mode 0640 differs from both the 0600 of a usual temporary file and the common default of 0644,
  // so it can hardly come about by chance.
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(path, mode);
  if (geteuid() == 0) {
    // The numbers need not belong to an existing user or group. The change comes before the first
    // stat, which records what the save has to keep.
    ASSERT_EQ(::chown(path.c_str(), 4242, 4343), 0);
  }
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(saveDocumentFile(*sampleDocument(), path, true));
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // Old and new file exist side by side until the rename, so the new one cannot have been given
  // the old inode number.
  EXPECT_NE(after.st_ino, before.st_ino) << "the file was replaced";
  EXPECT_EQ(std::tie(after.st_uid, after.st_gid), std::tie(before.st_uid, before.st_gid));
  // The mask leaves out the set-id and sticky bits, so only the read, write and execute bits are
  // compared.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, mode);
}

// A plain write by its user is refused these files; the superuser could
// write them, but nobody may write them by their modes.
TEST(DocumentSave, RefusesAFileMadeReadOnlyAndLeavesItAsItWas) {
  // Each mode is tried in both containers. The link case shows that the permissions of the target
  // decide, since those of a symbolic link say nothing.
  const struct {
    const char* label;
    fs::perms mode;
    bool throughLink;
  } cases[] = {
      {"read-only for all", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
      {"readable by its owner only", fs::perms::owner_read, false},
      {"read-only through a link", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, true},
  };
  for (const auto& c : cases)
    for (bool plain : {true, false}) {
      SCOPED_TRACE(std::string(c.label) + (plain ? ", plain" : ", archive"));
      TempFolder folder;
      // The save is given path while the checks look at file; they differ only in the link case,
      // where the error names the link.
      const std::string file = folder.file("a.tvt"), path = c.throughLink ? folder.file("link.tvt") : file;
      writeFile(file, "old");
      if (c.throughLink) fs::create_symlink(file, path);
      // Comes after writeFile, which an ordinary user could no longer do once the mode is
      // read-only.
      fs::permissions(file, c.mode);
      struct stat before;
      ASSERT_EQ(::stat(file.c_str(), &before), 0);
      LogCapture log;

      EXPECT_FALSE(saveDocumentFile(*sampleDocument(), path, plain));

      EXPECT_EQ(
          log.count(wxLOG_Error, "Cannot save " + path + ": opening the file for writing failed (Permission denied)"),
          1);
      struct stat after;
      ASSERT_EQ(::stat(file.c_str(), &after), 0);
      // The same inode with the same mode and owner means that this is still the old file and not
      // a copy put in its place.
      EXPECT_EQ(std::tie(after.st_ino, after.st_mode, after.st_uid),
                std::tie(before.st_ino, before.st_mode, before.st_uid));
      EXPECT_EQ(readFile(file), "old");
      // The link and its target make two names; without a link there is one.
      EXPECT_EQ(folder.names().size(), c.throughLink ? 2u : 1u) << "no temporary file is left";
    }
}

// A save of `path` that the kernel kills while it writes, as a user's kill
// would, before its rename.
void killSaveOf(const std::string& path) {
  // Runs the save in a child, because its end is a deadly signal and the lowered limits must not
  // reach the tests that follow.
  pid_t child = fork();
  // A failed ASSERT leaves only this function, which is why the callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The name of 100000 letters takes the text far beyond 4096 bytes. The write that crosses the
    // limit raises SIGXFSZ, whose default action kills the process; the other limit keeps it from
    // leaving a core file.
    rlimit noCore{0, 0}, limit{4096, 4096};
    setrlimit(RLIMIT_CORE, &noCore);
    setrlimit(RLIMIT_FSIZE, &limit);
    saveDocumentFile(*sampleDocument(DocumentRoot::settings, std::string(100000, 'x')), path, true);
    // Reached only when the signal did not come, and then the check on the status fails. _exit
    // skips the exit handlers the child inherited from the test program.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was killed";
}

// A save killed before its rename leaves its temporary file; the next save
// of the same file removes it, and nothing else.
TEST(DocumentSave, RemovesTheTemporaryFilesKilledSavesOfTheFileLeft) {
  TempFolder folder;
  std::string path = folder.file("a.tvt");
  ASSERT_TRUE(saveDocumentFile(*sampleDocument(DocumentRoot::settings, "old"), path, true));
  // A temporary file is named with a dot, the document's name, ".tmp" and digits. These miss it by
  // one point each: no digits, a letter after them, another document's name, no leading dot.
  const std::vector<std::string> lookAlikes = {".a.tvt.tmp", ".a.tvt.tmp12x", ".b.tvt.tmp12", "a.tvt.tmp12"};
  for (const std::string& name : lookAlikes) writeFile(folder.file(name), "kept");

  ASSERT_NO_FATAL_FAILURE(killSaveOf(path));
  std::vector<std::string> left = folder.names();
  // Four look-alikes, the document itself and one temporary file make six.
  ASSERT_EQ(left.size(), lookAlikes.size() + 2) << "the killed save left its temporary file";

  ASSERT_TRUE(saveDocumentFile(*sampleDocument(), path, true));
  std::vector<std::string> expected = lookAlikes;
  expected.push_back("a.tvt");
  // The folder's names come back sorted, so the expected list has to be sorted too.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.names(), expected);
  EXPECT_EQ(savedName(path), kName);
}

// At start-up no save runs: the temporary files of every file of the
// folder go, and only they.
TEST(DocumentSave, LeftTemporariesOfAFolderAreRemovedAndNothingElse) {
  TempFolder folder;
  for (const char* name : {"a.tvt", "b.tvm"}) {
    writeFile(folder.file(name), "old");
    ASSERT_NO_FATAL_FAILURE(killSaveOf(folder.file(name)));
  }
  const std::vector<std::string> killed = folder.names();
  // Two documents and one temporary file for each.
  ASSERT_EQ(killed.size(), 4u) << "each killed save left its temporary file";
  // Beside the look-alikes of the test above, ".tmp12" and "..tmp12" have the ending but no
  // document name before it.
  const std::vector<std::string> kept = {".a.tvt.tmp", ".a.tvt.tmp12x", "a.tvt.tmp12",
                                         ".tmp12",     "..tmp12",       "notes.txt"};
  for (const std::string& name : kept) writeFile(folder.file(name), "kept");
  // This directory and the link after it carry fully matching names. They stay because neither is
  // a regular file, so the name alone does not decide.
  fs::create_directory(folder.file(".c.tvu.tmp7"));
  fs::create_symlink(folder.file("notes.txt"), folder.file(".d.tvp.tmp8"));

  removeLeftTemporariesIn(folder.path().string());

  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {"a.tvt", "b.tvm", ".c.tvu.tmp7", ".d.tvp.tmp8"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.names(), expected);
}

// A rename onto the link itself would turn it into a regular file and leave real.tvt with the old
// text. Both checks together rule that out.
TEST(DocumentSave, ThroughALinkReplacesTheFileItPointsTo) {
  TempFolder folder;
  std::string real = folder.file("real.tvt"), link = folder.file("link.tvt");
  writeFile(real, "old");
  std::filesystem::create_symlink(real, link);
  ASSERT_TRUE(saveDocumentFile(*sampleDocument(), link, true));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(savedName(real), kName);
}

// One failure to provoke: the step that is to fail, the words the log must give for it and the
// container to save in. The two zip steps exist only for archives, so they need plain to be false.
struct FailingStep {
  SaveStep step;
  const char* what;  // part of the error
  bool plain;
};

// googletest finds this by its name and prints the case in words instead of dumping the bytes of
// the struct.
void PrintTo(const FailingStep& c, std::ostream* out) { *out << c.what << (c.plain ? " (plain)" : " (archive)"); }

class FailingSaveTest : public testing::TestWithParam<FailingStep> {
 protected:
  // The chosen step is kept outside the test object and would fail the saves of later tests.
  // TearDown also runs after a failed ASSERT, so it is cleared in any case.
  void TearDown() override { failSaveStepForTesting(std::nullopt); }
};

TEST_P(FailingSaveTest, KeepsTheOldFileAndLeavesNoTemporary) {
  const FailingStep& c = GetParam();
  TempFolder folder;
  std::string path = folder.file("a.tvt");
  // This save makes the old file and has to come before the step is set to fail. The log is
  // captured after it too, so it holds the failing save alone.
  ASSERT_TRUE(saveDocumentFile(*sampleDocument(DocumentRoot::settings, "old"), path, c.plain));
  std::string old = readFile(path);
  LogCapture log;
  failSaveStepForTesting(c.step);

  EXPECT_FALSE(saveDocumentFile(*sampleDocument(), path, c.plain));

  EXPECT_EQ(log.count(wxLOG_Error, "Cannot save " + path + ": " + c.what), 1);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"a.tvt"});
  // The folder is synced after the rename. The save still reports failure there, but the new
  // document is already in place; at the other steps the old bytes must be untouched.
  if (c.step == SaveStep::syncFolder)
    EXPECT_EQ(savedName(path), kName) << "the new file had already replaced the old one";
  else
    EXPECT_EQ(readFile(path), old);
}

// The steps stand in the order a save goes through them, from building the text to syncing the
// folder. The XML text is tried in both containers.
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

  // An ordinary user cannot raise a lowered hard limit again, so it is set in a child and ends
  // with it.
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Beyond the limit a write fails with EFBIG instead of killing the process.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    LogCapture log;
    bool saved = saveDocumentFile(*sampleDocument(DocumentRoot::settings, large), path, true);
    // The parent sees neither the child's log nor its checks, so the verdict travels as the exit
    // code: 0 only when the save was refused and the reason logged exactly once.
    _exit(!saved && log.count(wxLOG_Error, "Cannot save " + path + ": writing failed (File too large)") == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed with the reason logged";
  EXPECT_EQ(readFile(path), old);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"a.tvt"});
}

}  // namespace

// Preset lists wherever they are stored, preset files, and the beginner
// list: what comes back, how far a list fills, and what a file that cannot
// be read leaves behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/document_container.h"
#include "documents/preset_lists_xml.h"
#include "tests/documents/document_fixtures.h"
#include "tests/documents/element_round_trip.h"
#include "tests/documents/full_utilisateur.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"

namespace {

// A count of zero or less gives an empty string.
std::string repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// The text of a document holding `list` under its root.
std::string progsText(const PresetList& list) {
  wxXmlDocument document;
  // The document takes the root over in SetRoot and frees it with itself, so the bare `new` needs
  // no delete here.
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "sorvalinte");
  document.SetRoot(root);
  writeProgs(root, list, {});
  wxStringOutputStream out;
  document.Save(out);
  return out.GetString().utf8_string();
}

// Reads the `progs` of `text` into `list`.
bool readProgsText(const std::string& text, PresetList& list) {
  // An ASSERT cannot be used in a function that returns a value. The EXPECT prints the text that
  // failed to parse, and the `&&` below keeps a null document from being dereferenced.
  auto document = parsedText(text);
  EXPECT_TRUE(document) << text;
  return document && readProgs(findChildElement(document->GetRoot(), "progs"), list, {});
}

TEST(Progs, EveryFullSetComesBackAndWritesTheSameText) {
  const PresetList full = fullPresetList();
  const std::string text = progsText(full);
  PresetList read;
  // Captures from before the read until the end of the test, so a message from reading or from the
  // second write fails the last check.
  LogCapture log;
  ASSERT_TRUE(readProgsText(text, read));
  expectSameList(full, read);
  EXPECT_EQ(progsText(read), text);
  EXPECT_TRUE(log.records().empty());
}

TEST(Progs, TheListKeepsItsCapacityAndLogsOnceWhatIsLeftOver) {
  // One set too many and five too many both expect a single message, so the reader reports once
  // per list and not once per set dropped.
  const struct {
    int inFile;
    int kept;
    int overflowMessages;
  } cases[] = {{PresetList::kCapacity, PresetList::kCapacity, 0},
               {PresetList::kCapacity + 1, PresetList::kCapacity, 1},
               {PresetList::kCapacity + 5, PresetList::kCapacity, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inFile);
    std::string sets;
    // Numbered names show which sets were kept. With five too many, the last one held must be
    // s(kCapacity - 1), which means the first sets of the file stay and the later ones are
    // dropped.
    for (int i = 0; i < c.inFile; ++i)
      sets += "<listechantuning><name>s" + std::to_string(i) + "</name><chantuning/></listechantuning>";
    PresetList list;
    LogCapture log;
    ASSERT_TRUE(readProgsText("<r><progs>" + sets + "</progs></r>", list));
    // Must hold before the next line indexes the last kept set.
    ASSERT_EQ(list.count(), c.kept);
    EXPECT_EQ(list.at(c.kept - 1)->name, "s" + std::to_string(c.kept - 1));
    EXPECT_EQ(log.count(wxLOG_Message, "XML PROG : listechantuning overflow"), c.overflowMessages);
  }
}

TEST(Progs, SetsReadAreMarkedAsPresetsAndReplaceTheList) {
  PresetList list;
  list.insert(nullptr, -1)->name = "old";
  // The first programme carries a channel that the write below must drop, and the second set is
  // empty but still has to take a place. Nothing in the text marks a preset, so the marks checked
  // below can only come from the reader.
  ASSERT_TRUE(readProgsText(
      "<r><progs><listechantuning><name>a</name><chantuning prog=\"5\" chan=\"3\"/><chantuning prog=\"6\"/>"
      "</listechantuning><listechantuning/></progs></r>",
      list));
  // The file holds two sets. A count of three would mean that "old" was kept and the new sets were
  // added behind it.
  ASSERT_EQ(list.count(), 2);
  for (const ProgrammeSet* set : list) {
    EXPECT_EQ(set->isPreset, 1);
    for (const ProgrammeRecord* programme : set->programme) EXPECT_EQ(programme->isPreset, 1);
  }
  EXPECT_EQ(list.at(0)->name, "a");
  EXPECT_EQ(list.at(0)->programme.count(), 2);
  EXPECT_EQ(list.at(1)->programme.count(), 0);

  auto written = parsedText(progsText(list));
  const wxXmlNode* progs = findChildElement(written->GetRoot(), "progs");
  EXPECT_EQ(childNames(progs), (std::vector<std::string>{"listechantuning", "listechantuning"}));
  const wxXmlNode* first = findChildElement(progs, "listechantuning");
  EXPECT_EQ(childNames(first), (std::vector<std::string>{"name", "chantuning", "chantuning"}));
  // The first chantuning is the one read with chan="3", so a missing attribute shows that the
  // channel was left out and not merely unset.
  EXPECT_FALSE(findChildElement(first, "chantuning")->HasAttribute("chan")) << "a preset keeps no channel";
}

TEST(Progs, NoElementLeavesTheListAndAnEmptyListWritesNothing) {
  PresetList list;
  list.insert(nullptr, -1)->name = "kept";
  // A null element is answered with false before the list is touched. The clearing seen in the
  // test above happens only when there is an element to read.
  EXPECT_FALSE(readProgs(nullptr, list, {}));
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.at(0)->name, "kept");

  auto written = parsedText(progsText(PresetList()));
  // With no sets the `progs` element itself is left out, not written empty.
  EXPECT_TRUE(childNames(written->GetRoot()).empty());
}

class PresetFileTest : public testing::Test {
 protected:
  // Must stay above `path`, whose initializer calls it: members are initialized in the order of
  // their declaration. Each test gets its own fixture object and with it its own folder.
  TempFolder folder;
  std::string path = folder.file("Mes_reglages.xml");
};

TEST_F(PresetFileTest, ASavedListIsAnArchiveThatLoadsBackWhole) {
  const PresetList full = fullPresetList();
  ASSERT_TRUE(savePresetsXml(path, &full));
  EXPECT_TRUE(isZipFile(path));
  std::string text;
  // Gives the XML held in the archive, so the checks below look at the document and not at the
  // packed bytes.
  ASSERT_TRUE(readDocumentText(path, text));
  // Only the first 80 characters are printed on failure, enough to show the XML declaration
  // without the whole list.
  EXPECT_NE(text.find(R"(encoding="UTF-8")"), std::string::npos) << text.substr(0, 80);
  auto document = parsedText(text);
  ASSERT_TRUE(document);
  EXPECT_EQ(attributeNames(document->GetRoot()), (std::vector<std::string>{"version", "release"}));
  EXPECT_EQ(childNames(document->GetRoot()), std::vector<std::string>{"progs"});

  std::unique_ptr<PresetList> loaded = loadPresetsXml(path);
  ASSERT_TRUE(loaded);
  expectSameList(full, *loaded);
}

TEST_F(PresetFileTest, AHandWrittenPlainFileLoadsToo) {
  // Differs from a saved file in each way the loader has to accept: no archive, no encoding in the
  // declaration, another root name and no version attributes. Only the `progs` below the root
  // matters.
  writeFile(path,
            "<?xml version=\"1.0\"?>\n<anything><progs><listechantuning><name>Piano</name>"
            "<chantuning prog=\"0\" vol=\"100\"/></listechantuning></progs></anything>\n");
  std::unique_ptr<PresetList> loaded = loadPresetsXml(path);
  ASSERT_TRUE(loaded);
  // Guards the at(0) calls that follow, as does the check on the programme count.
  ASSERT_EQ(loaded->count(), 1);
  EXPECT_EQ(loaded->at(0)->name, "Piano");
  ASSERT_EQ(loaded->at(0)->programme.count(), 1);
  EXPECT_EQ(loaded->at(0)->programme.at(0)->vol, 100);
}

TEST_F(PresetFileTest, AnEmptyListSavesARootAloneAndLoadsEmpty) {
  const PresetList empty;
  // An empty list is a valid thing to save, unlike the null list in the test below, which is
  // refused.
  ASSERT_TRUE(savePresetsXml(path, &empty));
  std::string text;
  ASSERT_TRUE(readDocumentText(path, text));
  auto document = parsedText(text);
  ASSERT_TRUE(document);
  EXPECT_TRUE(childNames(document->GetRoot()).empty());
  std::unique_ptr<PresetList> loaded = loadPresetsXml(path);
  // A document without `progs` is read as an empty list. Null is kept for files that cannot be
  // read, so callers can tell the two apart.
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->count(), 0);
}

TEST_F(PresetFileTest, NoListSavesNothingAndAnUnreadableFileLoadsNothing) {
  // The refusal must come before the file is opened, as no file may appear at the path.
  EXPECT_FALSE(savePresetsXml(path, nullptr));
  EXPECT_FALSE(std::filesystem::exists(path));
  // The second text never closes its element, and the third starts with the ZIP signature but has
  // no archive behind it.
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // none: no file
  } cases[] = {{"missing file", std::nullopt}, {"not XML", "<progs>"}, {"damaged archive", "PK\3\4 nothing"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before wrote, so that "no file" really means none. Removing a file that
    // does not exist is not an error here.
    std::filesystem::remove(path);
    if (c.bytes) writeFile(path, *c.bytes);
    LogCapture log;
    EXPECT_EQ(loadPresetsXml(path), nullptr);
  }
  EXPECT_EQ(loadPresetsXml(""), nullptr);
}

class BeginnerListTest : public SolutionTest {
 protected:
  void SetUp() override {
    // Ten files are enough for the longest list below, kEntries + 2 with eight entries, so each
    // entry it names exists on disk.
    for (int i = 0; i < 10; ++i) writeFile(score(i), "x");
  }
  // The full path a loaded entry must hold. The `entry` text below gives the bare file name, so
  // the loader has to resolve it to the folder, which also holds the list file.
  std::string score(int i) const { return folder.file("exemple" + std::to_string(i) + ".tvp"); }
  static std::string entry(int i) {
    return "<filescore file=\"exemple" + std::to_string(i) + ".tvp\" name=\"Exemple " + std::to_string(i) +
           "\" info=\"info " + std::to_string(i) + "\"/>";
  }
  // Overwrites the file on each call. The result says whether it could be read, and the entries
  // land in the list of the current solution, reached through list().
  bool load(const std::string& entries) {
    writeFile(path,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><debutant><beginner>" + entries + "</beginner></debutant>");
    return loadBeginnerListXml(path);
  }
  BeginnerList& list() { return currentSolution->beginnerList; }

  TempFolder folder;
  std::string path = folder.file("debutant.xml");
};

TEST_F(BeginnerListTest, TheListKeepsItsEightEntriesAndLogsOnceWhatIsLeftOver) {
  // The cases load one after the other into the same solution. The counts go 3, then kEntries, so
  // each load has to replace the list and not add to it.
  const struct {
    int inFile;
    int kept;
    int overflowMessages;
  } cases[] = {{3, 3, 0},
               {BeginnerList::kEntries, BeginnerList::kEntries, 0},
               {BeginnerList::kEntries + 1, BeginnerList::kEntries, 1},
               {BeginnerList::kEntries + 2, BeginnerList::kEntries, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inFile);
    LogCapture log;
    std::string entries;
    for (int i = 0; i < c.inFile; ++i) entries += entry(i);
    ASSERT_TRUE(load(entries));
    ASSERT_EQ(list().count, c.kept);
    for (int i = 0; i < c.kept; ++i) {
      EXPECT_EQ(list().file[i], score(i));
      EXPECT_EQ(list().name[i], "Exemple " + std::to_string(i));
      EXPECT_EQ(list().info[i], "info " + std::to_string(i));
    }
    EXPECT_EQ(log.count(wxLOG_Message, "XML : filescore overflow"), c.overflowMessages);
  }
}

TEST_F(BeginnerListTest, EntriesWithoutAFileTakeNoSlotAndAMissingScoreStillCounts) {
  // Twelve elements for three slots: exemple0 takes slot 0, absent.tvp slot 1 and exemple1 slot 2.
  // The nine blank ones alone would overrun the list if they took slots, and exemple1 would then
  // be lost.
  ASSERT_TRUE(load(entry(0) + "<filescore name=\"sans fichier\"/>" +
                   "<filescore file=\"absent.tvp\" name=\"Absent\" info=\"Une ligne\\nUne autre\"/>" +
                   repeated("<filescore/>", 9) + entry(1)));
  ASSERT_EQ(list().count, 3);
  EXPECT_EQ(list().file[0], score(0));
  // The score does not exist, so its path is emptied, while the name and info stay and the slot is
  // still counted.
  EXPECT_EQ(list().file[1], "");
  EXPECT_EQ(list().name[1], "Absent");
  // The file holds a backslash followed by the letter n, which the reader turns into a line break.
  EXPECT_EQ(list().info[1], "Une ligne\nUne autre");
  EXPECT_EQ(list().file[2], score(1));
  EXPECT_EQ(list().name[2], "Exemple 1");
}

TEST_F(BeginnerListTest, AFileThatCannotBeReadLeavesTheListAsItWas) {
  ASSERT_TRUE(load(entry(0) + entry(1)));
  // A copy and not a reference, since list() gives the live list that the failed loads could
  // change.
  const BeginnerList before = list();
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // none: no file
  } cases[] = {{"missing file", std::nullopt}, {"not XML", "<debutant><beginner>"}, {"empty file", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    // Asks whether there are bytes to write, not whether they are empty, so the empty file is
    // created and only the missing one is not.
    if (c.bytes) writeFile(path, *c.bytes);
    LogCapture log;
    EXPECT_FALSE(loadBeginnerListXml(path));
    EXPECT_EQ(std::tie(list().count, list().file, list().name, list().info),
              std::tie(before.count, before.file, before.name, before.info));
  }
  EXPECT_FALSE(loadBeginnerListXml(""));
  EXPECT_EQ(list().count, before.count);
}

}  // namespace

/*
 * Checks how shortcuts are written to XML, read back and kept in a keys file. The element tests
 * push records through keyElement and keyListElement as plain text, while the ShortcutFileTest
 * cases go through saveShortcutsXml and loadShortcutsXml with a path in a temporary folder. Sets
 * come from fullSet or from the XML that keysText builds, and results are compared field by field
 * or attribute by attribute. Log messages are part of the expected outcome: a LogCapture placed
 * before the call counts the overflows and errors it reports.
 */
#include "documents/shortcut_elements.h"

#include <gtest/gtest.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <tuple>
#include <vector>

#include "documents/atomic_save.h"
#include "tests/documents/document_fixtures.h"
#include "tests/documents/element_round_trip.h"
#include "tests/support/log_capture.h"

// Found by the round-trip helpers through the records' namespace.
inline void expectSame(const ShortcutSet& a, const ShortcutSet& b) {
  EXPECT_EQ(std::tie(a.veloamplifier, a.veloduration), std::tie(b.veloamplifier, b.veloduration));
  // expectSameList stops at a differing count before it touches an entry, so a shortened list
  // fails here without reading past its end.
  expectSameList(a.shortcuts, b.shortcuts);
}

namespace {
// The seed spreads the values so that neighbouring entries differ: seed 3 gives key 68, modifier 3
// and pitch 3, and seed 127 gives key 88, modifier 7 and pitch 127. Both shift-lock values stay
// away from -999, which is what an unset one is written as.
ShortcutRecord fullShortcut(int seed) {
  return ShortcutRecord{.key = 65 + seed % 26,
                        .modifier = seed % 15,
                        .pitch = seed % 128,
                        .velo = 100,
                        .shiftlockpitch = -12,
                        .shiftlockvelo = 20};
}

// Filled to exactly the capacity, the largest list that may pass without an overflow message. The
// values 180 and 40 differ from the 150 and 0 that an untouched set writes, so a lost attribute
// can't pass as a default.
ShortcutSet fullSet() {
  ShortcutSet set;
  set.veloamplifier = 180;
  set.veloduration = 40;
  for (int i = 0; i < ShortcutList::kCapacity; ++i) {
    ShortcutRecord shortcut = fullShortcut(i);
    set.shortcuts.insert(&shortcut, -1);
  }
  return set;
}

// Each pitch equals the key's position in the text, which lets a test tell which entries survived.
// The velocity values are fixed at 200 and 30, unlike the arguments the tests give to
// loadShortcutsXml.
std::string keysText(int count) {
  std::string text = R"(<listekey veloamplifier="200" veloduration="30">)";
  for (int i = 0; i < count; ++i) text += R"(<key key="65" pitch=")" + std::to_string(i) + R"("/>)";
  return text + "</listekey>";
}

const ElementDescription<ShortcutSet>& listFileElement() { return keyListElement<ShortcutSet>(EmptyKeyList::omitted); }
}  // namespace

TEST(ShortcutElements, EveryKindRoundTripsWithEveryFieldSetAndTheListFull) {
  LogCapture log;
  {
    SCOPED_TRACE("key");
    expectRoundTrip(keyElement(), fullShortcut(3));
  }
  // The two modes may differ only for an empty list, so a full one has to come back the same under
  // both.
  for (EmptyKeyList empty : {EmptyKeyList::written, EmptyKeyList::omitted}) {
    SCOPED_TRACE("listekey");
    expectRoundTrip(keyListElement<ShortcutSet>(empty), fullSet());
  }
  // A list at its capacity is still within bounds; only an entry beyond it may be reported.
  EXPECT_EQ(log.count(wxLOG_Message, "overflow"), 0);
}

TEST(ShortcutElements, WriteConditions) {
  ShortcutSet controlShiftA;
  // The shift-lock fields are left unset on purpose: the first case expects them to be written as
  // -999 rather than left out.
  const ShortcutRecord playsMiddleC{.key = 65, .modifier = 6, .pitch = 60, .velo = 100};
  controlShiftA.shortcuts.insert(&playsMiddleC, -1);
  // This set has velocity values but no shortcut. It is written in both modes below, to show that
  // the mode alone decides whether listekey appears.
  ShortcutSet emptyKept;
  emptyKept.veloamplifier = 90;
  emptyKept.veloduration = 7;
  const struct {
    const char* label;
    std::string text;
    std::vector<std::pair<std::string, std::string>> listAttributes;  // empty: no listekey
    std::vector<std::pair<std::string, std::string>> keyAttributes;   // empty: no key
  } cases[] = {
      {"Control-Shift-A plays 60",
       writtenText(listFileElement(), controlShiftA),
       {{"veloamplifier", "150"}, {"veloduration", "0"}},
       {{"pitch", "60"},
        {"velo", "100"},
        {"shiftlockpitch", "-999"},
        {"shiftlockvelo", "-999"},
        {"key", "65"},
        {"modifier", "6"}}},
      {"the hardware document keeps an empty list and its values",
       writtenText(keyListElement<ShortcutSet>(EmptyKeyList::written), emptyKept),
       {{"veloamplifier", "90"}, {"veloduration", "7"}},
       {}},
      {"the list file leaves an empty list out", writtenText(listFileElement(), emptyKept), {}, {}},
  };
  // A null element gives an empty list, which is how the cases express an element that must be
  // absent. Attributes are collected in document order, so the comparison also fixes the order in
  // which they are written.
  auto attributesOf = [](const wxXmlNode* element) {
    std::vector<std::pair<std::string, std::string>> values;
    if (!element) return values;
    for (const wxXmlAttribute* a = element->GetAttributes(); a; a = a->GetNext())
      values.emplace_back(a->GetName().utf8_string(), a->GetValue().utf8_string());
    return values;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto document = parsedText(c.text);
    ASSERT_TRUE(document);
    const wxXmlNode* list = elementIn(*document, "listekey");
    EXPECT_EQ(attributesOf(list), c.listAttributes);
    EXPECT_EQ(attributesOf(findChildElement(list, "key")), c.keyAttributes);
  }
}

TEST(ShortcutElements, AKeyReadsWhatItHoldsOverTheDefaults) {
  ShortcutRecord read;
  // Neither "abc" nor 99999999999, which is too large for a 32-bit int, can be taken as a value.
  // Both fields must keep their defaults, while the key and pitch of the same element are still
  // read.
  readText(R"(<r><key key="66" pitch="61" velo="abc" modifier="99999999999"/></r>)", keyElement(), read);
  expectSame(read, ShortcutRecord{.key = 66, .pitch = 61});
}

TEST(ShortcutElements, ListsKeepUpToTheirCapacityAndTheirVelocityValues) {
  const struct {
    int inFile;
    int kept;
    // With 130 keys in the text, two are surplus but a single message is expected.
    int overflowMessages;
  } cases[] = {{128, 128, 0}, {130, 128, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inFile);
    LogCapture log;
    ShortcutSet set;
    readText("<r>" + keysText(c.inFile) + "</r>", listFileElement(), set);
    // An assertion rather than an expectation, because the next line dereferences the entry at
    // kept - 1.
    ASSERT_EQ(set.shortcuts.count(), c.kept);
    // Pitches follow the file order, so for 130 keys the last kept one is 127: the first 128 stay
    // and the surplus is dropped from the end.
    EXPECT_EQ(set.shortcuts.at(c.kept - 1)->pitch, c.kept - 1);
    EXPECT_EQ(std::tie(set.veloamplifier, set.veloduration), std::make_tuple(200, 30));
    EXPECT_EQ(log.count(wxLOG_Message, "XML : key overflow"), c.overflowMessages);
  }
}

class ShortcutFileTest : public ::testing::Test {
 protected:
  // The one entry of the saved archive, with its name.
  std::pair<std::string, std::string> onlyEntry() {
    wxFFileInputStream file(path);
    wxZipInputStream zip(file);
    // GetNextEntry hands the entry over to the caller, hence the unique_ptr. An archive without
    // entries gives a pair of empty strings, which the callers then fail on.
    std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
    if (!entry) return {};
    std::string content;
    char buffer[4096];
    while (zip.Read(buffer, sizeof buffer).LastRead() > 0) content.append(buffer, zip.LastRead());
    // Moving to the next entry ends the reading of the current one, so the content has to be
    // collected before this call.
    std::unique_ptr<wxZipEntry> next(zip.GetNextEntry());
    EXPECT_FALSE(next);
    return {entry->GetName().utf8_string(), content};
  }

  TempFolder folder;
  // Initialised from folder, so it must stay declared after it.
  std::string path = folder.file("keys.xml");
};

TEST_F(ShortcutFileTest, SavedAsAOneEntryArchiveAndLoadedBackWithTheVelocityValues) {
  ShortcutSet set = fullSet();
  ASSERT_TRUE(saveShortcutsXml(path, set));
  auto [name, content] = onlyEntry();
  EXPECT_EQ(name, "keys.xml");
  EXPECT_NE(content.find(R"(encoding="UTF-8")"), std::string::npos) << content.substr(0, 80);
  auto document = parsedText(content);
  ASSERT_TRUE(document);
  EXPECT_EQ(attributeNames(document->GetRoot()), (std::vector<std::string>{"version", "release"}));
  EXPECT_EQ(childNames(document->GetRoot()), std::vector<std::string>{"listekey"});

  // The arguments 1 and 2 stand for velocity values the file might lack. They differ from the
  // stored 180 and 40, so the comparison proves that the file's own values win.
  std::unique_ptr<ShortcutSet> loaded = loadShortcutsXml(path, 1, 2);
  ASSERT_TRUE(loaded);
  expectSame(*loaded, set);
}

TEST_F(ShortcutFileTest, AnEmptyListHasARootWithoutChildAndKeepsTheGivenValues) {
  ShortcutSet empty;
  // This 3 is not stored, because the element that would carry it is left out with the empty list.
  // After loading, the arguments 170 and 25 appear instead.
  empty.veloamplifier = 3;
  ASSERT_TRUE(saveShortcutsXml(path, empty));
  auto document = parsedText(onlyEntry().second);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->GetRoot()->GetChildren(), nullptr);
  std::unique_ptr<ShortcutSet> loaded = loadShortcutsXml(path, 170, 25);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->shortcuts.empty());
  EXPECT_EQ(std::tie(loaded->veloamplifier, loaded->veloduration), std::make_tuple(170, 25));
}

TEST_F(ShortcutFileTest, APlainFileUnderAnyRootLoadsAsWell) {
  // The text is not zipped and its root is named autre, so neither the archive nor the root name
  // is a condition for loading.
  writeFile(path, "<?xml version=\"1.0\"?><autre include=\"1\">" + keysText(2) + "</autre>");
  std::unique_ptr<ShortcutSet> loaded = loadShortcutsXml(path, 1, 2);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->shortcuts.count(), 2);
  EXPECT_EQ(std::tie(loaded->veloamplifier, loaded->veloduration), std::make_tuple(200, 30));
}

TEST_F(ShortcutFileTest, OfAnArchiveWithSeveralEntriesNoneNamedAfterTheFileTheLastIsRead) {
  const std::string lastKeys = R"(<listekey veloamplifier="90" veloduration="5"><key key="66" pitch="70"/></listekey>)";
  // The entries differ in key count and velocity values: three keys with 200 and 30 against one
  // key with 90 and 5. The result therefore shows which one was read.
  writeFile(path, makeZip({{"old.xml", "<r>" + keysText(3) + "</r>"}, {"more.xml", "<r>" + lastKeys + "</r>"}}));
  std::unique_ptr<ShortcutSet> loaded = loadShortcutsXml(path, 1, 2);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->shortcuts.count(), 1);
  EXPECT_EQ(loaded->shortcuts.at(0)->pitch, 70);
  EXPECT_EQ(std::tie(loaded->veloamplifier, loaded->veloduration), std::make_tuple(90, 5));
}

TEST_F(ShortcutFileTest, WhatCannotBeReadGivesNothing) {
  const struct {
    const char* label;
    std::string path;
    std::string content;  // written to `path` unless empty
    int errors;
  } cases[] = {
      {"empty path", "", "", 0},
      {"missing file", folder.file("none.xml"), "", 1},
      {"not XML", path, "<sorvalinte><listekey>", 1},
      {"damaged archive", path, makeZip({{"keys.xml", keysText(3)}}).substr(0, 60), 1},
      {"an entry named after the file that is not XML", path,
       makeZip({{"keys.xml", "<sorvalinte><listekey>"}, {"b.xml", "<r>" + keysText(3) + "</r>"}}), 1},
      {"a last entry that is not XML", path,
       makeZip({{"a.xml", "<r>" + keysText(3) + "</r>"}, {"b.xml", "<sorvalinte><listekey>"}}), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (!c.content.empty()) writeFile(c.path, c.content);
    LogCapture log;
    EXPECT_EQ(loadShortcutsXml(c.path, 1, 2), nullptr);
    // The number is a lower bound, so the 0 of the empty path demands no message but doesn't
    // forbid one.
    EXPECT_GE(log.count(wxLOG_Error, ""), c.errors);
  }
}

TEST_F(ShortcutFileTest, AFailedSaveKeepsTheOldFile) {
  writeFile(path, "old");
  failSaveStepForTesting(SaveStep::write);
  LogCapture log;
  bool saved = saveShortcutsXml(path, fullSet());
  // The forced failure lasts until it is reset, so it is cleared before the checks and can't reach
  // the saves of later tests.
  failSaveStepForTesting(std::nullopt);
  EXPECT_FALSE(saved);
  EXPECT_EQ(readFile(path), "old");
  EXPECT_GE(log.count(wxLOG_Error, ""), 1);
}

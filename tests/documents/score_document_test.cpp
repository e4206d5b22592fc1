// The score document: every stored field and every full list comes back
// from either container, the end-marker system and the last play-order
// entry are re-created by the reader, an overlay adds to the score, and a
// file that cannot be read leaves the score as it was.

#include "documents/score_document.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/document_container.h"
#include "engine/score/score_recompile.h"
#include "tests/documents/document_fixtures.h"
#include "tests/documents/element_round_trip.h"
#include "tests/documents/score_fields.h"
#include "tests/documents/unreadable_files.h"
#include "tests/engine/score/score_builder.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"

namespace {

// Builds lists of an exact length for the capacity test. Zero gives an empty string.
std::string repeated(const std::string& entry, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += entry;
  return text;
}

// Includes the end marker, which is the last system of a score.
std::vector<std::string> systemNames(const TavuPartition& score) {
  std::vector<std::string> names;
  for (const SystemRecord* system : score.systems) names.push_back(system->name);
  return names;
}

// Taken from a default score, whose single system is the end marker, so no test has to spell the
// name out. The static holds a copy and outlives the temporary score.
const std::string& endMarkerName() {
  static const std::string name = TavuPartition().systems.at(0)->name;
  return name;
}

// Systems named after `names`, played in `order` (the end marker added).
std::unique_ptr<TavuPartition> scoreWith(const std::vector<std::string>& names, const std::vector<int>& order) {
  // A null source gives a default score, which already has its end marker.
  auto score = clonePartition(nullptr);
  // Position -1 puts the new system before the end marker, so the names keep their order and the
  // marker stays last.
  for (const std::string& name : names) insertSystemRecord(score->systems, score->order, nullptr, -1)->name = name;
  // Drops what the order held so far, so that only the given entries count.
  score->order.count = 0;
  for (int entry : order) score->order.system[score->order.count++] = entry;
  // The end marker is the last system, and a complete order closes with it. Names {"A", "B"} with
  // {0, 1, 0} give the order 0, 1, 0, 2.
  score->order.system[score->order.count++] = score->systems.count() - 1;
  return score;
}

class ScoreDocumentTest : public SolutionTest {
 protected:
  // savePartitionXml takes no path but writes to the file of the current solution, so this has to
  // be set before a save.
  void SetUp() override { currentSolution->filescore = path; }

  // Replaces the score of the current solution with a copy of `source` and saves that. `source`
  // may be the current score itself, because the clone is finished before the assignment frees the
  // old one. After that line such a reference is dead and must not be used.
  std::string savedBytes(const TavuPartition& source, bool plain) {
    currentSolution->score = clonePartition(&source);
    EXPECT_TRUE(savePartitionXml(plain));
    return readFile(path);
  }

  // `rootAttributes` is put straight behind the version, so it has to begin with a space, as in `
  // include="1"`.
  std::string document(const std::string& score, const std::string& rootAttributes = "") {
    return "<?xml version=\"1.0\"?><sorvalinte version=\"2\"" + rootAttributes + "><score>" + score +
           "</score></sorvalinte>";
  }
  // The result says only whether the file was read. What was read is in the current solution,
  // reached through score().
  bool loadText(const std::string& text) {
    writeFile(path, text);
    return loadPartitionXml(path);
  }

  // Must stay above `path`, which is initialized from it.
  TempFolder folder;
  std::string path = folder.file("Song.tvp");
};

TEST_F(ScoreDocumentTest, AFullScoreComesBackWholeFromEitherContainer) {
  const std::unique_ptr<TavuPartition> full = fullPartition();
  for (bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "plain XML" : "ZIP");
    LogCapture log;
    std::string bytes = savedBytes(*full, plain);
    EXPECT_EQ(isZipFile(path), !plain);
    // savedBytes left a copy of the full score installed. Without this reset, a load that did
    // nothing would pass the comparison.
    currentSolution->score = clonePartition(nullptr);
    ASSERT_TRUE(loadPartitionXml(path));
    expectSame(*full, score());
    // A clean round trip logs nothing, and each message that does appear is reported with its
    // text.
    for (const LogCapture::Record& record : log.records()) ADD_FAILURE() << record.text;
    if (plain) {
      // Not EXPECT_EQ: a diff of two texts this long would not fit in memory.
      EXPECT_TRUE(savedBytes(score(), true) == bytes) << "a second save writes the same text";
    }
  }
}

// A compile fills each measure without events so that it is laid out; a
// save writes the score's own events, and no list for a system without,
// also after an edit and recompiles over the fillers.
TEST_F(ScoreDocumentTest, ASaveAfterACompileWritesOnlyTheScoresOwnEvents) {
  // One measure in the time unit of the events, 3840. The two events below lie in measures 0 and
  // 9, counting from 0.
  constexpr int kBar = 4 * 960;
  SystemRecord& spread = addSystem();
  addEvent(spread, 0, 960, {60});
  addEvent(spread, 9 * kBar, 960, {64});
  SystemRecord& none = addSystem();
  recompileScore(0);
  // The two events of the score and one filler for each of the eight measures between them.
  ASSERT_EQ(spread.events.count(), 10) << "measures 1 to 8 were filled";
  // Index 9 is the last of the ten, the score's own second event, now moved from measure 9 to
  // measure 5.
  spread.events.at(9)->start = 5 * kBar;
  // The moved event now starts before the fillers of measures 6 to 8, so it has to be put back in
  // time order before the compile goes over the list.
  insertScoreEventSorted(spread.events, 9, true);
  // Repeated so that fillers piling up from one compile to the next would show in the counts.
  for (int pass = 0; pass < 3; ++pass) recompileScore(0);
  ASSERT_EQ(spread.events.count(), 6) << "measures 1 to 4 are filled, and no longer 5 to 8";
  ASSERT_EQ(none.events.count(), 1) << "its one measure was filled";
  // Kept apart because each save and load below replaces the current score. From there on the
  // checks go through score(), as `spread` and `none` belong to the score that was replaced.
  const std::unique_ptr<TavuPartition> compiled = clonePartition(&score());
  for (bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "plain XML" : "ZIP");
    savedBytes(*compiled, plain);
    std::string text;
    ASSERT_TRUE(readDocumentText(path, text));
    auto count = [&text](const std::string& part) {
      int found = 0;
      for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
      return found;
    };
    // The trailing space limits the match to opening event tags with attributes. Only the two
    // events entered above may be there, none of the four fillers.
    EXPECT_EQ(count("<event "), 2);
    // Closing tags start with "</" and do not match, so this counts lists: one for the first
    // system and none for the second.
    EXPECT_EQ(count("<listeevent"), 1);
    ASSERT_TRUE(loadPartitionXml(path));
    // The file holds no fillers and loading adds none; they come back only with the next compile.
    EXPECT_EQ(score().systems.at(0)->events.count(), 2);
    EXPECT_EQ(score().systems.at(1)->events.count(), 0);
  }
}

TEST_F(ScoreDocumentTest, TheFileListsEachElementsAttributesAndChildrenInTheirOrder) {
  const std::unique_ptr<TavuPartition> full = full_score::make(2, 3);
  savedBytes(*full, true);
  auto xml = parsedText(readFile(path));
  ASSERT_TRUE(xml);
  const wxXmlNode* scoreElement = findChildElement(xml->GetRoot(), "score");
  const wxXmlNode* system = findChildElement(findChildElement(scoreElement, "listesystem"), "system");
  const wxXmlNode* firstEvent = findChildElement(findChildElement(system, "listeevent"), "event");
  // The second event is the one with the `gracenote` attribute. The first has just `start` and
  // `duration`, so the check that every field is written has to use this one.
  const wxXmlNode* graceNote = findNextSiblingElement(firstEvent, "event");
  ASSERT_NE(graceNote, nullptr);
  expectEveryFieldWritten(partitionElement(), scoreElement);
  expectEveryFieldWritten(scoreSystemElement(), system);
  expectEveryFieldWritten(scoreEventElement(), graceNote);

  // Four play modes, then mode and shift for each of two staves, then voice and display for each
  // of 16 tracks: 40 attributes in all.
  std::vector<std::string> scoreAttributes{"playmode0",  "playmode1", "playmode2",  "playmode3",
                                           "staffmode0", "keyshift0", "staffmode1", "keyshift1"};
  for (int t = 0; t < 16; ++t) {
    scoreAttributes.push_back("voice" + std::to_string(t));
    scoreAttributes.push_back("display" + std::to_string(t));
  }
  struct Case {
    const char* name;
    const wxXmlNode* element;
    std::vector<std::string> attributes;
    std::vector<std::string> children;
  };
  // The order of the full score has 64 entries but only 63 items, because the last one, naming the
  // end marker, is not written.
  const Case cases[] = {
      {"score",
       scoreElement,
       scoreAttributes,
       {"trackname", "tuning", "ordersystem", "listesystem", "listefx", "propage", "copyright", "info", "composer",
        "name"}},
      {"system", system, {"key", "mode"}, {"name", "listeevent", "tuning", "propage"}},
      {"event", firstEvent, {"start", "duration"}, {"chord", "propage", "name"}},
      {"grace note", graceNote, {"gracenote", "start", "duration"}, {"chord", "propage", "name"}},
      {"ordersystem", findChildElement(scoreElement, "ordersystem"), {}, std::vector<std::string>(63, "item")},
      {"item", findChildElement(findChildElement(scoreElement, "ordersystem"), "item"), {"system"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.element, nullptr);
    EXPECT_EQ(attributeNames(c.element), c.attributes);
    EXPECT_EQ(childNames(c.element), c.children);
  }
}

TEST_F(ScoreDocumentTest, ADefaultScoreWritesOnlyItsFirstTrackAndReadsBackAsTheDefault) {
  savedBytes(TavuPartition(), true);
  auto xml = parsedText(readFile(path));
  ASSERT_TRUE(xml);
  const wxXmlNode* scoreElement = findChildElement(xml->GetRoot(), "score");
  ASSERT_NE(scoreElement, nullptr);
  // Track 0 is assigned voice 0 by default and is written although both values are 0. The other
  // tracks are unassigned, -1, and are left out.
  EXPECT_EQ(attributeNames(scoreElement), (std::vector<std::string>{"voice0", "display0"}));
  EXPECT_EQ(scoreElement->GetAttribute("voice0"), "0");
  EXPECT_EQ(scoreElement->GetAttribute("display0"), "0");
  EXPECT_EQ(childNames(scoreElement), (std::vector<std::string>{"trackname", "tuning", "ordersystem", "listesystem"}));
  // The end marker and the entry naming it are left out, which empties both lists, yet the
  // elements themselves are still written.
  EXPECT_EQ(findChildElement(scoreElement, "ordersystem")->GetChildren(), nullptr);
  EXPECT_EQ(findChildElement(scoreElement, "listesystem")->GetChildren(), nullptr);

  // A score with other contents is installed first, so the load has to reset what the file does
  // not mention.
  currentSolution->score = full_score::make(3, 3);
  ASSERT_TRUE(loadPartitionXml(path));
  expectSame(TavuPartition(), score());
}

TEST_F(ScoreDocumentTest, SystemsPlayedABAWriteTheirItemsAndReadBackWithTheEndMarkerLast) {
  // The order in memory is 0, 1, 0, 2, with 2 for the end marker. The file must hold just the
  // first three entries and two systems, and the reader adds the rest again.
  savedBytes(*scoreWith({"A", "B"}, {0, 1, 0}), true);
  auto xml = parsedText(readFile(path));
  ASSERT_TRUE(xml);
  const wxXmlNode* scoreElement = findChildElement(xml->GetRoot(), "score");
  std::vector<std::string> items;
  for (const wxXmlNode* item = findChildElement(findChildElement(scoreElement, "ordersystem"), "item"); item;
       item = findNextSiblingElement(item, "item"))
    items.push_back(item->GetAttribute("system").utf8_string());
  EXPECT_EQ(items, (std::vector<std::string>{"0", "1", "0"}));
  EXPECT_EQ(childNames(findChildElement(scoreElement, "listesystem")), (std::vector<std::string>{"system", "system"}));

  currentSolution->score = clonePartition(nullptr);
  ASSERT_TRUE(loadPartitionXml(path));
  EXPECT_EQ(systemNames(score()), (std::vector<std::string>{"A", "B", endMarkerName()}));
  EXPECT_EQ(playOrder(score()), (std::vector<int>{0, 1, 0, 2}));
}

TEST_F(ScoreDocumentTest, ItemsNameSystemsOfTheScoreAndTheLastEntryTheEndMarker) {
  // With the end marker added these make three systems, so 0 to 2 are the indexes an item can
  // name.
  const std::string twoSystems =
      "<listesystem><system><name>A</name></system><system><name>B</name></system>"
      "</listesystem>";
  struct Case {
    const char* name;
    std::string score;
    std::vector<int> order;
    int told = 0;  // messages that the systems play in their order
  };
  // An item without a readable number stands for the end marker, and one outside the list is
  // dropped: of -1, 0, 3, 2147483647 and 2 only 0 and 2 stay, and the closing entry makes 0, 2, 2.
  // If nothing is left, the systems play in their order and a message says so. A score without
  // systems has just index 0, the end marker, and gives no message. Items may come before the
  // systems, so they can be checked only once both lists are read.
  const Case cases[] = {
      {"an item without system names the end marker",
       twoSystems + "<ordersystem><item system=\"1\"/><item/>"
                    "</ordersystem>",
       {1, 2, 2}},
      {"one that is not a number too", twoSystems + "<ordersystem><item system=\"un\"/></ordersystem>", {2, 2}},
      {"systems without items play in their order", twoSystems, {0, 1, 2}, 1},
      {"systems with an empty order too", twoSystems + "<ordersystem/>", {0, 1, 2}, 1},
      {"systems with items naming none of them too",
       twoSystems + "<ordersystem><item system=\"7\"/></ordersystem>",
       {0, 1, 2},
       1},
      {"items naming no system are dropped",
       twoSystems + "<ordersystem><item system=\"-1\"/><item system=\"0\"/><item system=\"3\"/>"
                    "<item system=\"2147483647\"/><item system=\"2\"/></ordersystem>",
       {0, 2, 2}},
      {"items before the systems in the file", "<ordersystem><item system=\"1\"/></ordersystem>" + twoSystems, {1, 2}},
      {"no systems", "<ordersystem><item system=\"0\"/><item system=\"1\"/></ordersystem>", {0, 0}},
      {"no systems and no items", "", {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled again for each case, so that systems or entries left from the score before would show
    // in the order.
    currentSolution->score = full_score::make(3, 3);
    LogCapture log;
    ASSERT_TRUE(loadText(document(c.score)));
    EXPECT_EQ(playOrder(score()), c.order);
    EXPECT_EQ(score().systems.at(score().systems.count() - 1)->name, endMarkerName());
    EXPECT_EQ(log.count(wxLOG_Message, "ses systemes sont joues dans l'ordre"), c.told);
  }
}

TEST_F(ScoreDocumentTest, ListsKeepTheirCapacityAndLogWhatIsLeftOverOnce) {
  auto systems = [](int count) { return "<listesystem>" + repeated("<system/>", count) + "</listesystem>"; };
  auto eventList = [](int count) {
    return "<listesystem><system><listeevent>" + repeated("<event start=\"1\"/>", count) +
           "</listeevent></system></listesystem>";
  };
  // Two systems come first so that each item names one that exists. Otherwise the items would be
  // dropped as invalid and never reach the limit.
  auto items = [&systems](int count) {
    return systems(2) + "<ordersystem>" + repeated("<item system=\"1\"/>", count) + "</ordersystem>";
  };
  struct Case {
    const char* entry;
    std::string score;
    // Each case brings its own way to count, as the three lists are reached differently.
    std::function<int(const TavuPartition&)> count;
    int expected;
    int logged;
  };
  auto systemCount = [](const TavuPartition& s) { return s.systems.count(); };
  auto eventCount = [](const TavuPartition& s) { return s.systems.at(0)->events.count(); };
  auto orderCount = [](const TavuPartition& s) { return s.order.count; };
  // Systems and order entries keep one of their 64 places for the end marker, so 63 from the file
  // fit and the 64th overflows. Events have no such entry and fill all 8000 places.
  const Case cases[] = {
      {"system", systems(70), systemCount, 64, 1},     {"system", systems(63), systemCount, 64, 0},
      {"event", eventList(8001), eventCount, 8000, 1}, {"event", eventList(8000), eventCount, 8000, 0},
      {"ordersystem", items(64), orderCount, 64, 1},   {"ordersystem", items(63), orderCount, 64, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.expected) + (c.logged ? " overflowing" : ""));
    LogCapture log;
    ASSERT_TRUE(loadText(document(c.score)));
    EXPECT_EQ(c.count(score()), c.expected);
    EXPECT_EQ(log.count(wxLOG_Message, std::string("XML : ") + c.entry + " overflow"), c.logged);
    // Even after an overflow the end marker must be the last system and the last entry of the
    // order, or the score would have no end.
    EXPECT_EQ(systemNames(score()).back(), endMarkerName());
    EXPECT_EQ(playOrder(score()).back(), score().systems.count() - 1);
  }
}

TEST_F(ScoreDocumentTest, EventsAreReadInTimeOrder) {
  // The file order is c, b, a, d. Sorting by start puts a and b, both at 10, before c at 50, and
  // the shorter duration of a, 5 against 20, puts it before b.
  ASSERT_TRUE(loadText(document(
      "<listesystem><system><listeevent><event start=\"50\" duration=\"10\"><name>c</name></event>"
      "<event start=\"10\" duration=\"20\"><name>b</name></event><event start=\"10\" duration=\"5\"><name>a</name>"
      "</event><event start=\"60\" duration=\"1\"><name>d</name></event></listeevent></system></listesystem>")));
  const ScoreEventList& events = score().systems.at(0)->events;
  std::vector<std::string> names;
  for (int i = 0; i < events.count(); ++i) {
    names.push_back(events.at(i)->name);
    // The numbers follow the sorted positions, not the order in the file.
    EXPECT_EQ(events.at(i)->nrEvenement, i);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(ScoreDocumentTest, TheOlderVoiceChildrenSetTheFirstFourPlayModesUnlessAnAttributeDoes) {
  // Six children for four modes: the fifth and sixth, 5 and 6, are ignored. The third is not a
  // number and leaves its mode at 1, but it still takes its place, so 3 goes to the fourth.
  const std::string voices =
      "<voice mode=\"0\"/><voice mode=\"2\"/><voice mode=\"x\"/><voice mode=\"3\"/><voice mode=\"5\"/>"
      "<voice mode=\"6\"/>";
  struct Case {
    const char* attributes;
    std::array<int, 4> playmode;
  };
  // The attribute wins over the child for its own mode only: 7 replaces the 2 of the second child,
  // and the other three still come from the children.
  const Case cases[] = {
      {"", {0, 2, 1, 3}},
      {" playmode1=\"7\"", {0, 7, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    // Written out in full because document() has no place for attributes on the score element.
    ASSERT_TRUE(loadText("<sorvalinte><score" + std::string(c.attributes) + ">" + voices + "</score></sorvalinte>"));
    EXPECT_EQ(score().playmode, c.playmode);
  }
}

TEST_F(ScoreDocumentTest, AnOverlayAddsItsSystemsBeforeTheEndMarkerAndIndexesTheCombinedList) {
  // Three systems with the end marker at index 2, and the order 1, 0, 2.
  currentSolution->score = scoreWith({"A", "B"}, {1, 0});
  score().name = "gardé";
  score().voice[3] = 2;
  score().playmode[2] = 0;
  ASSERT_TRUE(
      loadText(document("<listesystem><system><name>C</name></system><system><name>D</name></system></listesystem>"
                        "<ordersystem><item system=\"0\"/><item system=\"3\"/><item system=\"2\"/><item system=\"5\"/>"
                        "</ordersystem>",
                        " include=\"1\"")));
  EXPECT_EQ(systemNames(score()), (std::vector<std::string>{"A", "B", "C", "D", endMarkerName()}));
  // Item 0 is A of the score and not C of the file: indexes count over the combined list, where C
  // is 2, D is 3 and the end marker moved from 2 to 4. The old order gives up its closing entry
  // and keeps 1, 0, then come 0, 3, 2. Item 5 lies past the end and is dropped, and 4 closes the
  // order.
  EXPECT_EQ(playOrder(score()), (std::vector<int>{1, 0, 0, 3, 2, 4}));
  EXPECT_EQ(score().name, "gardé");
  EXPECT_EQ(score().playmode[2], 0);
  EXPECT_EQ(score().voice[3], -1) << "a track the file does not assign is unassigned";

  score().order.system[0] = 0;
  // Leaves an order whose only entry is not the end marker. The reader still takes the last entry
  // as the closing one and replaces it, so the 0 disappears and only the item and the new marker
  // remain.
  score().order.count = 1;
  ASSERT_TRUE(loadText(document("<ordersystem><item system=\"1\"/></ordersystem>", " include=\"1\"")));
  EXPECT_EQ(playOrder(score()), (std::vector<int>{1, 4})) << "the last entry names the end marker";
  score().order.count = 0;
  ASSERT_TRUE(loadText(document("", " include=\"1\"")));
  EXPECT_EQ(playOrder(score()), (std::vector<int>{0, 1, 2, 3, 4})) << "an order left empty plays every system";

  // Without the include attribute the file replaces the score, so the systems and the name from
  // before are gone.
  ASSERT_TRUE(loadText(document("<listesystem><system><name>E</name></system></listesystem>")));
  EXPECT_EQ(systemNames(score()), (std::vector<std::string>{"E", endMarkerName()}));
  EXPECT_EQ(score().name, "");
}

TEST_F(ScoreDocumentTest, AnEmptyPathInstallsADefaultScore) {
  currentSolution->score = full_score::make(3, 3);
  // An empty path counts as success and not as a missing file: the score from before is replaced
  // by a default one.
  ASSERT_TRUE(loadPartitionXml(""));
  expectSame(TavuPartition(), score());
}

TEST_F(ScoreDocumentTest, AFileThatCannotBeReadLeavesTheScoreAsItWas) {
  const std::unique_ptr<TavuPartition> full = full_score::make(3, 3);
  // Both saves write to the same path, but each returns its own bytes, so the order in which the
  // arguments are evaluated does not matter. The third text parses but has no score element, and
  // that must count as unreadable too.
  expectUnreadableFilesLeaveTheRecord(path,
                                      unreadableFiles(savedBytes(*full, true), savedBytes(*full, false),
                                                      "<sorvalinte include=\"1\"><mapper/></sorvalinte>"),
                                      currentSolution->score, *full, clonePartition, loadPartitionXml);
}

TEST_F(ScoreDocumentTest, WithoutAScoreNothingIsSaved) {
  currentSolution->score.reset();
  // The path is still set, so it is the missing score that makes the save fail, and it has to fail
  // before a file is created.
  EXPECT_FALSE(savePartitionXml(true));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace

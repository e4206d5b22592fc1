/*
 * Checks that a score's play order stays in step with its list of systems, and that the events
 * inside a system stay sorted and numbered. The play order holds indexes into the system list, so
 * a change to the list has to be followed by a renumbering of the order. Table rows build a score,
 * insert, remove or assign systems, then compare the names and the order entries. Further tests
 * insert, sort and remove events and compare each event's number with its place. The rest covers
 * full lists and what a clone copies or resets.
 */
#include "engine/records/partition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace {
std::vector<std::string> names(const SystemList& systems) {
  std::vector<std::string> found;
  for (const SystemRecord* system : systems) found.push_back(system->name);
  return found;
}
// The first count slots are the play order; whatever lies beyond them in the array is left out of
// the comparison.
std::vector<int> entries(const OrderSystem& order) {
  return {order.system.begin(), order.system.begin() + order.count};
}

// Systems named by the letters, before the end marker "Fin", in play order `playOrder`.
TavuPartition scoreWith(const std::string& letters, std::vector<int> playOrder) {
  TavuPartition score;
  // Position -1 inserts just before the end marker, so the letters keep their reading order: "AB"
  // gives A, B, Fin.
  for (char letter : letters)
    insertSystemRecord(score.systems, score.order, nullptr, -1)->name = std::string(1, letter);
  // The order has to be written after the inserts, because each insert renumbers the entries
  // already in it.
  score.order.count = static_cast<int>(playOrder.size());
  for (std::size_t i = 0; i < playOrder.size(); ++i) score.order.system[i] = playOrder[i];
  return score;
}

// The number an event carries must equal its index, whether the list was built by inserting,
// removing, sorting or cloning.
void expectNumbered(const ScoreEventList& list) {
  for (int i = 0; i < list.count(); ++i) EXPECT_EQ(list.at(i)->nrEvenement, i);
}
}  // namespace

// A null source asks for the default score. Its end marker is a real system with one event of no
// length and no notes, and the play order already names it, so the order is not empty even in a
// new score.
TEST(Partition, ADefaultScoreHoldsOnlyTheEndMarker) {
  auto score = clonePartition(nullptr);
  ASSERT_EQ(score->systems.count(), 1);
  const SystemRecord* end = score->systems.at(0);
  EXPECT_EQ(end->name, "Fin");
  ASSERT_EQ(end->events.count(), 1);
  EXPECT_EQ(end->events.at(0)->start, 0);
  EXPECT_EQ(end->events.at(0)->duration, 0);
  EXPECT_EQ(end->events.at(0)->chord.listenote.count(), 0);
  EXPECT_EQ(entries(score->order), std::vector<int>{0});
  EXPECT_EQ(score->voice[0], 0);
  EXPECT_EQ(score->voice[1], -1);
  EXPECT_EQ(score->display[0], 0);
  EXPECT_EQ(score->display[15], -1);
  EXPECT_EQ(score->tuning.tempo.actif, 1);
  EXPECT_EQ(score->treeRebuildPending, 1);
}

// An insert raises the order entries at or above the new index by one but does not add the new
// system to the order. A remove drops each entry naming the system and lowers the higher ones:
// removing 1 from 0, 2, 1, 3, 4 leaves 0, 2, 3, 4, which renumbers to 0, 1, 2, 3.
TEST(Partition, SystemInsertsAndRemovesRenumberThePlayOrder) {
  struct Case {
    std::string letters;
    std::vector<int> order;
    const char* operation;
    // The meaning depends on the operation: the position to insert after, the index to remove, or
    // how many systems the assigned list has before its end marker. For inserts, -1 means before
    // the end marker, while -2 or 10 in a list of four puts the system after it.
    int at;
    std::vector<std::string> systems;
    std::vector<int> expectedOrder;
    // Set where the insert must return null and leave both the list and the order as they were.
    bool refused = false;
  } cases[] = {
      {"", {0}, "insert", -1, {"new", "Fin"}, {1}},
      {"ABCD", {0, 2, 1, 3, 4}, "remove", 1, {"A", "C", "D", "Fin"}, {0, 1, 2, 3}},
      {"ABC", {0, 1, 2, 3}, "insert", 0, {"A", "new", "B", "C", "Fin"}, {0, 2, 3, 4}},
      {"ABC", {0, 1, 2, 3}, "insert", -2, {"A", "B", "C", "Fin", "new"}, {0, 1, 2, 3}},
      {"ABC", {0, 1, 2, 3}, "insert", 10, {"A", "B", "C", "Fin", "new"}, {0, 1, 2, 3}},
      {"ABC", {0, 1, 2, 3}, "insert", 100, {"A", "B", "C", "Fin"}, {0, 1, 2, 3}, true},
      {"AB", {0, 1, 0, 2}, "remove", 0, {"B", "Fin"}, {0, 1}},
      {"AB", {0, 1, 2}, "remove", 7, {"A", "B", "Fin"}, {0, 1, 2}},
      // A play order naming systems that do not exist keeps only real ones.
      {"AB", {0, 9, 1, 2}, "remove", 0, {"B", "Fin"}, {0, 1}},
      // A list assigned keeps the play order but what names past its end.
      {"ABCD", {0, 1, 2, 3, 4, 2}, "assign", 2, {"X", "Y", "Fin"}, {0, 1, 2, 2}},
      {"A", {0, 1}, "assign", 3, {"X", "Y", "Z", "Fin"}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.letters << " " << c.operation << " " << c.at);
    TavuPartition score = scoreWith(c.letters, c.order);
    if (std::string(c.operation) == "insert") {
      SystemRecord source;
      source.name = "new";
      SystemRecord* inserted = insertSystemRecord(score.systems, score.order, &source, c.at);
      EXPECT_EQ(inserted == nullptr, c.refused);
    } else if (std::string(c.operation) == "assign") {
      // The source has an empty play order, which assignSystemList is never given. The expected
      // order is therefore the target's own, less the entries that no longer name a system.
      const TavuPartition source = scoreWith(std::string("XYZ").substr(0, c.at), {});
      assignSystemList(score.systems, score.order, source.systems);
    } else {
      removeSystemRecord(score.systems, score.order, c.at);
    }
    EXPECT_EQ(names(score.systems), c.systems);
    EXPECT_EQ(entries(score.order), c.expectedOrder);
  }
}

TEST(Partition, AFullSystemListRefusesSilently) {
  TavuPartition score;
  // The assertion inside the loop also ends the test if an insert is refused early; otherwise the
  // count would stop growing and the loop would not end.
  while (score.systems.count() < kMaxSystems)
    ASSERT_NE(insertSystemRecord(score.systems, score.order, nullptr, -1), nullptr);
  EXPECT_EQ(insertSystemRecord(score.systems, score.order, nullptr, -1), nullptr);
  // The end marker counts towards the capacity, and the inserts before it have pushed it into the
  // last slot.
  EXPECT_EQ(score.systems.at(kMaxSystems - 1)->name, "Fin");
}

// Events sort by start and then by duration, whatever position the caller asks for: the event at
// 2000 is inserted with position 1 and still ends last, and of the two at 960 the one lasting 240
// comes first.
TEST(Partition, EventsStayInTimeOrderAndNumbered) {
  SystemRecord system;
  struct Insert {
    int position, start, duration;
  } inserts[] = {{-1, 960, 480}, {-1, 0, 960}, {0, 480, 240}, {20, 960, 240}, {-1, 0, 480}, {1, 2000, 10}};
  for (const Insert& insert : inserts)
    ASSERT_NE(insertScoreEvent(system.events, nullptr, insert.position, insert.start, insert.duration), nullptr);
  std::vector<std::pair<int, int>> found;
  for (const ScoreEvent* event : system.events) found.emplace_back(event->start, event->duration);
  EXPECT_EQ(found,
            (std::vector<std::pair<int, int>>{{0, 480}, {0, 960}, {480, 240}, {960, 240}, {960, 480}, {2000, 10}}));
  expectNumbered(system.events);
  removeScoreEvent(system.events, 1);
  // An index past the end is ignored, so the two calls remove one event and five of the six
  // remain.
  removeScoreEvent(system.events, 40);
  EXPECT_EQ(system.events.count(), 5);
  expectNumbered(system.events);
}

// These events have a start of -1 and are ordered by their measure fields instead. Two of them
// share measure 1, unit 3, tick 0; the one with 0 units and 480 ticks must come before the one
// with 1 unit, although it was added later.
TEST(Partition, EventsPlacedByMeasureSortByMeasureUnitAndTick) {
  struct Case {
    int start, measure, unit, tick, units, ticks;
  } events[] = {{-1, 2, 0, 0, 1, 0}, {-1, 1, 3, 0, 1, 0}, {-1, 1, 3, 0, 0, 480}, {-1, 1, 0, 120, 1, 0}};
  SystemRecord system;
  for (const Case& c : events) {
    // Inserting at count() appends. The measure fields are filled in afterwards, so the order is
    // only settled by the sort below.
    ScoreEvent* event = system.events.insertAt(cloneScoreEvent(nullptr, c.start, 0), system.events.count());
    event->nrMesure = c.measure;
    event->nrUnite = c.unit;
    event->nrTick = c.tick;
    event->nbUnite = c.units;
    event->nbTick = c.ticks;
  }
  sortScoreEvents(system);
  std::vector<std::tuple<int, int, int, int>> found;
  for (const ScoreEvent* e : system.events) found.emplace_back(e->nrMesure, e->nrUnite, e->nrTick, e->nbUnite);
  EXPECT_EQ(found,
            (std::vector<std::tuple<int, int, int, int>>{{1, 0, 120, 1}, {1, 3, 0, 0}, {1, 3, 0, 1}, {2, 0, 0, 1}}));
  expectNumbered(system.events);
}

TEST(Partition, AFullEventListRefusesWithAMessage) {
  LogCapture log;
  SystemRecord system;
  for (int i = 0; i < kMaxScoreEvents; ++i) system.events.insertAt(cloneScoreEvent(nullptr, i, 1), i);
  // Both an explicit position and -1 are refused, and each refusal logs its own message, hence the
  // two expected below.
  EXPECT_EQ(insertScoreEvent(system.events, nullptr, 7999, 0, 0), nullptr);
  EXPECT_EQ(insertScoreEvent(system.events, nullptr, -1, 0, 0), nullptr);
  EXPECT_EQ(system.events.count(), kMaxScoreEvents);
  EXPECT_EQ(log.count(wxLOG_Message, "Too many events"), 2);
}

TEST(Partition, ClonesOfEventsAndScores) {
  ScoreEvent event;
  event.start = 960;
  event.duration = 480;
  event.name = "mf";
  event.nrMesure = 3;
  event.nbTickSynthese = 7;
  event.nrIndex = 9;
  event.slurTicks = 100;
  event.selectionne = 0;
  event.voiceGroup = std::make_unique<ScoreEventGroup>();
  event.chord.listenote.insert(nullptr, -1);
  // The start and duration arguments serve only a null source; here the source's 960 and 480 win
  // over 1 and 2.
  auto copy = cloneScoreEvent(&event, 1, 2);
  EXPECT_EQ(copy->start, 960);
  EXPECT_EQ(copy->duration, 480);
  EXPECT_EQ(copy->name, "mf");
  EXPECT_EQ(copy->nrMesure, 3);
  EXPECT_EQ(copy->nbTickSynthese, 7);
  EXPECT_EQ(copy->selectionne, 0);
  // The index, the slur length and the voice group are reset rather than copied, unlike the fields
  // checked above.
  EXPECT_EQ(copy->nrIndex, 0);
  EXPECT_EQ(copy->slurTicks, 0);
  EXPECT_EQ(copy->voiceGroup, nullptr);
  EXPECT_EQ(copy->chord.listenote.count(), 1);
  auto fresh = cloneScoreEvent(nullptr, 1, 2);
  EXPECT_EQ(fresh->start, 1);
  EXPECT_EQ(fresh->duration, 2);
  EXPECT_EQ(fresh->selectionne, 1);

  TavuPartition score = scoreWith("AB", {0, 1, 2});
  score.voiceOrder[2] = 1;
  score.voiceEvent[2] = 4;
  score.voiceActive[2] = 1;
  score.voiceNewSystem[1] = 1;
  score.trackUsed[3] = 1;
  score.activeVoiceCount = 2;
  score.tuning.tempo.actif = 0;
  score.systems.at(0)->events.insertAt(cloneScoreEvent(nullptr, 0, 960), 0);
  // A score clone keeps the voice order and voice events but starts with playback state cleared.
  // The tempo is active again although the source's was switched off.
  auto clone = clonePartition(&score);
  EXPECT_EQ(clone->voiceOrder[2], 1);
  EXPECT_EQ(clone->voiceEvent[2], 4);
  EXPECT_EQ(clone->voiceActive[2], 0);
  EXPECT_EQ(clone->voiceNewSystem[1], 0);
  EXPECT_EQ(clone->trackUsed[3], 0);
  EXPECT_EQ(clone->activeVoiceCount, 0);
  EXPECT_EQ(clone->tuning.tempo.actif, 1);
  EXPECT_EQ(entries(clone->order), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(names(clone->systems), (std::vector<std::string>{"A", "B", "Fin"}));
  // Changing the source after cloning shows that the events were copied and are not shared.
  score.systems.at(0)->events.at(0)->duration = 1;
  EXPECT_EQ(clone->systems.at(0)->events.at(0)->duration, 960);
}

TEST(Partition, AMeasureOfAnEventListClonesPacked) {
  ScoreEventList list;
  // Two events fall in each measure: 0 and 1 in measure 0, 2 and 3 in measure 1, 4 and 5 in
  // measure 2.
  for (int i = 0; i < 6; ++i) list.insertAt(cloneScoreEvent(nullptr, i * 960, 960), i)->nrMesure = i / 2;
  // The events of measure 1 keep their start times but are numbered from 0 again. Measure -1 takes
  // the whole list, and a measure without events gives an empty one.
  ScoreEventList part = cloneScoreEventList(list, 1);
  ASSERT_EQ(part.count(), 2);
  EXPECT_EQ(part.at(0)->start, 2 * 960);
  EXPECT_EQ(part.at(1)->start, 3 * 960);
  expectNumbered(part);
  EXPECT_EQ(cloneScoreEventList(list, -1).count(), 6);
  EXPECT_EQ(cloneScoreEventList(list, 9).count(), 0);
}

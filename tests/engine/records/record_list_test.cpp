// The list family, once for every kind of list the documents hold.

#include "engine/records/record_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/records/curves_programmes.h"
#include "engine/records/materiel.h"
#include "engine/records/selecteur.h"

namespace {

// How a test tells the entries of each list kind apart, and where its
// editor's inserts stop.
template <typename List, int InsertLimit = List::kCapacity>
struct IntMarked {
  using Entry = std::remove_pointer_t<decltype(List().at(0))>;
  // This is the list's capacity unless a kind passes its own limit, as ProgrammeList does with
  // kProgrammeInsertLimit.
  static constexpr int limit = InsertLimit;
  static Entry* insert(List& list, const Entry* source, int position) {
    return list.insert(source, position, InsertLimit);
  }
};

// Declared without a body, so a list kind added to the suite without its own specialisation fails
// to compile.
template <typename List>
struct Kind;
// The comma before the extra argument appears only when there is one: NoteList derives from
// IntMarked<NoteList>, ProgrammeList from IntMarked<ProgrammeList, kProgrammeInsertLimit>.
#define INT_MARKED(List, field, ...)                                   \
  template <>                                                          \
  struct Kind<List> : IntMarked<List __VA_OPT__(, ) __VA_ARGS__> {     \
    static void mark(Entry& entry, int value) { entry.field = value; } \
    static int markOf(const Entry& entry) { return entry.field; }      \
  };
// A marker field must survive copying, since marks are read back from the copies that insert
// makes. MappingList therefore cannot be marked by chordIndex, which a clone resets to -1.
INT_MARKED(NoteList, pitch)
INT_MARKED(ChordList, modeselecteur)
INT_MARKED(SequenceList, global)
INT_MARKED(MappingList, chordBase)
INT_MARKED(ShortcutList, key)
INT_MARKED(ProcessorList, port)
INT_MARKED(BalanceList, chan)
INT_MARKED(SliderList, x[0])
INT_MARKED(ProgrammeList, chan, kProgrammeInsertLimit)
#undef INT_MARKED

template <>
struct Kind<PresetList> : IntMarked<PresetList> {
  static void mark(Entry& entry, int value) { entry.name = std::to_string(value); }
  // std::stoi throws on an empty string, so an unnamed preset reads as -1.
  static int markOf(const Entry& entry) { return entry.name.empty() ? -1 : std::stoi(entry.name); }
};

template <typename List>
class RecordListTest : public testing::Test {
 protected:
  using K = Kind<List>;
  using Entry = typename K::Entry;

  // A list whose entries are marked 0..n-1.
  static void fill(List& list, int n) {
    for (int i = 0; i < n; ++i) {
      Entry source;
      K::mark(source, i);
      // The assertion needs a function returning void, so the list is filled through a reference.
      // Position -1 appends, which keeps the marks equal to the indexes.
      ASSERT_NE(list.insert(&source, -1), nullptr);
    }
  }
  static std::vector<int> marks(const List& list) {
    std::vector<int> found;
    for (const Entry* entry : list) found.push_back(K::markOf(*entry));
    return found;
  }
  static std::vector<int> upTo(int n) {
    std::vector<int> values;
    for (int i = 0; i < n; ++i) values.push_back(i);
    return values;
  }
};

}  // namespace

using ListKinds = testing::Types<NoteList, ChordList, SequenceList, MappingList, ShortcutList, ProcessorList,
                                 BalanceList, SliderList, ProgrammeList, PresetList>;
TYPED_TEST_SUITE(RecordListTest, ListKinds);

TYPED_TEST(RecordListTest, InsertPlacesCopiesAfterThePosition) {
  using K = typename TestFixture::K;
  using Entry = typename TestFixture::Entry;
  // A copy lands one place after the position: 1 gives index 2. Position -1 and positions past the
  // end append, and an empty list takes its first entry at 0. The remainder in the fourth row
  // keeps the position below the limit of the kind under test; where the limit is above 40 it
  // stays 40, and the copy goes to index 3.
  struct Case {
    int count, position, expectedIndex;
  } cases[] = {{5, -1, 5}, {5, 1, 2}, {5, 4, 5}, {3, 40 % K::limit, 3}, {0, -1, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << " position " << c.position);
    TypeParam list;
    this->fill(list, c.count);
    Entry source;
    K::mark(source, 99);
    Entry* inserted = K::insert(list, &source, c.position);
    ASSERT_NE(inserted, nullptr);
    EXPECT_NE(inserted, &source);
    EXPECT_EQ(list.at(c.expectedIndex), inserted);
    std::vector<int> expected = this->upTo(c.count);
    // Entries from the expected index onwards must have moved up one place with their order
    // unchanged.
    expected.insert(expected.begin() + c.expectedIndex, 99);
    EXPECT_EQ(this->marks(list), expected);
  }
}

// The limit applies to the place after the position, not to the count. With a limit of 10,
// position 8 asks for place 9 and is accepted, while position 9 asks for place 10 and is refused,
// even in a list of three where other positions past the end append.
TYPED_TEST(RecordListTest, InsertIsRefusedAtTheLimitOrIntoAFullList) {
  using K = typename TestFixture::K;
  TypeParam list;
  this->fill(list, K::limit - 1);
  // The last place below the limit is still open...
  EXPECT_NE(K::insert(list, nullptr, K::limit - 2), nullptr);
  EXPECT_EQ(list.count(), K::limit);
  // ...the limit itself never is, even with room left in the list.
  TypeParam roomy;
  this->fill(roomy, 3);
  EXPECT_EQ(K::insert(roomy, nullptr, K::limit - 1), nullptr);
  EXPECT_EQ(roomy.count(), 3);

  TypeParam full;
  // The list is filled through its own insert without the editor's limit, so it can reach full
  // capacity even for a kind with a limit of its own.
  this->fill(full, TypeParam::kCapacity);
  for (int position : {-1, 0, 5}) EXPECT_EQ(full.insert(nullptr, position), nullptr) << position;
  EXPECT_EQ(full.count(), TypeParam::kCapacity);
  // A refused insert must not have shifted or overwritten anything on its way to returning null.
  EXPECT_EQ(this->marks(full), this->upTo(TypeParam::kCapacity));
}

TYPED_TEST(RecordListTest, InsertOfNothingGivesTheDefaults) {
  using K = typename TestFixture::K;
  using Entry = typename TestFixture::Entry;
  TypeParam list;
  Entry* inserted = K::insert(list, nullptr, -1);
  ASSERT_NE(inserted, nullptr);
  // Comparing with a freshly built entry avoids a separate expected value for each list kind.
  Entry defaults;
  EXPECT_EQ(K::markOf(*inserted), K::markOf(defaults));
}

// Unlike in insert, -1 has no special meaning here: it is outside the list and removes nothing.
TYPED_TEST(RecordListTest, RemoveClosesTheGapAndIgnoresIndexesOutside) {
  struct Case {
    int count, index;
    std::vector<int> expected;
  } cases[] = {
      {1, 0, {}}, {3, 7, {0, 1, 2}}, {3, 3, {0, 1, 2}}, {3, -1, {0, 1, 2}}, {4, 1, {0, 2, 3}}, {4, 3, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << " index " << c.index);
    TypeParam list;
    this->fill(list, c.count);
    list.remove(c.index);
    EXPECT_EQ(this->marks(list), c.expected);
    // The place just past the end reads as null, so the slot freed by a removal no longer shows
    // its old entry.
    EXPECT_EQ(list.at(list.count()), nullptr);
  }
}

TYPED_TEST(RecordListTest, ClonesAndAssignmentsAreDeepAndIndependent) {
  using K = typename TestFixture::K;
  TypeParam source;
  this->fill(source, 4);
  TypeParam clone(source);
  TypeParam target;
  this->fill(target, 9);
  // The target starts longer than the source, so the assignment also has to drop the five surplus
  // entries.
  target = source;
  // The source is changed only after both copies exist; a shared entry would show up as mark 77 in
  // one of them.
  K::mark(*source.at(0), 77);
  source.remove(3);
  EXPECT_EQ(this->marks(clone), this->upTo(4));
  EXPECT_EQ(this->marks(target), this->upTo(4));
  EXPECT_NE(clone.at(1), source.at(1));
}

TYPED_TEST(RecordListTest, AListMovedFromIsEmpty) {
  TypeParam source;
  this->fill(source, 3);
  TypeParam moved(std::move(source));
  EXPECT_EQ(this->marks(moved), this->upTo(3));
  EXPECT_EQ(source.count(), 0);  // NOLINT(bugprone-use-after-move): what is left must be usable
  EXPECT_EQ(this->marks(source), this->upTo(0));
  TypeParam target;
  this->fill(target, 2);
  // Move assignment replaces the two entries already there instead of adding to them.
  target = std::move(moved);
  EXPECT_EQ(this->marks(target), this->upTo(3));
  EXPECT_EQ(moved.count(), 0);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(moved.at(0), nullptr);
}

template <typename List>
class ArmedListTest : public testing::Test {};
using ArmedKinds = testing::Types<SequenceList, MappingList>;
// These kinds carry an armedIndex beside their entries, and copying, assigning, removing and
// moving each treat it differently.
TYPED_TEST_SUITE(ArmedListTest, ArmedKinds);

TYPED_TEST(ArmedListTest, CloneCopiesTheArmedIndexAssignKeepsTheTargetsAndRemoveLeavesIt) {
  TypeParam source;
  EXPECT_EQ(source.armedIndex, -1);
  source.insert(nullptr, -1);
  source.insert(nullptr, -1);
  source.armedIndex = 1;
  TypeParam clone(source);
  EXPECT_EQ(clone.armedIndex, 1);
  TypeParam target;
  target.armedIndex = 0;
  // Assignment brings in the entries but keeps the target's own armedIndex, whereas copy
  // construction above takes it over.
  target = source;
  EXPECT_EQ(target.armedIndex, 0);
  // One entry is left, so index 0 is the last valid one, yet armedIndex stays 1. Removing does not
  // adjust it; a caller that wants it to follow an entry has to move it.
  source.remove(0);
  EXPECT_EQ(source.armedIndex, 1);
  TypeParam moved(std::move(source));
  EXPECT_EQ(moved.armedIndex, 1);
  EXPECT_EQ(source.armedIndex, -1);  // NOLINT(bugprone-use-after-move): what is left arms nothing
}

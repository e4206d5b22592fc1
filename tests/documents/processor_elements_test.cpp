/*
 * Checks how processor and balance records are written to XML and read back, alone and in their
 * two lists. Filled records go through writtenText and readText with the element descriptions
 * under test and are compared field by field, and the text of a second write must equal the first.
 * Other tests parse the written text to pin down which attributes and children appear and in what
 * order, or feed hand-written fragments to the reader to fix its defaults, its range checks and
 * its capacity limits. Captured log messages show when a list overflows.
 */
#include "documents/processor_elements.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "tests/documents/element_round_trip.h"
#include "tests/support/log_capture.h"

namespace {
// The hardware document holds these lists; this holder stands for it.
struct ProcessorLists {
  ProcessorList processors;
  BalanceList balances;
};

// Built on the first call and shared by reference afterwards. It ties each list member to its
// field description, so writing and reading go through the same table.
const ElementDescription<ProcessorLists>& listsElement() {
  static const ElementDescription<ProcessorLists> description{
      .name = "lists",
      .fields = {processListField(&ProcessorLists::processors), balanceListField(&ProcessorLists::balances)},
  };
  return description;
}

// Each stored field is moved off its default, so one that is not written or not read shows up as a
// difference. That is why `actif` and `autoadjust`, on by default, are 0 here, and the flags that
// are off by default are 1.
ProcessorRecord fullProcessor(int seed) {
  ProcessorRecord p;
  // The angle brackets, ampersand and quotes have to be escaped by the writer and restored by the
  // reader.
  p.name = "filtre <" + std::to_string(seed) + "> & \"x\"";
  p.actif = 0;
  p.port = 2;
  p.type = 0x90;
  // Wraps to stay a channel from 0 to 15 when the list is filled with 128 records: seed 17 gives
  // 1.
  p.chan = seed % 16;
  p.data1 = 60;
  p.data2 = 100;
  p.cancel = 1;
  p.slider = 1;
  p.slidermaster = 1;
  p.autoadjust = 0;
  p.typedest = 0xB0;
  p.chandest = 3;
  p.data1dest = 7;
  // Negative but not -1, the default, so a reader that treated each negative number as unset would
  // be caught.
  p.data2dest = -5;
  p.nrfx1 = 1;
  p.nrfx2 = 2;
  p.nrfx3 = 3;
  p.pitchminmax = 48;
  return p;
}

// Every key's bounds moved, pitches 0 and 127 included.
BalanceRecord fullBalance(int seed) {
  BalanceRecord b;
  b.name = "balance " + std::to_string(seed);
  b.actif = 0;
  b.chan = 9;
  // Minimums run from 0 to 59 and maximums from 78 to 127, so a minimum never passes its maximum.
  // Seed 0 and pitch 127 give 7 and 100. The seed shifts the minimums, which makes the records of
  // a full list differ from each other.
  for (int pitch = 0; pitch < 128; ++pitch) {
    b.minimum[pitch] = (pitch + seed) % 60;
    b.maximum[pitch] = 127 - pitch % 50;
  }
  b.minimum[1] = 2;  // (1 + 0) % 60 would be the default
  return b;
}

// Lists the children in file order, those with a pitch together with their key and value, as in
// "balanceinmin 60=20". A child without one, such as `name`, gives its name alone.
std::vector<std::string> nameAndBoundsOf(const wxXmlNode* element) {
  std::vector<std::string> names;
  for (const wxXmlNode* c = element->GetChildren(); c; c = c->GetNext()) {
    std::string text = c->GetName().utf8_string();
    if (c->HasAttribute("pitch"))
      text += " " + c->GetAttribute("pitch").utf8_string() + "=" + c->GetAttribute("val").utf8_string();
    names.push_back(text);
  }
  return names;
}
}  // namespace

TEST(ProcessorElements, EveryKindRoundTripsWithEveryFieldSetAndItsListsFull) {
  {
    SCOPED_TRACE("process");
    expectRoundTrip(processElement(), fullProcessor(1));
  }
  {
    SCOPED_TRACE("balance");
    expectRoundTrip(balanceElement(), fullBalance(1));
  }
  // Starts before the lists are filled, so the last check covers the filling, both writes and the
  // read.
  LogCapture log;
  ProcessorLists lists;
  for (int i = 0; i < ProcessorList::kCapacity; ++i) {
    ProcessorRecord p = fullProcessor(i);
    lists.processors.insert(&p, -1);
  }
  for (int i = 0; i < BalanceList::kCapacity; ++i) {
    BalanceRecord b = fullBalance(i);
    lists.balances.insert(&b, -1);
  }
  ProcessorLists read;
  std::string text = writtenText(listsElement(), lists);
  readText(text, listsElement(), read);
  expectSameList(lists.processors, read.processors);
  expectSameList(lists.balances, read.balances);
  EXPECT_EQ(writtenText(listsElement(), read), text);
  // Lists that are exactly full must not be reported as overflowing.
  EXPECT_EQ(log.count(wxLOG_Message, "overflow"), 0);
}

TEST(ProcessorElements, WriteConditionsAndFileOrder) {
  // The order counts: it is compared as a sequence with the attributes as they stand in the file.
  const std::vector<std::string> allAttributes = {
      "actif",      "port",     "type",     "chan",      "data1",     "data2", "cancel", "slider", "slidermaster",
      "autoadjust", "typedest", "chandest", "data1dest", "data2dest", "nrfx1", "nrfx2",  "nrfx3",  "pitchminmax"};
  // The other bounds stay at their defaults, so this shows that one changed key writes one child
  // and nothing for its maximum.
  BalanceRecord oneMinimum;
  oneMinimum.minimum[60] = 20;
  // The bounds at both ends of the keyboard are set. The defaults are 1 and 126, so a minimum of 0
  // and a maximum of 127 are changes that have to be written.
  BalanceRecord edges;
  edges.name = "b";
  edges.minimum[0] = 0;
  edges.maximum[0] = 10;
  edges.maximum[127] = 127;
  edges.minimum[127] = 100;
  struct Case {
    const char* label;
    std::string text;
    const char* element;
    std::vector<std::string> attributes;
    std::vector<std::string> children;
  };
  // A process writes its 18 attributes even at their defaults and leaves out only an empty name. A
  // balance always writes `actif` and `chan` but adds a child just for a bound that was changed.
  const std::vector<Case> cases = {
      {"default process: every attribute, no name",
       writtenText(processElement(), ProcessorRecord{}),
       "process",
       allAttributes,
       {}},
      {"full process", writtenText(processElement(), fullProcessor(0)), "process", allAttributes, {"name"}},
      {"default balance", writtenText(balanceElement(), BalanceRecord{}), "balance", {"actif", "chan"}, {}},
      {"one minimum", writtenText(balanceElement(), oneMinimum), "balance", {"actif", "chan"}, {"balanceinmin 60=20"}},
      {"highest key first, its maximum before its minimum",
       writtenText(balanceElement(), edges),
       "balance",
       {"actif", "chan"},
       {"name", "balanceinmax 127=127", "balanceinmin 127=100", "balanceinmax 0=10", "balanceinmin 0=0"}},
      {"empty lists are left out", writtenText(listsElement(), ProcessorLists{}), "lists", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto document = parsedText(c.text);
    ASSERT_TRUE(document);
    const wxXmlNode* element = elementIn(*document, c.element);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(attributeNames(element), c.attributes);
    EXPECT_EQ(nameAndBoundsOf(element), c.children);
  }
  // Checks the values that go with the attribute list: two flags start at 1, three at 0, and the
  // other thirteen attributes hold -1. A missing attribute reads as empty text and fails as well.
  auto document = parsedText(writtenText(processElement(), ProcessorRecord{}));
  const wxXmlNode* process = elementIn(*document, "process");
  for (const std::string& name : allAttributes) {
    SCOPED_TRACE(name);
    bool onByDefault = name == "actif" || name == "autoadjust";
    bool offByDefault = name == "cancel" || name == "slider" || name == "slidermaster";
    EXPECT_EQ(process->GetAttribute(name).utf8_string(), onByDefault ? "1" : offByDefault ? "0" : "-1");
  }
}

TEST(ProcessorElements, AProcessWithCancelAloneCancelsEverythingWithDefaultsElsewhere) {
  ProcessorRecord read;
  read.adjustInReference = 4;  // not stored: untouched
  readText(R"(<r><process cancel="1"/></r>)", processElement(), read);
  // A fresh record with just `cancel` set is what the element must give: attributes that are not
  // in the file take their defaults.
  ProcessorRecord expected;
  expected.cancel = 1;
  expectSame(read, expected);
  EXPECT_EQ(read.adjustInReference, 4);
}

TEST(ProcessorElements, BalanceBoundsAreReadOnlyWithAValueAndAKeyInRange) {
  // A bound needs both a value and a key from 0 to 127. The cases try keys one step outside that
  // range, then a missing key or value, then text that is not a number.
  const struct {
    const char* bound;
    int minimum0;
    int maximum127;
  } cases[] = {
      {R"(<balanceinmin val="0" pitch="0"/><balanceinmax val="127" pitch="127"/>)", 0, 127},
      {R"(<balanceinmax pitch="127" val="5"/>)", 1, 5},  // either kind alone
      {R"(<balanceinmin val="0" pitch="-1"/><balanceinmax val="0" pitch="128"/>)", 1, 126},
      {R"(<balanceinmin val="0"/><balanceinmax pitch="127"/>)", 1, 126},
      {R"(<balanceinmin val="x" pitch="0"/><balanceinmax val="9" pitch="12x7"/>)", 1, 126},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound);
    BalanceRecord balance;
    readText(std::string("<r><balance>") + c.bound + "</balance></r>", balanceElement(), balance);
    EXPECT_EQ(balance.minimum[0], c.minimum0);
    EXPECT_EQ(balance.maximum[127], c.maximum127);
    // No other key may have moved. "12x7" must not pass as key 12, which would put 9 in
    // maximum[12]. The ASSERT stops at the first wrong key instead of reporting each one.
    for (int pitch = 1; pitch < 127; ++pitch) {
      ASSERT_EQ(balance.minimum[pitch], 1) << pitch;
      ASSERT_EQ(balance.maximum[pitch], 126) << pitch;
    }
  }
}

TEST(ProcessorElements, ListsKeepUpToTheirCapacity) {
  // Entries are named e0, e1 and so on, so the name of the last one kept tells which end of the
  // file was dropped.
  auto listsText = [](const char* list, const char* entry, int count) {
    std::string text = std::string("<r><lists><") + list + ">";
    for (int i = 0; i < count; ++i)
      text += std::string("<") + entry + " chan=\"" + std::to_string(i) + "\"><name>e" + std::to_string(i) +
              "</name></" + entry + ">";
    return text + "</" + list + "></lists></r>";
  };
  // 128 processors and 16 balances fit. Two too many give one message, the same as one too many.
  const struct {
    const char* list;
    const char* entry;
    int inFile;
    int kept;
    int overflowMessages;
  } cases[] = {
      {"listeprocess", "process", 128, 128, 0},
      {"listeprocess", "process", 130, 128, 1},
      {"listebalance", "balance", 16, 16, 0},
      {"listebalance", "balance", 17, 16, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.inFile) + " " + c.entry);
    LogCapture log;
    ProcessorLists lists;
    readText(listsText(c.list, c.entry, c.inFile), listsElement(), lists);
    int kept = std::string(c.entry) == "process" ? lists.processors.count() : lists.balances.count();
    EXPECT_EQ(kept, c.kept);
    std::string lastName =
        std::string(c.entry) == "process" ? lists.processors.at(c.kept - 1)->name : lists.balances.at(c.kept - 1)->name;
    // The first entries of the file are the ones kept: 130 processors end with e127, not e129.
    EXPECT_EQ(lastName, "e" + std::to_string(c.kept - 1));
    EXPECT_EQ(log.count(wxLOG_Message, std::string("XML : ") + c.entry + " overflow"), c.overflowMessages);
  }
}

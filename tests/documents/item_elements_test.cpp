/*
 * Checks how notes, chords, selecteurs, sequences, mappings and their lists are written to XML and
 * read back. Some tests write filled records and compare what returns, or compare the attribute
 * and child names that were written. Others read short hand-made XML into records prepared
 * beforehand, to show which values survive the reading. LogCapture objects count the overflow
 * messages logged while a list is being read.
 */
#include "documents/item_elements.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/documents/element_round_trip.h"
#include "tests/documents/stored_fields.h"
#include "tests/support/log_capture.h"

namespace {
// Lists of sequences and mappings stand in the translator and user
// documents; this holder stands for them.
struct ItemLists {
  SequenceList sequences;
  MappingList mappings;
  ChordList chords;
};

// The description is built on the first call and lives until the program ends, so the returned
// reference stays valid for every caller.
const ElementDescription<ItemLists>& itemListsElement() {
  static const ElementDescription<ItemLists> description{
      .name = "lists",
      .fields = {sequenceListField(&ItemLists::sequences), mappingListField(&ItemLists::mappings),
                 chordListField(&ItemLists::chords)},
  };
  return description;
}
}  // namespace

TEST(ItemElements, EveryKindRoundTripsWithEveryFieldSetAndItsListsFull) {
  {
    SCOPED_TRACE("note");
    expectRoundTrip(noteElement(), fullNote(3));
  }
  {
    SCOPED_TRACE("chord");
    // A note list filled to its capacity must come back whole.
    expectRoundTrip(chordElement(), fullChord(1, NoteList::kCapacity));
  }
  {
    SCOPED_TRACE("selecteur");
    expectRoundTrip(selecteurElement(), fullSelecteur());
  }
  {
    SCOPED_TRACE("sequence");
    expectRoundTrip(sequenceElement(), fullSequence(2));
  }
  {
    SCOPED_TRACE("mapping");
    expectRoundTrip(mappingElement(), fullTriggered<MappingRecord>(2));
  }
}

TEST(ItemElements, FullSequenceAndMappingListsKeepEveryEntryWithoutOverflow) {
  // Declared before the reading so that it is in place when an overflow would be logged.
  LogCapture log;
  ItemLists lists;
  for (int i = 0; i < SequenceList::kCapacity; ++i) {
    SequenceRecord sequence = fullSequence(1);
    // Distinct names, s0, s1 and so on, make every entry different, so a lost or swapped one can
    // be noticed. The mappings get m0, m1 in the same way.
    sequence.name = "s" + std::to_string(i);
    lists.sequences.insert(&sequence, -1);
    MappingRecord mapping = fullTriggered<MappingRecord>(1);
    mapping.name = "m" + std::to_string(i);
    lists.mappings.insert(&mapping, -1);
  }
  fillChords(lists.chords, 1);
  ItemLists read;
  readText(writtenText(itemListsElement(), lists), itemListsElement(), read);
  expectSameList(lists.sequences, read.sequences);
  expectSameList(lists.mappings, read.mappings);
  expectSameList(lists.chords, read.chords);
  // A list filled exactly to its capacity is not an overflow; the message belongs to the first
  // entry beyond it.
  EXPECT_EQ(log.count(wxLOG_Message, "overflow"), 0);
}

TEST(ItemElements, WriteConditionsAndFileOrder) {
  struct Case {
    const char* label;
    // Held as a function so that the record is written inside the loop, under the trace of its own
    // case.
    std::function<std::string()> write;
    const char* element;
    std::vector<std::string> attributes;
    std::vector<std::string> children;
  };
  const std::vector<Case> cases = {
      {"default note: pitch alone", [] { return writtenText(noteElement(), NoteRecord{}); }, "note", {"pitch"}, {}},
      {"full note",
       [] { return writtenText(noteElement(), fullNote(0)); },
       "note",
       {"pitch", "velocitycurve", "start", "end", "signe", "colour"},
       {"propage"}},
      {"propage with the volume only",
       [] {
         // Setting one own value is enough for the element to appear, and the values left at their
         // defaults add no attribute.
         ItemParams params;
         params.vol.own = 80;
         return writtenText(propageElement(), params);
       },
       "propage",
       {"vol"},
       {}},
      {"full propage",
       [] { return writtenText(propageElement(), fullParams(1)); },
       "propage",
       {"vol", "chan", "randomvol", "randomdelay", "track"},
       {}},
      {"default chord: no attributes", [] { return writtenText(chordElement(), ChordRecord{}); }, "chord", {}, {}},
      {"full chord",
       [] { return writtenText(chordElement(), fullChord(0, 1)); },
       "chord",
       {"modeselecteur", "actionselecteur"},
       {"name", "listenote", "tuning", "propage"}},
      {"default selecteur: both flags and the note",
       [] { return writtenText(selecteurElement(), Selecteur{}); },
       "selecteur",
       {"actif", "midithru"},
       {"note"}},
      {"full selecteur",
       [] { return writtenText(selecteurElement(), fullSelecteur()); },
       "selecteur",
       {"actif", "midithru"},
       {"listechord", "note", "propage", "name"}},
      {"default sequence",
       [] { return writtenText(sequenceElement(), SequenceRecord{}); },
       "sequence",
       {"raz", "defaut", "global"},
       {"selecteur"}},
      {"full sequence",
       [] { return writtenText(sequenceElement(), fullSequence(1)); },
       "sequence",
       {"raz", "defaut", "global"},
       {"name", "listechord", "selecteur", "tuning", "propage"}},
      {"default mapping", [] { return writtenText(mappingElement(), MappingRecord{}); }, "mapping", {}, {"selecteur"}},
      {"empty lists are left out", [] { return writtenText(itemListsElement(), ItemLists{}); }, "lists", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto document = parsedText(c.write());
    // These two assertions end the whole test, not just the case, because the lines after them use
    // the pointers.
    ASSERT_TRUE(document);
    const wxXmlNode* element = elementIn(*document, c.element);
    ASSERT_NE(element, nullptr);
    // Whole vectors are compared, so a missing name, an extra one or a changed order fails.
    EXPECT_EQ(attributeNames(element), c.attributes);
    EXPECT_EQ(childNames(element), c.children);
  }
  // Default params write no propage element at all, whereas a default chord still writes an empty
  // one. The table cannot hold this case, since its loop requires the element to exist.
  EXPECT_EQ(elementIn(*parsedText(writtenText(propageElement(), ItemParams{})), "propage"), nullptr);
}

TEST(ItemElements, ReadersKeepWhatTheElementLeavesOut) {
  ItemParams params;
  readText(R"(<r><propage vol="80"/></r>)", propageElement(), params);
  // Only the pair that received 80 differs from the defaults; its first number stays 64, and the
  // other own values stay -1.
  EXPECT_EQ(params, (ItemParams{{0, -1}, {64, 80}, {0, -1}, {0, -1}, {0, -1}}));

  ChordRecord chord;
  readText(R"(<r><chord><name>c</name></chord></r>)", chordElement(), chord);
  EXPECT_EQ(chord.actionselecteur, 3);
  EXPECT_EQ(chord.modeselecteur, 0);

  SequenceRecord sequence;
  sequence.cursor = 4;
  // The unreadable number in global ends as -1. The cursor has no attribute here, so the 4 set
  // beforehand must survive.
  readText(R"(<r><sequence raz="0" global="abc"/></r>)", sequenceElement(), sequence);
  EXPECT_EQ(sequence.raz, 0);
  EXPECT_EQ(sequence.global, -1);
  EXPECT_EQ(sequence.cursor, 4);
}

// The velocitycurve of 7 set before reading tells the cases apart. Without a note element it stays
// 7; with one, even an empty one, it becomes -1, because the note starts again from its defaults.
// The heldChannel is the exception and stays 3 in all three cases.
TEST(ItemElements, SelecteurNoteIsReadIntoADefaultNoteFirst) {
  const struct {
    const char* text;
    int pitch;
    int velocitycurve;
  } cases[] = {
      {"<r><selecteur/></r>", -1, 7},                     // no note: kept
      {"<r><selecteur><note/></selecteur></r>", 48, -1},  // a note's own defaults
      {R"(<r><selecteur><note pitch="61"/></selecteur></r>)", 61, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Selecteur selecteur;
    selecteur.note.velocitycurve = 7;
    selecteur.note.heldChannel = 3;
    readText(c.text, selecteurElement(), selecteur);
    EXPECT_EQ(selecteur.note.pitch, c.pitch);
    EXPECT_EQ(selecteur.note.velocitycurve, c.velocitycurve);
    EXPECT_EQ(selecteur.note.heldChannel, 3);  // a sounding trigger can still be released
  }
}

TEST(ItemElements, ListsKeepUpToTheirCapacityAfterWhatTheyHold) {
  const struct {
    int inFile;
    int kept;
    int overflowMessages;
  } cases[] = {{3, 5, 0}, {126, 128, 0}, {127, 128, 1}, {200, 128, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.inFile) + " chords in the file");
    std::string text = "<r><selecteur><listechord>";
    for (int i = 0; i < c.inFile; ++i) text += "<chord><name>f" + std::to_string(i) + "</name></chord>";
    text += "</listechord></selecteur></r>";
    Selecteur selecteur;
    // Inserting with a null source gives back the new entry, which is then named in place; -1 puts
    // it at the end, so a and b take positions 0 and 1.
    for (const char* name : {"a", "b"}) selecteur.listechord.insert(nullptr, -1)->name = name;
    LogCapture log;
    readText(text, selecteurElement(), selecteur);
    // Ends the test on a wrong count, since the lookups below rely on that many entries.
    ASSERT_EQ(selecteur.listechord.count(), c.kept);
    EXPECT_EQ(selecteur.listechord.at(0)->name, "a");
    EXPECT_EQ(selecteur.listechord.at(1)->name, "b");
    EXPECT_EQ(selecteur.listechord.at(2)->name, "f0");
    // File chords start at position 2, so position p holds chord p - 2. In a full list the last
    // position, 127, holds f125.
    EXPECT_EQ(selecteur.listechord.at(c.kept - 1)->name, "f" + std::to_string(c.kept - 3));
    EXPECT_EQ(log.count(wxLOG_Message, "XML : chord overflow"), c.overflowMessages);
  }
}

/*
 * Checks transposition by scale degrees and by half-tones, from a single pitch up through chords,
 * sequences, mappings, cells and styles to score systems. Each transpose function takes a pointer,
 * a number of degrees and a number of half-tones, changes the item in place and returns how many
 * notes it covered. The tests therefore compare both the count and the resulting pitches. Degrees
 * follow the scale in the loaded translator, so the tests that use the fixture depend on that
 * shared document, while the unloaded suite runs without one. Trigger notes in selecteurs must
 * neither move nor be counted.
 */
#include "engine/records/item_transposition.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/solution_fixture.h"

namespace {
using Scale = std::array<std::uint8_t, 12>;
// Indexed by half-tones above C; a 1 marks a note of the scale.
constexpr Scale kMajor{1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
constexpr Scale kFifths{1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};  // C and G only
// With no note marked there is no next degree to find, so a walk that simply searched for one
// would never end.
constexpr Scale kNoScale{};
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// The notes are appended in the order given, which lets pitchesOf return a list that compares
// directly with the expected one.
ChordRecord chordOf(std::vector<PitchCode> pitches) {
  ChordRecord chord;
  for (PitchCode pitch : pitches) chord.listenote.insert(nullptr, -1)->pitch = pitch;
  return chord;
}

std::vector<PitchCode> pitchesOf(const ChordRecord& chord) {
  std::vector<PitchCode> pitches;
  for (const NoteRecord* note : chord.listenote) pitches.push_back(note->pitch);
  return pitches;
}

// A selecteur with a trigger note and a trigger chord, which no
// transposition may move.
void arm(Selecteur& selecteur) {
  // Two different pitches, so a check can tell whether the note or the chord's note was moved.
  selecteur.note.pitch = 40;
  ChordRecord trigger = chordOf({41});
  // The list keeps its own copy, so the local chord may go out of scope.
  selecteur.listechord.insert(&trigger, -1);
}

std::vector<PitchCode> triggerPitches(const Selecteur& selecteur) {
  return {selecteur.note.pitch, selecteur.listechord.at(0)->listenote.at(0)->pitch};
}

// Flattens the pitches of several items into the single list that a Result can hold.
std::vector<PitchCode> joined(std::vector<std::vector<PitchCode>> parts) {
  std::vector<PitchCode> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Styles of 18 sounding notes each: a sequence of two three-note chords, a
// mapping of one two-note chord and a cell (its chord of four notes, a
// sequence of one note, a mapping of five), every selecteur armed. Keeps
// every note with its pitch before the walk.
struct Styles {
  explicit Styles(int count) {
    for (int i = 0; i < count; ++i) addStyle();
  }

  // The branches hold 6, 2, 4, 1 and 5 notes. As these sizes all differ, a total that falls short
  // of 18 shows which single branch a walk has missed.
  void addStyle() {
    StyleRecord* style = list.insert(nullptr, -1);
    arm(style->selecteur);
    SequenceRecord* sequence = style->listesequence.insert(nullptr, -1);
    addChord(sequence->listechord, 3);
    addChord(sequence->listechord, 3);
    arm(sequence->selecteur);
    MappingRecord* mapping = style->listemapping.insert(nullptr, -1);
    addChord(mapping->listechord, 2);
    arm(mapping->selecteur);
    CellRecord* cell = style->listecellule.insert(nullptr, -1);
    addNotes(cell->chord, 4);
    arm(cell->selecteur);
    SequenceRecord* cellSequence = cell->listesequence.insert(nullptr, -1);
    addChord(cellSequence->listechord, 1);
    arm(cellSequence->selecteur);
    MappingRecord* cellMapping = cell->listemapping.insert(nullptr, -1);
    addChord(cellMapping->listechord, 5);
    arm(cellMapping->selecteur);
    // Runs once every selecteur is armed, and records two triggers for each of the six. The
    // pointers refer to records owned by the list, so they are valid only as long as this object
    // and its records live.
    for (Selecteur* selecteur : {&style->selecteur, &sequence->selecteur, &mapping->selecteur, &cell->selecteur,
                                 &cellSequence->selecteur, &cellMapping->selecteur}) {
      triggers.emplace_back(&selecteur->note, selecteur->note.pitch);
      NoteRecord* note = selecteur->listechord.at(0)->listenote.at(0);
      triggers.emplace_back(note, note->pitch);
    }
  }

  void addChord(ChordList& chords, int notes) { addNotes(*chords.insert(nullptr, -1), notes); }
  void addNotes(ChordRecord& chord, int notes) {
    for (int i = 0; i < notes; ++i) {
      NoteRecord* note = chord.listenote.insert(nullptr, -1);
      // Pitches cycle through the twelve half-tones from 60 to 71 and carry on from one style to
      // the next: the second style starts at 60 + 18 % 12 = 66.
      note->pitch = 60 + static_cast<int>(sounding.size()) % 12;
      sounding.emplace_back(note, note->pitch);
    }
  }

  // Needs at least one style, so build with a count of 1 or more before using this or cell().
  StyleRecord& style() { return *list.at(0); }
  CellRecord& cell() { return *style().listecellule.at(0); }

  StyleList list;
  std::vector<std::pair<NoteRecord*, PitchCode>> sounding;
  std::vector<std::pair<NoteRecord*, PitchCode>> triggers;
};

class ItemTransposition : public SolutionTest {};
}  // namespace

TEST_F(ItemTransposition, EdgeCasesOfTheCommands) {
  struct Result {
    int count;
    std::vector<PitchCode> pitches;
  };
  struct Case {
    std::string name;
    // Stored as a function so that each case builds and transposes its item inside the loop, under
    // its own trace.
    std::function<Result()> run;
    Result expected;
  };
  const Case cases[] = {
      {"C E G up a degree",
       [] {
         ChordRecord chord = chordOf({60, 64, 67});
         // The braces matter: C++ evaluates a braced list from left to right, so the chord is
         // transposed before its pitches are read. The major scale has no half-tone between E and
         // F, so E rises by one while C and G rise by two.
         return Result{transposeChord(&chord, 1, 0), pitchesOf(chord)};
       },
       {3, {62, 65, 69}}},
      {"C E G down a degree",
       [] {
         ChordRecord chord = chordOf({60, 64, 67});
         return Result{transposeChord(&chord, -1, 0), pitchesOf(chord)};
       },
       {3, {59, 62, 65}}},
      {"a style of two four-note cells up a half-tone, its selecteurs kept",
       [] {
         StyleRecord style;
         arm(style.selecteur);
         for (int i = 0; i < 2; ++i) {
           CellRecord* cell = style.listecellule.insert(nullptr, -1);
           cell->chord = chordOf({60, 62, 64, 65});
           arm(cell->selecteur);
         }
         // Counts the four notes of each cell, 8 in all; the three armed selecteurs add nothing.
         int count = transposeStyle(&style, 0, 1);
         const CellRecord& first = *style.listecellule.at(0);
         const CellRecord& second = *style.listecellule.at(1);
         return Result{count, joined({pitchesOf(first.chord), pitchesOf(second.chord), triggerPitches(style.selecteur),
                                      triggerPitches(first.selecteur), triggerPitches(second.selecteur)})};
       },
       {8, {61, 63, 65, 66, 61, 63, 65, 66, 40, 41, 40, 41, 40, 41}}},
      {"a selecteur",
       [] {
         Selecteur selecteur;
         arm(selecteur);
         return Result{transposeSelecteur(&selecteur, 1, 1), triggerPitches(selecteur)};
       },
       {0, {40, 41}}},
      {"a system up a half-tone, its key moved but not counted",
       [] {
         SystemRecord system;
         // The key moves with the notes, from 2 to 3, but the count stays at 3 because only notes
         // are counted.
         system.ton = 2;
         insertScoreEvent(system.events, nullptr, -1, 0, 960)->chord = chordOf({60, 64});
         insertScoreEvent(system.events, nullptr, -1, 960, 960)->chord = chordOf({67});
         int count = transposeScoreSystem(&system, 0, 1);
         return Result{
             count,
             joined({pitchesOf(system.events.at(0)->chord), pitchesOf(system.events.at(1)->chord), {system.ton}})};
       },
       {3, {61, 65, 68, 3}}},
      {"0 down a half-tone",
       [] {
         PitchCode pitch = 0;
         // Pitches may go below 0; there is no clamp to the MIDI range here.
         return Result{transposePitch(&pitch, 0, -1), {pitch}};
       },
       {1, {-1}}},
      {"0 down a half-tone then a degree, from B",
       [] {
         PitchCode pitch = 0;
         // Half-tones are applied first: 0 becomes -1, a B, and a degree down from B is A, at -3.
         return Result{transposePitch(&pitch, -1, -1), {pitch}};
       },
       {1, {-3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result result = c.run();
    EXPECT_EQ(result.count, c.expected.count);
    EXPECT_EQ(result.pitches, c.expected.pitches);
  }
}

TEST_F(ItemTransposition, PitchesWalkTheLoadedScale) {
  struct Case {
    const char* name;
    // A reference is enough because the scales are constants that outlive the table.
    const Scale& scale;
    PitchCode pitch;
    int degrees;
    int halfTones;
    PitchCode expected;
  };
  // A note outside the scale keeps its distance from a neighbour in the scale: the one below when
  // going up, the one above when going down. C sharp, 61, is one above C and so rises to one above
  // D, 63; going down it is one below D and so falls to one below C, 59. In the scale of two, D at
  // 62 is five below G and falls to five below C, 55.
  const Case cases[] = {
      {"E up to F", kMajor, 64, 1, 0, 65},
      {"B up to the C above", kMajor, 71, 1, 0, 72},
      {"F down to E", kMajor, 65, -1, 0, 64},
      {"C down to the B below", kMajor, 60, -1, 0, 59},
      {"C sharp up to D sharp", kMajor, 61, 1, 0, 63},
      {"C sharp down to B", kMajor, 61, -1, 0, 59},
      {"B flat down to A flat", kMajor, 70, -1, 0, 68},
      {"two degrees", kMajor, 60, 2, 0, 64},
      {"an octave of degrees down", kMajor, 60, -7, 0, 48},
      {"half-tones before degrees", kMajor, 64, 1, 1, 67},
      {"half-tones alone", kMajor, 60, 0, -13, 47},
      {"a negative B up to C", kMajor, -1, 1, 0, 0},
      {"a negative C sharp up", kMajor, -11, 1, 0, -9},
      {"a pedal code alike", kMajor, 129, 1, 0, 131},
      {"a programme code alike", kMajor, 135 + 71, -1, 0, 135 + 69},
      {"C to G in a scale of two", kFifths, 60, 1, 0, 67},
      {"D keeps its distance above C", kFifths, 62, 1, 0, 69},
      {"D keeps its distance below G", kFifths, 62, -1, 0, 55},
      {"no scale: degrees stay, half-tones move", kNoScale, 60, 1, 1, 61},
      {"the highest pitch stays at its bound", kMajor, kMax, 1, 1, kMax},
      {"the lowest pitch stays at its bound", kMajor, kMin, -1, -1, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must be set before the call, since transposePitch reads the scale from the loaded translator
    // and takes none as an argument.
    translator().forte = c.scale;
    PitchCode pitch = c.pitch;
    // The count is 1 even for the two extreme pitches, which stay where they are: it tells how
    // many notes were handled, not how many changed.
    EXPECT_EQ(transposePitch(&pitch, c.degrees, c.halfTones), 1);
    EXPECT_EQ(pitch, c.expected);
  }
}

TEST(ItemTranspositionUnloaded, WithoutATranslatorDegreesWalkTheMajorScale) {
  // The fallback applies only with no solution loaded, so a root left behind by another test would
  // make this check meaningless.
  ASSERT_EQ(currentSolution, nullptr);
  PitchCode pitch = 64;
  // E to F is a telling step: it gives 65 with the major scale, whereas an empty scale would leave
  // 64.
  transposePitch(&pitch, 1, 0);
  EXPECT_EQ(pitch, 65);
}

TEST_F(ItemTransposition, EachItemCountsTheNotesBeneathIt) {
  struct Case {
    const char* name;
    // A plain function pointer suffices because the lambdas capture nothing and receive the styles
    // as an argument.
    int (*run)(Styles&);
    int expected;
  };
  // Expected counts add up from the parts: a cell has 4 + 1 + 5 = 10 notes, a style 6 + 2 + 10 =
  // 18 and the list of two styles 36.
  const Case cases[] = {
      {"a note list", [](Styles& s) { return transposeNoteList(&s.cell().chord.listenote, 0, 1); }, 4},
      {"a chord", [](Styles& s) { return transposeChord(s.style().listesequence.at(0)->listechord.at(0), 0, 1); }, 3},
      {"a chord list", [](Styles& s) { return transposeChordList(&s.style().listesequence.at(0)->listechord, 0, 1); },
       6},
      {"a sequence", [](Styles& s) { return transposeSequence(s.style().listesequence.at(0), 0, 1); }, 6},
      {"a sequence list", [](Styles& s) { return transposeSequenceList(&s.style().listesequence, 0, 1); }, 6},
      {"a mapping", [](Styles& s) { return transposeMapping(s.style().listemapping.at(0), 0, 1); }, 2},
      {"a mapping list", [](Styles& s) { return transposeMappingList(&s.style().listemapping, 0, 1); }, 2},
      {"a cell", [](Styles& s) { return transposeCell(&s.cell(), 0, 1); }, 10},
      {"a cell list", [](Styles& s) { return transposeCellList(&s.style().listecellule, 0, 1); }, 10},
      {"a style", [](Styles& s) { return transposeStyle(&s.style(), 0, 1); }, 18},
      {"a style list", [](Styles& s) { return transposeStyleList(&s.list, 0, 1); }, 36},
      {"a style's selecteur", [](Styles& s) { return transposeSelecteur(&s.style().selecteur, 0, 1); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case so that no case starts from pitches moved by an earlier one. Having
    // two styles also shows that a walk over one style stops at its end.
    Styles styles(2);
    EXPECT_EQ(c.run(styles), c.expected);
  }
}

TEST_F(ItemTransposition, EverySoundingNoteMovesAndNoTrigger) {
  Styles styles(2);
  EXPECT_EQ(transposeStyleList(&styles.list, 0, 1), 36);
  // Exactly one half-tone, so a note visited twice would fail here.
  for (auto [note, before] : styles.sounding) EXPECT_EQ(note->pitch, before + 1);
  for (auto [note, before] : styles.triggers) EXPECT_EQ(note->pitch, before);
}

TEST_F(ItemTransposition, ScoreItemsCountTheirEventsNotes) {
  // Goes into the fixture's score, whose system list is walked as a whole further down.
  SystemRecord* system = insertSystemRecord(score().systems, score().order, nullptr, -1);
  insertScoreEvent(system->events, nullptr, -1, 0, 960)->chord = chordOf({60, 64, 67});
  insertScoreEvent(system->events, nullptr, -1, 960, 960)->chord = chordOf({62, 65});
  // The three calls add up, each moving the notes by one degree: the first event is moved three
  // times (60, 62, 64, 65) and the second only twice (62, 64, 65). The pitches at the end thus
  // show that the single-event call left the second event alone.
  EXPECT_EQ(transposeScoreEvent(system->events.at(0), 1, 0), 3);
  EXPECT_EQ(transposeScoreEventList(&system->events, 1, 0), 5);
  // The end marker's event has no notes.
  EXPECT_EQ(transposeScoreSystemList(&score().systems, 1, 0), 5);
  EXPECT_EQ(pitchesOf(system->events.at(0)->chord), (std::vector<PitchCode>{65, 69, 72}));
  EXPECT_EQ(pitchesOf(system->events.at(1)->chord), (std::vector<PitchCode>{65, 69}));
}

TEST(ItemTranspositionUnloaded, NullItemsMoveNothing) {
  const std::function<int()> calls[] = {
      [] { return transposePitch(nullptr, 1, 1); },           [] { return transposeNoteList(nullptr, 1, 1); },
      [] { return transposeChord(nullptr, 1, 1); },           [] { return transposeChordList(nullptr, 1, 1); },
      [] { return transposeSelecteur(nullptr, 1, 1); },       [] { return transposeSequence(nullptr, 1, 1); },
      [] { return transposeSequenceList(nullptr, 1, 1); },    [] { return transposeMapping(nullptr, 1, 1); },
      [] { return transposeMappingList(nullptr, 1, 1); },     [] { return transposeCell(nullptr, 1, 1); },
      [] { return transposeCellList(nullptr, 1, 1); },        [] { return transposeStyle(nullptr, 1, 1); },
      [] { return transposeStyleList(nullptr, 1, 1); },       [] { return transposeScoreEvent(nullptr, 1, 1); },
      [] { return transposeScoreEventList(nullptr, 1, 1); },  [] { return transposeScoreSystem(nullptr, 1, 1); },
      [] { return transposeScoreSystemList(nullptr, 1, 1); },
  };
  // The amounts are not zero, so a result of 0 comes from the null item and not from having
  // nothing to move.
  for (const auto& call : calls) EXPECT_EQ(call(), 0);
}

// The inheritance pass over the user document and the translator.

#include "engine/score/item_inheritance.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>

#include "engine/solution.h"
#include "tests/support/solution_fixture.h"

namespace {

using ChannelTrackTable = std::array<std::array<std::uint8_t, 16>, 16>;

// Default documents with one note at the bottom of every chain: translator >
// style > cell > sequence > chord > note, and user > sequence > chord > note.
class ItemInheritance : public SolutionTest {
 protected:
  // Output channel 7 and input channel 11 differ, so an effective channel tells which of the two a
  // note took. The records live in the lists of the documents, and the pointers kept here are
  // valid only as long as those are.
  ItemInheritance() {
    hardware().defaultout = 7;
    hardware().defaultin = 11;
    style = translator().listestyle.insert(nullptr, -1);
    cell = style->listecellule.insert(nullptr, -1);
    sequence = cell->listesequence.insert(nullptr, -1);
    chord = sequence->listechord.insert(nullptr, -1);
    note = chord->listenote.insert(nullptr, -1);
    userSequence = user().listesequence.insert(nullptr, -1);
    userNote = userSequence->listechord.insert(nullptr, -1)->listenote.insert(nullptr, -1);
  }
  ChannelTrackTable& channelTrackUsed() { return currentSolution->channelTrackUsed; }

  // Both passes mark channels in the same table, so after a run it covers the notes of both
  // documents. Tests that run this repeatedly and compare the tables clear them before each run.
  void runPass() {
    inheritUserParams(used);
    inheritTranslatorParams(used);
  }

  StyleRecord* style;
  CellRecord* cell;
  SequenceRecord* sequence;
  ChordRecord* chord;
  NoteRecord* note;
  SequenceRecord* userSequence;
  NoteRecord* userNote;
  UsedChannels used{};
};

// A selecteur with a trigger chord of one note.
NoteRecord* addTriggerChordNote(Selecteur& selecteur) {
  return selecteur.listechord.insert(nullptr, -1)->listenote.insert(nullptr, -1);
}

}  // namespace

// Each row plants own values along one note's chain and names the value that must reach the note.
// With 3 on the sequence and 4 on the cell the note gets 3, since the sequence is nearer.
TEST_F(ItemInheritance, EachValueComesFromTheNearestItemThatSetsIt) {
  // Ordered from the note outwards. The own values and the blocks are indexed by these levels, so
  // all three must keep the same order.
  enum Level { noteLevel, chordLevel, sequenceLevel, cellLevel, styleLevel, translatorLevel, userLevel };
  struct Case {
    ParamPair ItemParams::*pair;
    std::array<int, 7> own;  // by Level, -1 inherits
    // Planted as the user block's effective value, which is the root of the chain except for the
    // channel. With own 30 and effective 90, the note gets 90.
    int userEffective;
    int expected;
  };
  const Case cases[] = {
      // The channel's root is the hardware's output channel, whatever the
      // user block held or sets.
      {&ItemParams::chan, {-1, -1, -1, -1, -1, -1, -1}, 9, 7},
      {&ItemParams::chan, {-1, -1, -1, -1, -1, -1, 9}, 9, 7},
      {&ItemParams::chan, {-1, -1, -1, -1, -1, 6, -1}, 9, 6},
      {&ItemParams::chan, {-1, -1, -1, -1, 5, 6, -1}, 9, 5},
      {&ItemParams::chan, {-1, -1, -1, 4, 5, -1, -1}, 9, 4},
      {&ItemParams::chan, {-1, -1, 3, 4, -1, -1, -1}, 9, 3},
      {&ItemParams::chan, {-1, 2, 3, -1, -1, -1, -1}, 9, 2},
      {&ItemParams::chan, {1, 2, -1, -1, -1, -1, -1}, 9, 1},
      // The user's other values stand as they are.
      {&ItemParams::vol, {-1, -1, -1, -1, -1, -1, 30}, 90, 90},
      {&ItemParams::vol, {-1, -1, -1, 100, -1, -1, -1}, 90, 100},
      {&ItemParams::randomdelay, {-1, -1, -1, -1, -1, -1, -1}, 15, 15},
      {&ItemParams::randomdelay, {-1, -1, 20, -1, -1, -1, -1}, 15, 20},
      {&ItemParams::randomvol, {-1, -1, -1, -1, -1, 12, -1}, 0, 12},
      {&ItemParams::randomvol, {-1, 10, -1, -1, 30, -1, -1}, 0, 10},
  };
  const std::array<ItemParams*, 7> blocks{&note->params,  &chord->params,       &sequence->params, &cell->params,
                                          &style->params, &translator().params, &user().params};
  for (const Case& c : cases) {
    for (int level = noteLevel; level <= userLevel; ++level) (blocks[level]->*c.pair).own = c.own[level];
    (user().params.*c.pair).effective = c.userEffective;
    runPass();
    EXPECT_EQ((note->params.*c.pair).effective, c.expected) << testing::PrintToString(c.own);
    for (int level = noteLevel; level <= userLevel; ++level)
      EXPECT_EQ((blocks[level]->*c.pair).own, c.own[level]) << "own values stay";
    // ParamPair lists the effective value first, so this clears the result of the last case, which
    // could otherwise satisfy the next one.
    for (ItemParams* block : blocks) block->*c.pair = ParamPair{-1};
  }
}

// The note ends with the chord's track pair, own value included; the 5 planted as its own track
// has no say.
TEST_F(ItemInheritance, ANotePlaysOnTheTrackOfItsChord) {
  struct Case {
    int sequenceOwn;
    int chordOwn;
    ParamPair expected;
  };
  // Pairs read effective, then own. Chord 2 gives {2, 2}; sequence 7 passes through a chord
  // without a track as {7, -1}; with neither set, the 0 comes from further up the chain.
  const Case cases[] = {
      {-1, 2, {2, 2}},
      {7, -1, {7, -1}},
      {-1, -1, {0, -1}},
  };
  for (const Case& c : cases) {
    sequence->params.track.own = c.sequenceOwn;
    chord->params.track.own = c.chordOwn;
    note->params.track.own = 5;
    runPass();
    EXPECT_EQ(note->params.track, c.expected) << c.sequenceOwn << " " << c.chordOwn;
  }
}

TEST_F(ItemInheritance, UsedChannelsAndTracksAreExactlyThoseOfTheNotesReached) {
  hardware().defaultin = 12;
  // Inherited by the note at the bottom of the chain, which gives the pair {1, 2}. The cell's
  // chord overrides both with {4, 5}, and the user mapping supplies {6, 8}.
  style->params.chan.own = 1;
  style->params.track.own = 2;
  cell->chord.listenote.insert(nullptr, -1);
  cell->chord.params.chan.own = 4;
  cell->chord.params.track.own = 5;
  MappingRecord* mapping = user().listemapping.insert(nullptr, -1);
  mapping->params.chan.own = 6;
  mapping->params.track.own = 8;
  mapping->listechord.insert(nullptr, -1)->listenote.insert(nullptr, -1);
  runPass();

  // The user sequence's note plays on the output channel; every selecteur's
  // trigger note (none played, but reached) on the input channel.
  const std::set<std::pair<int, int>> expected{{7, 0}, {1, 2}, {4, 5}, {6, 8}, {12, 0}};
  ChannelTrackTable expectedPairs{};
  UsedChannels expectedChannels{};
  for (auto [channel, track] : expected) {
    expectedPairs[channel][track] = 1;
    expectedChannels[channel] = 1;
  }
  EXPECT_EQ(channelTrackUsed(), expectedPairs);
  EXPECT_EQ(used, expectedChannels);
}

// Marking comes before the fallback: at that moment the track is -1 and no table entry is set,
// then the note's track becomes 3, its channel. Swapping the two steps would mark [3][3].
TEST_F(ItemInheritance, TracksAreMarkedBeforeATrackLeftUnsetFollowsTheChannel) {
  // No user block derived yet: a track of -1 reaches the notes.
  user().params.track.effective = -1;
  chord->params.chan.own = 3;
  runPass();
  EXPECT_EQ(note->params.track.effective, 3);
  EXPECT_EQ(used[3], 1);
  EXPECT_EQ(channelTrackUsed()[3], (std::array<std::uint8_t, 16>{}));
}

// An effective channel of -1 means that none is set. The three notes stand for a translator chain,
// a user chain and a selecteur; their track 0 goes unmarked because there is no channel row for
// it.
TEST_F(ItemInheritance, ANoteWithoutAnyChannelMarksNothing) {
  hardware().defaultout = -1;
  hardware().defaultin = -1;
  runPass();
  for (NoteRecord* unset : {note, userNote, &user().voice[0].note}) {
    EXPECT_EQ(unset->params.chan.effective, -1);
    EXPECT_EQ(unset->params.track.effective, 0);
  }
  EXPECT_EQ(used, UsedChannels{});
  EXPECT_EQ(channelTrackUsed(), ChannelTrackTable{});
}

// A track outside 0-15 still reaches the note unchanged and its channel is still marked; just the
// table entry is left out. The value -2 is tried besides -1, which stands for unset.
TEST_F(ItemInheritance, TracksOutsideTheTableAreNotMarked) {
  // Besides the note under test: the user sequence's note and the triggers.
  ChannelTrackTable others{};
  others[7][0] = 1;
  others[11][0] = 1;
  const int tracks[] = {16, -2, 1000};
  for (int track : tracks) {
    used = {};
    channelTrackUsed() = {};
    chord->params.chan.own = 2;
    chord->params.track.own = track;
    runPass();
    EXPECT_EQ(note->params.track.effective, track);
    EXPECT_EQ(used[2], 1);
    EXPECT_EQ(channelTrackUsed(), others) << track;
  }
}

// Input and output channel both get the outside value, so no note reached has a channel the tables
// could hold, and both must stay empty. The note still carries the value as given.
TEST_F(ItemInheritance, ChannelsOutsideTheTableAreNotMarked) {
  const int channels[] = {16, -2, 1000};
  for (int channel : channels) {
    used = {};
    channelTrackUsed() = {};
    hardware().defaultout = channel;
    hardware().defaultin = channel;
    runPass();
    EXPECT_EQ(note->params.chan.effective, channel);
    EXPECT_EQ(used, UsedChannels{}) << channel;
    EXPECT_EQ(channelTrackUsed(), ChannelTrackTable{}) << channel;
  }
}

// Triggers do not inherit from the item that holds their selecteur. The holders get values that
// would show if they leaked, such as channel 5 instead of 11.
TEST_F(ItemInheritance, SelecteursListenOnTheInputChannelWhateverHoldsThem) {
  MappingRecord* mapping = cell->listemapping.insert(nullptr, -1);
  for (ItemParams* holder : {&translator().params, &style->params, &cell->params, &sequence->params, &mapping->params,
                             &userSequence->params}) {
    *holder = ItemParams{{5, 5}, {100, 100}, {20, 20}, {10, 10}, {3, 3}};
  }
  struct Case {
    const char* name;
    Selecteur* selecteur;
    int holder;
  };
  const Case cases[] = {
      {"mapping", &mapping->selecteur, selecteurHolderMapping},
      {"sequence", &sequence->selecteur, selecteurHolderSequence},
      {"cell", &cell->selecteur, selecteurHolderCell},
      {"style", &style->selecteur, selecteurHolderStyle},
      {"user sequence", &userSequence->selecteur, selecteurHolderSequence},
      {"transpose up", &user().transposeup, selecteurHolderUser},
      {"tap tempo", &user().taptempo, selecteurHolderUser},
      {"voice 3", &user().voice[3], selecteurHolderUser},
  };
  for (const Case& c : cases) {
    // A selecteur has a note of its own besides those in its chords, and both must come out alike.
    // The curve source starts at another document, so noDocument has to be written by the pass.
    NoteRecord* chordNote = addTriggerChordNote(*c.selecteur);
    c.selecteur->note.curveSource = translatorDocument;
    chordNote->curveSource = translatorDocument;
  }
  runPass();

  const ItemParams input{{11, -1}, {64, -1}, {0, -1}, {0, -1}, {0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChordRecord& triggerChord = *c.selecteur->listechord.at(0);
    const NoteRecord& chordNote = *triggerChord.listenote.at(0);
    EXPECT_EQ(c.selecteur->note.params, input);
    EXPECT_EQ(chordNote.params, input);
    EXPECT_EQ(triggerChord.ownerCode, c.holder);
    EXPECT_EQ(c.selecteur->note.inSelecteur, 1);
    EXPECT_EQ(chordNote.inSelecteur, 1);
    EXPECT_EQ(c.selecteur->note.curveSource, noDocument);
    EXPECT_EQ(chordNote.curveSource, noDocument);
  }
}

// The holder's values are passed over but the selecteur's own block is not: its channel 4 replaces
// the input channel for its own note and for the chord note alike.
TEST_F(ItemInheritance, ASelecteurPassesItsOwnValuesToItsTriggers) {
  Selecteur& selecteur = style->selecteur;
  selecteur.params.chan.own = 4;
  selecteur.params.track.own = 9;
  NoteRecord* chordNote = addTriggerChordNote(selecteur);
  runPass();
  EXPECT_EQ(selecteur.note.params.chan.effective, 4);
  EXPECT_EQ(chordNote->params.chan.effective, 4);
  EXPECT_EQ(chordNote->params.track.effective, 9);
  EXPECT_EQ(channelTrackUsed()[4][9], 1);
}

// Unlike transposeup, taptempo and the voices, the selecteurs in move are left alone, both the
// note of one and the block of another. Treated like the rest, the note would get input channel 11
// in place of 42.
TEST_F(ItemInheritance, ScoreMoveTriggersKeepTheirValues) {
  const ItemParams held{{42, -1}, {1, -1}, {2, -1}, {3, -1}, {44, -1}};
  user().move[0].note.params = held;
  user().move[8].params = held;
  runPass();
  EXPECT_EQ(user().move[0].note.params, held);
  EXPECT_EQ(user().move[8].params, held);
}

TEST_F(ItemInheritance, NotesNameTheDocumentOfTheirCurvesAndChordsTheirHolder) {
  MappingRecord* userMapping = user().listemapping.insert(nullptr, -1);
  NoteRecord* userMappingNote = userMapping->listechord.insert(nullptr, -1)->listenote.insert(nullptr, -1);
  NoteRecord* cellNote = cell->chord.listenote.insert(nullptr, -1);
  struct Case {
    const char* name;
    NoteRecord* note;
    ChordRecord* chord;
    int curveSource;
  };
  const Case cases[] = {
      {"translator sequence", note, chord, translatorDocument},
      {"cell chord", cellNote, &cell->chord, translatorDocument},
      {"user sequence", userNote, userSequence->listechord.at(0), userDocument},
      {"user mapping", userMappingNote, userMapping->listechord.at(0), userDocument},
  };
  // The fields start at values none of the cases expects, so the pass must write all three and
  // cannot succeed by leaving them alone.
  for (const Case& c : cases) {
    c.note->curveSource = hardwareDocument;
    c.note->inSelecteur = 1;
    c.chord->ownerCode = selecteurHolderStyle;
  }
  runPass();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.note->curveSource, c.curveSource);
    EXPECT_EQ(c.note->inSelecteur, 0);
    EXPECT_EQ(c.chord->ownerCode, selecteurHolderNone);
  }
}

TEST_F(ItemInheritance, PresetListsAreMarkedAndItemTuningsUnmarked) {
  MappingRecord* mapping = style->listemapping.insert(nullptr, -1);
  ChordRecord* triggerChord = cell->selecteur.listechord.insert(nullptr, -1);
  struct Case {
    const char* name;
    ProgrammeSet* set;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {"user presets", user().progs.insert(nullptr, -1), 1},
      {"first port presets", hardware().portPresets[0].insert(nullptr, -1), 1},
      {"last port presets", hardware().portPresets[kOutputPorts - 1].insert(nullptr, -1), 1},
      {"chord", &chord->tuning.listechantuning, 0},
      {"cell chord", &cell->chord.tuning.listechantuning, 0},
      {"trigger chord", &triggerChord->tuning.listechantuning, 0},
      {"sequence", &sequence->tuning.listechantuning, 0},
      {"mapping", &mapping->tuning.listechantuning, 0},
      {"cell", &cell->tuning.listechantuning, 0},
      {"style", &style->tuning.listechantuning, 0},
      {"user sequence", &userSequence->tuning.listechantuning, 0},
  };
  // The set and its records start with the opposite flag, and two records show that the pass goes
  // on past the first.
  for (const Case& c : cases) {
    c.set->isPreset = !c.expected;
    for (int i = 0; i < 2; ++i) insertProgrammeRecord(*c.set, nullptr, -1)->isPreset = !c.expected;
  }
  runPass();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.set->isPreset, c.expected);
    for (const ProgrammeRecord* programme : c.set->programme) EXPECT_EQ(programme->isPreset, c.expected);
  }
}

TEST_F(ItemInheritance, TheBeatOfEveryItemTuningIsDerived) {
  MappingRecord* mapping = user().listemapping.insert(nullptr, -1);
  struct Case {
    const char* name;
    TempoRecord* tempo;
  };
  const Case cases[] = {
      {"user", &user().tuning.tempo},
      {"user sequence", &userSequence->tuning.tempo},
      {"user mapping", &mapping->tuning.tempo},
      {"sequence", &sequence->tuning.tempo},
      {"cell", &cell->tuning.tempo},
      {"style", &style->tuning.tempo},
  };
  for (const Case& c : cases) {
    c.tempo->actif = 1;
    c.tempo->denominateur = 8;
    c.tempo->numerateur[0] = 6;
  }
  runPass();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Six eighths group by three: an eighth is 12 where a quarter is 24, so the beat is 3 * 12 =
    // 36 and the measure holds 6 / 3 = 2 beats.
    EXPECT_EQ(c.tempo->beatLength, 36);
    EXPECT_EQ(c.tempo->beatsPerMeasure, 2);
  }
}

// Without the user document neither pass touches these notes, not even the translator's; without
// the translator the user's note is still derived.
TEST_F(ItemInheritance, MissingDocumentsAreSkipped) {
  const ItemParams stale{{99, -1}, {99, -1}, {99, -1}, {99, -1}, {99, -1}};
  note->params = stale;
  userNote->params = stale;

  // Moved out and not destroyed, because the checks still read records through pointers into it.
  // It goes back before the next run.
  auto user = std::move(currentSolution->user);
  runPass();
  EXPECT_EQ(note->params, stale);
  EXPECT_EQ(userNote->params, stale);
  currentSolution->user = std::move(user);

  auto translator = std::move(currentSolution->translator);
  runPass();
  EXPECT_EQ(userNote->params.chan.effective, 7);
  currentSolution->translator = std::move(translator);
  // Holds because the user document was absent in the first run and the translator in the second;
  // a run with both would overwrite the note.
  EXPECT_EQ(note->params, stale);
}

// The translator, the user document and the solution root.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/records/translateur.h"
#include "engine/records/utilisateur.h"
#include "engine/solution.h"

namespace {
// Sets saved content as well as runtime state to values other than the defaults, so that a clone
// which loses, shares or wrongly keeps one of them can be told from a correct one.
TavuTranslateur populatedTranslator() {
  TavuTranslateur translator;
  translator.name = "jazz";
  translator.curves.insert(nullptr, -1)->name = "soft";
  translator.trackNames[3] = "bass";
  for (int s = 0; s < 2; ++s) {
    StyleRecord* style = translator.listestyle.insert(nullptr, -1);
    style->name = "style " + std::to_string(s);
    for (int c = 0; c < 3; ++c) {
      CellRecord* cell = style->listecellule.insert(nullptr, -1);
      // Pitches depend on the cell's position (60 to 62 here, 36 to 38 for the selecteur), so a
      // clone with its cells out of order would show.
      cell->chord.listenote.insert(nullptr, -1)->pitch = 60 + c;
      cell->listesequence.insert(nullptr, -1)->listechord.insert(nullptr, -1);
      cell->listemapping.insert(nullptr, -1)->selecteur.listechord.insert(nullptr, -1);
      cell->selecteur.note.pitch = 36 + c;
    }
    style->listesequence.insert(nullptr, -1)->global = 2;
    // A playing position, set so that the clone test can see it go back to -1.
    style->listemapping.insert(nullptr, -1)->chordIndex = 1;
  }
  translator.listestyle.armedIndex = 1;
  translator.currentStyle = 1;
  translator.sharedCursors[2] = 5;
  translator.undoCounter = 4;
  translator.modified = 1;
  return translator;
}
}  // namespace

TEST(Translateur, Defaults) {
  // A null source yields a document with default contents instead of a null result.
  auto translator = cloneTranslateur(nullptr);
  EXPECT_EQ(translator->listestyle.count(), 0);
  EXPECT_EQ(translator->currentStyle, -1);
  EXPECT_EQ(translator->degreeNames[0], "I");
  EXPECT_EQ(translator->degreeNames[3], "III-");
  EXPECT_EQ(translator->degreeNames[11], "VII");
  // The index counts half-tones from the first degree, so the flags at 0, 2, 4, 5, 7, 9 and 11
  // form the major scale.
  EXPECT_EQ(translator->forte, (std::array<std::uint8_t, 12>{1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1}));
  for (const std::string& name : translator->trackNames) EXPECT_TRUE(name.empty());
  for (int cursor : translator->sharedCursors) EXPECT_EQ(cursor, -1);
  StyleRecord style;
  EXPECT_EQ(style.currentCell, 0);
  EXPECT_EQ(style.raz, 1);
  EXPECT_EQ(style.defaut, 0);
  CellRecord cell;
  EXPECT_EQ(cell.chord.listenote.count(), 0);
  EXPECT_EQ(cell.raz, 1);
}

TEST(Translateur, AClonesIsDeepWithFreshCursorsAndNoArmedStyle) {
  TavuTranslateur source = populatedTranslator();
  auto clone = cloneTranslateur(&source);
  // Playing state is dropped while the document's own state is kept: the armed style and the
  // shared cursors return to -1, but the current style, the undo counter and the modified flag are
  // copied.
  EXPECT_EQ(clone->listestyle.armedIndex, -1);
  EXPECT_EQ(clone->currentStyle, 1);
  EXPECT_EQ(clone->undoCounter, 4);
  EXPECT_EQ(clone->modified, 1);
  EXPECT_EQ(clone->sharedCursors[2], -1);
  // Deep: freeing the source leaves every level of the clone whole.
  source = TavuTranslateur();
  ASSERT_EQ(clone->listestyle.count(), 2);
  const StyleRecord* style = clone->listestyle.at(1);
  EXPECT_EQ(style->name, "style 1");
  ASSERT_EQ(style->listecellule.count(), 3);
  EXPECT_EQ(style->listecellule.at(2)->chord.listenote.at(0)->pitch, 62);
  EXPECT_EQ(style->listecellule.at(2)->selecteur.note.pitch, 38);
  EXPECT_EQ(style->listecellule.at(0)->listemapping.at(0)->selecteur.listechord.count(), 1);
  EXPECT_EQ(style->listemapping.at(0)->chordIndex, -1);
  EXPECT_EQ(clone->curves.at(0)->name, "soft");
  EXPECT_EQ(clone->trackNames[3], "bass");
}

TEST(Translateur, RuntimeIndexesThatNameNothingAreNone) {
  TavuTranslateur translator = populatedTranslator();
  EXPECT_EQ(currentStyleOf(translator), translator.listestyle.at(1));
  // One style remains, so the current index of 1 is now past the end. The lookup must give null
  // for that as it does for -1, and callers have to expect null.
  translator.listestyle.remove(1);
  EXPECT_EQ(currentStyleOf(translator), nullptr);
  translator.currentStyle = -1;
  EXPECT_EQ(currentStyleOf(translator), nullptr);
  // The default index is 0 and not -1, so an empty style depends on the range check in the lookup.
  StyleRecord style;  // currentCell 0 but no cells
  EXPECT_EQ(currentCellOf(style), nullptr);
}

TEST(Utilisateur, DefaultsAndDeepCopies) {
  auto user = cloneUtilisateur(nullptr);
  EXPECT_EQ(user->compressor, -1);
  EXPECT_EQ(user->tuning.tempo.actif, 1);
  EXPECT_EQ(user->maitre, 64);
  EXPECT_EQ(user->trackVolume[15], 64);
  EXPECT_EQ(user->mindelay, 20);
  EXPECT_EQ(user->allnoteoff.note.pitch, -1);
  EXPECT_EQ(user->move[8].actif, 1);
  EXPECT_EQ(colourToString(user->coloursystembar), "rgb(200, 0, 0)");
  EXPECT_EQ(colourToString(user->colourvoice[3]), "rgb(0, 128, 64)");

  user->mindelay = 7;
  // The key offset belongs to the running session: unlike the fields around it, it is expected
  // back at 0 in the copy.
  user->keyOffset = 5;
  user->maitre = 90;
  user->trackVolume[2] = 11;
  user->taptempo.note.pitch = 40;
  user->move[4].listechord.insert(nullptr, -1);
  user->colourbar = colourFromString("rgb(1, 2, 3)");
  user->listesequence.insert(nullptr, -1)->name = "mine";
  auto copy = cloneUtilisateur(user.get());
  // Frees the original before the copy is read, so anything shared between the two would show.
  user.reset();
  EXPECT_EQ(copy->mindelay, 7);
  EXPECT_EQ(copy->keyOffset, 0);
  EXPECT_EQ(copy->maitre, 90);
  EXPECT_EQ(copy->trackVolume[2], 11);
  EXPECT_EQ(copy->taptempo.note.pitch, 40);
  EXPECT_EQ(copy->move[4].listechord.count(), 1);
  EXPECT_EQ(colourToString(copy->colourbar), "rgb(1, 2, 3)");
  EXPECT_EQ(copy->listesequence.at(0)->name, "mine");

  // The copy holds 90 and 11 at this point, so both values of 64 can only come from the reset.
  resetUserVolumes(*copy);
  EXPECT_EQ(copy->maitre, 64);
  EXPECT_EQ(copy->trackVolume[2], 64);
}

TEST(Colour, ParsesTheCssFormHexDigitsAndColourNames) {
  // Components out of range are clamped, even a number too long for an int, whereas a missing
  // component, a missing bracket or trailing text rejects the whole string. The prefix may be all
  // lower or all upper case but not mixed, and the hexadecimal form needs exactly six digits.
  struct Case {
    const char* text;
    bool set;
    int red, green, blue;
  } cases[] = {{"rgb(200, 0, 0)", true, 200, 0, 0},
               {"rgb(1,2,3)", true, 1, 2, 3},
               {"RGB( 4 , 5 , 6 ) ", true, 4, 5, 6},
               {"rgb(300, -5, 10)", true, 255, 0, 10},
               {"rgb(99999999999999999999, +7, 0)", true, 255, 7, 0},
               {"#ff8001", true, 255, 128, 1},
               {"#A0b0C0", true, 160, 176, 192},
               {"red", true, 255, 0, 0},
               {"Light Gray", true, 192, 192, 192},
               {"", false, 0, 0, 0},
               {"Rgb(1, 2, 3)", false, 0, 0, 0},
               {"rgb(1, 2)", false, 0, 0, 0},
               {"rgb(1, 2, 3", false, 0, 0, 0},
               {"rgb(1, 2, 3) x", false, 0, 0, 0},
               {"rgb(1, , 3)", false, 0, 0, 0},
               {"#ff800", false, 0, 0, 0},
               {"#ff80011", false, 0, 0, 0},
               {"#ff800g", false, 0, 0, 0},
               {"rouge", false, 0, 0, 0}};
  for (const Case& c : cases) {
    Colour colour = colourFromString(c.text);
    EXPECT_EQ(colour.set, c.set) << c.text;
    // Components are compared only for a successful parse; a rejected text promises nothing but an
    // unset colour.
    if (c.set) {
      EXPECT_EQ(colour, (Colour{true, std::uint8_t(c.red), std::uint8_t(c.green), std::uint8_t(c.blue)}));
    }
  }
  // An unset colour is written as empty text, which parses back to an unset colour.
  EXPECT_EQ(colourToString(Colour{}), "");
}

TEST(Solution, ANewRootHoldsDefaultDocumentsAndNoPresetsWithoutTheirFiles) {
  auto folder = std::filesystem::temp_directory_path() / "sorvalinte-empty-data";
  std::filesystem::create_directories(folder);
  // The folder has to be chosen before the root is built, because the preset lists are looked for
  // there. With no files in it both lists stay null.
  setUserDataFolder(folder.string());
  // cloneSolution returns nothing and leaves its result in this global, so a root left over from
  // another test would confuse the checks.
  ASSERT_EQ(currentSolution, nullptr);
  cloneSolution();
  TavuSolution* solution = currentSolution;
  ASSERT_NE(solution, nullptr);
  EXPECT_TRUE(solution->built);
  EXPECT_FALSE(solution->engineReady);
  EXPECT_EQ(solution->presetListGeneralMidi, nullptr);
  EXPECT_EQ(solution->presetListSoundfont, nullptr);
  EXPECT_EQ(solution->hardware->fileout, "audio.wav");
  // A new score is not empty: it starts with one system.
  EXPECT_EQ(solution->score->systems.count(), 1);
  EXPECT_EQ(solution->translator->currentStyle, -1);
  EXPECT_EQ(solution->user->maitre, 64);
  EXPECT_EQ(solution->beginnerList.count, 0);
  EXPECT_TRUE(solution->filescore.empty());
  EXPECT_GT(solution->scoreFileTime, 0);
  // Each snapshot is dereferenced, so the undo slots must be filled from the start, with the
  // counter at 0.
  for (const auto& snapshot : solution->scoreUndo.snapshot) EXPECT_EQ(snapshot->undoCounter, 0);
  EXPECT_FALSE(solution->hardwareUndo.canUndo);
  // Cleared before the root is freed so that the global never points at released memory.
  currentSolution = nullptr;
  freeSolution(solution);
  // Freeing null must be harmless.
  freeSolution(nullptr);
}

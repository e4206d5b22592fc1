// The musical parameters page without a display: a tuning's fill and save,
// files that are no longer there, the tempo in beats a minute against its
// bounds in milliseconds, and what the boxes, the playback kind and a
// chosen file switch on the page.

#include "panel/musical_parameters_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/records/tuning.h"
#include "panel/shared_controls.h"
#include "tests/support/temp_folder.h"

namespace {
// Each test opens the page on a Tuning, acts as the user through the helpers of Open, saves, and
// reads the record or opens it again. Edits stay in the page's values until save, so a record
// checked before that still holds its old contents. The tests look at both ends because the page
// may show something other than what is stored, and an untouched field must not write back what it
// merely displayed. Files that the page has to find are created in the fixture's temporary folder.
class MusicalParametersPage : public testing::Test {
 protected:
  MusicalParametersPage() : choices(makePanelChoices()) {}
  // The page opened on `tuning`, as the panel fills it.
  struct Open {
    // The context keeps the addresses of the tuning and of the fixture's choices, so both must
    // outlive the Open. Several Opens may follow one another on one tuning, each filled from the
    // record as it then stands.
    PageContext context;
    PageDescription page = musicalParametersPage();
    PageValues values;
    Open(PanelChoices& choices, Tuning& tuning) : context{&tuning, 0, 2, &choices} {
      values = fillPageValues(page, context);
    }
    // The user sets a box or picks a kind, and the page follows it.
    void tick(const std::string& name, bool ticked) {
      // The value is set and marked before onCheck runs, because the page derives the enabled
      // state of other controls from the values it is handed.
      values[name].number = ticked;
      values.markChanged(name);
      page.onCheck(context, values);
    }
    void choose(const std::string& name, const std::string& text) {
      // A choice is held as the text of its entry, not as its number, which is why callers pass
      // kind(n).
      values[name].text = text;
      values.markChanged(name);
      page.onCheck(context, values);
    }
    void type(const std::string& name, int number) {
      // Typing a number runs no page hook: the new value has no effect on other controls and
      // reaches the record at save.
      values[name].number = number;
      values.markChanged(name);
    }
    void pick(const std::string& name, const std::string& path) {
      values[name].text = path;
      values.markChanged(name);
      // A picked file goes through onPick with the name of its field, so that the page can tell
      // the playback picker from the picture picker.
      page.onPick(context, name, values);
    }
    void save() {
      SaveEffects effects;
      EXPECT_TRUE(page.save(context, values, effects));
    }
    int shown(const std::string& name) const { return values.at(name).number; }
    bool enabled(const std::string& name) const { return values.at(name).enabled; }
  };
  // The position in the list is the stored playback type. A number past the end throws through
  // at() rather than giving some other text.
  std::string kind(int type) const { return choices[ChoiceListId::playbackType].at(type); }
  std::string existing(const std::string& name) {
    const std::string path = folder.file(name);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before its path is returned.
    std::ofstream(path) << "x";
    return path;
  }
  PanelChoices choices;
  TempFolder folder;
};

// Flattens a tuning into one string so that a single comparison shows whether a save changed
// anything. The sum of the numerators and the beats per measure are left out, so a test that cares
// about them must check them itself.
std::string dump(const Tuning& t) {
  const TempoRecord& p = t.tempo;
  std::string out = t.name + "|" + std::to_string(t.resetallcontroller) + "|" + std::to_string(t.volumetrack) + "|" +
                    t.keyboardBitmap + "|" + t.keyboardBitmapUnresolved + "|" + t.keyboardText + "|" +
                    std::to_string(t.keyboardX) + "," + std::to_string(t.keyboardY) + "|" + t.playbackFile + "|" +
                    t.playbackFileUnresolved + "|" + std::to_string(t.playbackType) + "," +
                    std::to_string(t.playbackUseTempo) + "," + std::to_string(t.playbackVolume) + "," +
                    std::to_string(t.playbackForwardMidi) + "|tempo " + std::to_string(p.actif) +
                    std::to_string(p.display) + " " + std::to_string(p.min) + ".." + std::to_string(p.max) + " ";
  for (int n : p.numerateur) out += std::to_string(n) + "+";
  return out + "/" + std::to_string(p.denominateur);
}

TEST_F(MusicalParametersPage, ANewTuningOpensSwitchedOffAndIsConfirmedAsItWas) {
  Tuning tuning;
  const std::string before = dump(tuning);
  Open open(choices, tuning);
  EXPECT_FALSE(open.values.ticked("cxvolMaster"));
  EXPECT_FALSE(open.enabled("cbvolMaster"));
  // The field shows 64 while its box is off. That number must not reach the record, which the
  // comparison after the save confirms.
  EXPECT_EQ(open.shown("cbvolMaster"), 64);
  EXPECT_FALSE(open.values.ticked("cxbmpclavier"));
  EXPECT_FALSE(open.enabled("txtbmpclavier"));
  EXPECT_EQ(open.values.at("cbtypePlayback").text, kind(0));
  for (const char* name : {"txtficPlayback", "cxtempoPlayback", "cxforwardPlayback", "cbvolumePlayback"})
    EXPECT_FALSE(open.enabled(name)) << name;
  EXPECT_FALSE(open.values.ticked("cxtempoactif"));
  for (const char* name : {"cbtempomin", "cbtempomax", "cbtempodenominateur", "cbtemponumerateur0",
                           "cbtemponumerateur1", "cbtemponumerateur2"})
    EXPECT_FALSE(open.enabled(name)) << name;
  EXPECT_TRUE(open.enabled("cxtempoaffiche"));
  EXPECT_EQ(open.shown("cbtemponumerateur0"), 4);
  EXPECT_EQ(open.shown("cbtemponumerateur1"), 0);
  EXPECT_EQ(open.shown("cbtemponumerateur2"), 0);
  EXPECT_EQ(open.shown("cbtempodenominateur"), 4);
  // No range shows as no tempo, and stays no range.
  EXPECT_EQ(open.shown("cbtempomin"), 0);
  EXPECT_EQ(open.shown("cbtempomax"), 0);
  open.save();
  // Nothing was touched, so the zeros shown for the tempo and the 64 shown for the volume must
  // leave the stored values alone.
  EXPECT_EQ(dump(tuning), before);
}

TEST_F(MusicalParametersPage, AFilledTuningIsConfirmedAsItWas) {
  Tuning tuning;
  tuning.name = "50% intro";
  tuning.resetallcontroller = 1;
  // A volume of 0 is a real setting and ticks the box; being switched off is stored as -1.
  tuning.volumetrack = 0;
  tuning.keyboardBitmap = existing("keys.bmp");
  tuning.keyboardText = "left\nhand";
  tuning.keyboardX = 88;
  tuning.keyboardY = 50;
  tuning.playbackFile = existing("song.mid");
  tuning.playbackType = 1;
  tuning.playbackUseTempo = 0;
  tuning.playbackVolume = 127;
  tuning.playbackForwardMidi = 0;
  tuning.tempo.actif = 1;
  tuning.tempo.display = 0;
  tuning.tempo.min = 430;  // 139.5 a minute: the field shows 139
  // The longest beat is the slowest tempo: 60000 / 1500 gives 40, shown in the lowest field, while
  // the 430 of min appears in the highest.
  tuning.tempo.max = 1500;
  tuning.tempo.numerateur[1] = 3;
  tuning.tempo.denominateur = 8;
  const std::string before = dump(tuning);
  Open open(choices, tuning);
  EXPECT_TRUE(open.values.ticked("cxvolMaster"));
  EXPECT_TRUE(open.enabled("cbvolMaster"));
  EXPECT_EQ(open.shown("cbvolMaster"), 0);
  EXPECT_EQ(open.values.at("txtbmpclavier").text, tuning.keyboardBitmap);
  EXPECT_EQ(open.values.at("cbtypePlayback").text, kind(1));
  EXPECT_EQ(open.values.at("txtficPlayback").text, tuning.playbackFile);
  EXPECT_TRUE(open.enabled("cbvolumePlayback"));
  EXPECT_EQ(open.shown("cbtempomin"), 40);
  EXPECT_EQ(open.shown("cbtempomax"), 139);
  EXPECT_TRUE(open.enabled("cbtempomin"));
  open.save();
  // The shown 139 would convert back to 60000 / 139 = 431, not 430. The dumps match only if a
  // bound whose field was not touched is kept instead of being computed again.
  EXPECT_EQ(dump(tuning), before);
}

// A file that is not there, or that plays as nothing, shows as none, and
// the next OK stores none; a path a document named that was never found
// here is still written back until the user sets the picture or playback.
TEST_F(MusicalParametersPage, FilesThatAreNotThereShowAndSaveAsNone) {
  struct Case {
    const char* name;
    std::string picture;
    int type;
    std::string playback;
    bool pictureShown, playbackShown;
    // The type expected after the save. A missing file clears the path but not the type, so the
    // two are checked apart.
    int typeSaved;
  };
  const std::string picture = existing("keys.bmp");
  const std::string song = existing("song.ogg");
  // The folder case shows that a path which merely exists is not enough. The fourth case has a
  // real song but type 0, so its path is dropped. Type 7 lies outside the list: entry 0 is
  // displayed, yet 7 must survive the save because the user picked nothing.
  const Case cases[] = {
      {"both there", picture, 3, song, true, true, 3},
      {"both deleted", folder.file("gone.bmp"), 1, folder.file("gone.mid"), false, false, 1},
      {"a folder", folder.path().string(), 2, folder.path().string(), false, false, 2},
      {"a file but no playback", picture, 0, song, true, false, 0},
      {"a kind the list cannot show", "", 7, song, false, false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tuning tuning;
    tuning.keyboardBitmap = c.picture;
    tuning.playbackType = c.type;
    tuning.playbackFile = c.playback;
    Open open(choices, tuning);
    EXPECT_EQ(open.values.ticked("cxbmpclavier"), c.pictureShown);
    EXPECT_EQ(open.enabled("txtbmpclavier"), c.pictureShown);
    EXPECT_EQ(open.values.at("txtbmpclavier").text, c.pictureShown ? c.picture : "");
    // The list has entries for types 0 to 4 that this test relies on; a type beyond them is
    // displayed as entry 0.
    EXPECT_EQ(open.values.at("cbtypePlayback").text, kind(c.type < 5 ? c.type : 0));
    EXPECT_EQ(open.values.at("txtficPlayback").text, c.playbackShown ? c.playback : "");
    for (const char* name : {"txtficPlayback", "cxtempoPlayback", "cxforwardPlayback", "cbvolumePlayback"})
      EXPECT_EQ(open.enabled(name), c.playbackShown) << name;
    open.save();
    EXPECT_EQ(tuning.keyboardBitmap, c.pictureShown ? c.picture : "");
    EXPECT_EQ(tuning.playbackFile, c.playbackShown ? c.playback : "");
    EXPECT_EQ(tuning.playbackType, c.typeSaved);
  }

  // Here only the unresolved paths are set. The fields look empty, as they do for a deleted file,
  // but the record still has something to lose.
  Tuning elsewhere;
  elsewhere.keyboardBitmapUnresolved = "C:\\pictures\\keys.bmp";
  elsewhere.playbackType = 1;
  elsewhere.playbackFileUnresolved = "C:\\songs\\intro.mid";
  Open untouched(choices, elsewhere);
  untouched.save();
  EXPECT_EQ(elsewhere.keyboardBitmapUnresolved, "C:\\pictures\\keys.bmp");
  EXPECT_EQ(elsewhere.playbackFileUnresolved, "C:\\songs\\intro.mid");
  Open cleared(choices, elsewhere);
  // Ticking and unticking leaves the box looking as it did at first, yet it now counts as changed,
  // and that is what lets the save drop the unresolved picture.
  cleared.tick("cxbmpclavier", true);
  cleared.tick("cxbmpclavier", false);
  cleared.choose("cbtypePlayback", kind(0));
  cleared.save();
  EXPECT_EQ(elsewhere.keyboardBitmapUnresolved, "");
  EXPECT_EQ(elsewhere.playbackFileUnresolved, "");
  EXPECT_EQ(elsewhere.playbackType, 0);
}

// Beats a minute on the page, milliseconds a beat in the record: the
// slowest beat is the lowest tempo, and a lowest tempo above the highest
// makes both bounds the slowest beat.
TEST_F(MusicalParametersPage, TheTempoRangeGoesThroughMillisecondsAndBack) {
  // Both directions drop the fraction, and each tempo still has to come back as itself. For 113,
  // 60000 / 113 gives 530, and 60000 / 530 gives 113 again.
  for (int bpm = 40; bpm <= 140; ++bpm) {
    SCOPED_TRACE(bpm);
    Tuning tuning;
    Open open(choices, tuning);
    open.type("cbtempomin", bpm);
    open.type("cbtempomax", 140);
    open.save();
    EXPECT_EQ(tuning.tempo.max, 60000 / bpm);
    EXPECT_EQ(tuning.tempo.min, 60000 / 140);
    Open again(choices, tuning);
    EXPECT_EQ(again.shown("cbtempomin"), bpm);
    EXPECT_EQ(again.shown("cbtempomax"), 140);
    // Lowering the highest tempo to the lowest makes both bounds the same beat, which is a valid
    // range and not a crossed one.
    again.type("cbtempomax", bpm);
    again.save();
    Open third(choices, tuning);
    EXPECT_EQ(third.shown("cbtempomax"), bpm);
  }

  Tuning crossed;
  Open open(choices, crossed);
  // 140 as the lowest tempo would give a longest beat of 428, and 40 as the highest a shortest
  // beat of 1500. The shortest would exceed the longest, so both become 1500 and the page then
  // shows 40 twice.
  open.type("cbtempomin", 140);
  open.type("cbtempomax", 40);
  open.save();
  EXPECT_EQ(crossed.tempo.min, 1500);
  EXPECT_EQ(crossed.tempo.max, 1500);
  Open again(choices, crossed);
  EXPECT_EQ(again.shown("cbtempomin"), 40);
  EXPECT_EQ(again.shown("cbtempomax"), 40);

  // Bounds that are no time are never divided by; switching the tempo on
  // leaves the bounds as they were.
  for (int bound : {-1, 0}) {
    // Both -1 and 0 count as no range. Each must come back exactly as stored, so 0 may not be
    // turned into -1 by a save that only switched the tempo on.
    Tuning none;
    none.tempo.min = none.tempo.max = bound;
    Open page(choices, none);
    EXPECT_EQ(page.shown("cbtempomin"), 0);
    EXPECT_EQ(page.shown("cbtempomax"), 0);
    page.tick("cxtempoactif", true);
    EXPECT_TRUE(page.enabled("cbtempomin"));
    page.save();
    EXPECT_EQ(none.tempo.actif, 1);
    EXPECT_EQ(none.tempo.min, bound);
    EXPECT_EQ(none.tempo.max, bound);
  }
}

// A tempo of 0 in either field gives "no range" back, as an imported
// fixed tempo has it, whatever the other field shows.
TEST_F(MusicalParametersPage, ATempoOfNoneGivesTheRangeBack) {
  struct Case {
    const char* name;
    // With the stored bounds of 500 and 1000 the page first shows 120 as the highest and 60 as the
    // lowest. The first two cases therefore set one field to 0 and give the other the value it
    // already had.
    int slowest, fastest;  // typed, beats a minute
  } cases[] = {{"lowest", 0, 120}, {"highest", 60, 0}, {"both", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tuning tuning;
    tuning.tempo.actif = 1;
    tuning.tempo.min = 500;
    tuning.tempo.max = 1000;
    Open open(choices, tuning);
    // A real tempo is typed before the final one, so the save has to go by the last value in the
    // field and not by an earlier edit.
    open.type("cbtempomin", 90);
    open.type("cbtempomin", c.slowest);
    open.type("cbtempomax", c.fastest);
    open.save();
    // Both bounds become -1 even when only one field is 0, since half a range is not kept.
    EXPECT_EQ(tuning.tempo.min, -1);
    EXPECT_EQ(tuning.tempo.max, -1);
    Open again(choices, tuning);
    EXPECT_EQ(again.shown("cbtempomin"), 0);
    EXPECT_EQ(again.shown("cbtempomax"), 0);
  }
}

TEST_F(MusicalParametersPage, TheTimeSignatureKeepsItsNumeratorsAndTheirSum) {
  Tuning tuning;
  Open open(choices, tuning);
  open.tick("cxtempoactif", true);
  open.type("cbtemponumerateur0", 3);
  open.type("cbtemponumerateur1", 2);
  // A new tuning starts as 4 over 4 with two empty numerators. These edits make it 3+2 over 8, so
  // the sum goes from 4 to 5, and the third numerator stays 0.
  open.type("cbtempodenominateur", 8);
  open.save();
  EXPECT_EQ(tuning.tempo.numerateur[0], 3);
  EXPECT_EQ(tuning.tempo.numerateur[1], 2);
  EXPECT_EQ(tuning.tempo.numerateur[2], 0);
  EXPECT_EQ(tuning.tempo.denominateur, 8);
  EXPECT_EQ(tuning.tempo.numeratorSum, 5);
  EXPECT_EQ(tuning.tempo.beatsPerMeasure, 5) << "derived again for the engine";

  // Switched off, the tempo keeps the values shown, which OK still writes.
  Open off(choices, tuning);
  off.tick("cxtempoactif", false);
  for (const char* name : {"cbtempomin", "cbtempomax", "cbtempodenominateur", "cbtemponumerateur0",
                           "cbtemponumerateur1", "cbtemponumerateur2"})
    EXPECT_FALSE(off.enabled(name)) << name;
  EXPECT_EQ(off.shown("cbtemponumerateur0"), 3);
  // The field is disabled at this point, but its value is still part of what OK writes: 3 + 2 + 4
  // gives the sum of 9 checked below.
  off.type("cbtemponumerateur2", 4);
  off.save();
  EXPECT_EQ(tuning.tempo.actif, 0);
  EXPECT_EQ(tuning.tempo.numerateur[2], 4);
  EXPECT_EQ(tuning.tempo.numeratorSum, 9);
}

// Whichever control raised it, each switch sets what it governs.
TEST_F(MusicalParametersPage, TheSwitchesOpenAndCloseWhatTheyGovern) {
  Tuning tuning;
  tuning.volumetrack = 100;
  tuning.keyboardBitmap = existing("keys.bmp");
  tuning.playbackType = 3;
  tuning.playbackFile = existing("song.wav");
  Open open(choices, tuning);
  // The switches are worked one after another on the same open page, so each check also shows that
  // the earlier ones did not disturb it.
  open.tick("cxvolMaster", false);
  EXPECT_FALSE(open.enabled("cbvolMaster"));
  open.tick("cxbmpclavier", false);
  EXPECT_FALSE(open.enabled("txtbmpclavier"));
  EXPECT_EQ(open.values.at("txtbmpclavier").text, "") << "an unticked picture has no path";
  open.choose("cbtypePlayback", kind(2));
  // The record is unchanged until save, so it can serve here as the expected path even though the
  // page is being edited.
  EXPECT_EQ(open.values.at("txtficPlayback").text, tuning.playbackFile) << "another kind keeps the path";
  open.choose("cbtypePlayback", kind(0));
  EXPECT_EQ(open.values.at("txtficPlayback").text, "");
  for (const char* name : {"txtficPlayback", "cxtempoPlayback", "cxforwardPlayback", "cbvolumePlayback"})
    EXPECT_FALSE(open.enabled(name)) << name;
  open.save();
  // Unticking the volume stores -1 and not the 100 that was set before, so that number is gone
  // when the page opens again.
  EXPECT_EQ(tuning.volumetrack, -1);
  EXPECT_EQ(tuning.keyboardBitmap, "");
  EXPECT_EQ(tuning.playbackType, 0);
  EXPECT_EQ(tuning.playbackFile, "");

  // The second opening starts from the record just emptied and checks the way back: the fields
  // open again as soon as their switch is set.
  Open back(choices, tuning);
  back.tick("cxvolMaster", true);
  EXPECT_TRUE(back.enabled("cbvolMaster"));
  // Choosing a kind opens the file field while it is still empty; otherwise there would be no way
  // to pick a file for it.
  back.choose("cbtypePlayback", kind(1));
  for (const char* name : {"txtficPlayback", "cxtempoPlayback", "cxforwardPlayback", "cbvolumePlayback"})
    EXPECT_TRUE(back.enabled(name)) << name;
  back.type("cbvolMaster", 127);
  back.save();
  EXPECT_EQ(tuning.volumetrack, 127);
  EXPECT_EQ(tuning.playbackType, 1);
}

// A chosen playback file sets the kind its extension names, in any case;
// an extension of no kind leaves the kind shown.
TEST_F(MusicalParametersPage, AChosenPlaybackFileSetsItsKind) {
  struct Case {
    const char* path;
    // For -1 the expected kind is 3, the type each tuning below starts with.
    int kind;  // -1: the one shown before
  } cases[] = {
      {"/music/song.MID", 1},   {"/music/song.midi", 1}, {"/music/tune.Mo3", 2},   {"/music/tune.xm", 2},
      {"/music/tune.umx", 2},   {"/music/take.aiff", 3}, {"/music/take.mp1", 3},   {"/scores/verse.tvp", 4},
      {"/music/take.flac", -1}, {"/music/README", -1},   {"/music.mid/notes", -1}, {"/music/.mid", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The function is checked on its own first, so a failure tells a wrong extension table from a
    // page that does not use the answer.
    EXPECT_EQ(playbackTypeOfFile(c.path), c.kind);
    Tuning tuning;
    tuning.playbackType = 3;
    tuning.playbackFile = existing("song.wav");
    Open open(choices, tuning);
    // The test creates none of the chosen paths, so the save must keep a path the user has just
    // picked without the file having been made here.
    open.pick("txtficPlayback", c.path);
    EXPECT_EQ(open.values.at("cbtypePlayback").text, kind(c.kind < 0 ? 3 : c.kind));
    open.save();
    EXPECT_EQ(tuning.playbackType, c.kind < 0 ? 3 : c.kind);
    EXPECT_EQ(tuning.playbackFile, c.path) << "stored as chosen";
  }
  // The picture's picker names no kind.
  Tuning tuning;
  Open open(choices, tuning);
  open.tick("cxbmpclavier", true);
  open.pick("txtbmpclavier", "/pictures/keys.mid");
  EXPECT_EQ(open.values.at("cbtypePlayback").text, kind(0));
}
}  // namespace

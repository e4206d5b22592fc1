// The user document: every stored field and every full list comes back from
// either container, the file lists its elements in their order, an overlay
// changes only what it holds, and a file that cannot be read leaves the
// loaded record as it was.

#include "documents/user_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "documents/document_container.h"
#include "tests/documents/document_fixtures.h"
#include "tests/documents/element_round_trip.h"
#include "tests/documents/full_utilisateur.h"
#include "tests/documents/unreadable_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"

namespace {

// Both ends are included: "voice" from 0 to 3 gives four names, voice0 to voice3.
std::vector<std::string> numbered(const std::string& word, int first, int last) {
  std::vector<std::string> names;
  for (int i = first; i <= last; ++i) names.push_back(word + std::to_string(i));
  return names;
}

// The first list is taken by value, so the shared constants passed in stay as they are while the
// copy grows.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// These are written for a default record too; offdelay follows them only when the record is the
// full one.
const std::vector<std::string> kMiscAttributes{"language",   "nomnote",      "compenschord",   "zeroalea",
                                               "offsetprog", "relativepath", "finetune",       "compressor",
                                               "transpose",  "resetmixer",   "resettranspose", "transposeselecteur"};
const std::vector<std::string> kScoreAttributes{
    "switch",           "offselecteur", "displaychord", "displaychordname",   "noteononly",  "playtextvolume",
    "playpedal",        "playchord",    "offoff",       "unitperline",        "lineperpage", "displayvoice",
    "displaysynthesis", "displaytext",  "displaypitch", "synthesisgraphical", "shortbeat",   "voicegraphical"};
// These follow the unconditional attributes in the full record and are absent from a default one,
// so in the file they always come after all of kScoreAttributes.
const std::vector<std::string> kScoreConditionalAttributes{
    "proportionality", "group",        "mindelay",         "fontsizesong", "fontsizeinfo",
    "fontsizenote",    "colourtext",   "colourbackground", "colourbar",    "coloursystembar",
    "colourbeat",      "colourline",   "colourinactive",   "colouractive", "colourhightlight",
    "colourtone",      "colourvoice0", "colourvoice1",     "colourvoice2", "colourvoice3"};
// Thirteen children, four voices followed by nine moves; a default record writes them as well,
// even without anything set in them.
const std::vector<std::string> kScoreChildren = joined(numbered("voice", 0, 3), numbered("move", 0, 8));
const std::vector<std::string> kTracks(16, "track");

// The user record lives in currentSolution and is saved to the path in fileuser, which SetUp
// points into the temporary folder. Tests compare the loaded record with the full one, or overlay
// the full one with a small document.
class UserDocumentTest : public SolutionTest {
 protected:
  void SetUp() override {
    currentSolution->fileuser = path;
    // These files must exist in the folder where the document is saved, or the tuning's paths
    // would come back empty and the full record could not survive a round trip.
    for (const char* name : {"kb.png", "song.mid", "init.syx"}) writeFile(folder.file(name), "x");
    setTuningFiles(full->tuning, folder);
    // The user's tuning is no preset: its set keeps no name.
    full->tuning.listechantuning.isPreset = 0;
    full->tuning.listechantuning.name.clear();
  }

  // The file `source` is saved as, in the chosen container.
  std::string savedBytes(const TavuUtilisateur& source, bool plain) {
    // The clone is complete before the old record is destroyed, so the installed record itself can
    // be passed as the source, as the second save of the round trip does.
    currentSolution->user = cloneUtilisateur(&source);
    EXPECT_TRUE(saveUtilisateurXml(plain));
    return readFile(path);
  }

  static std::string document(const std::string& user, bool include = false) {
    // The include attribute makes the document an overlay that is laid over the loaded record;
    // without it the document replaces that record.
    return std::string("<?xml version=\"1.0\"?><sorvalinte version=\"2\"") + (include ? " include=\"1\"" : "") +
           "><user>" + user + "</user></sorvalinte>";
  }
  bool loadText(const std::string& text) {
    writeFile(path, text);
    return loadUtilisateurXml(path);
  }
  // Loads `user` as an overlay of the full record.
  void overlayFull(const std::string& user) {
    // Starts from a new copy of the full record each time, so the cases of a test do not build on
    // each other's changes.
    currentSolution->user = cloneUtilisateur(full.get());
    ASSERT_TRUE(loadText(document(user, true)));
  }

  TempFolder folder;
  std::string path = folder.file("Moi.tvu");
  // SetUp still adjusts this record's tuning and its file paths, so it is ready for comparison
  // only after that.
  std::unique_ptr<TavuUtilisateur> full = fullUtilisateur();
};

TEST_F(UserDocumentTest, AFullRecordComesBackWholeFromEitherContainer) {
  for (bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "plain XML" : "ZIP");
    LogCapture log;
    std::string bytes = savedBytes(*full, plain);
    EXPECT_EQ(isZipFile(path), !plain);
    // Puts a default record in place of the one just saved, so that the values compared below can
    // only come from the file.
    currentSolution->user = cloneUtilisateur(nullptr);
    ASSERT_TRUE(loadUtilisateurXml(path));
    expectSame(*full, user());
    // Saving and loading a complete record must not log anything; each message that appears is
    // reported as a failure of its own.
    for (const LogCapture::Record& record : log.records()) ADD_FAILURE() << record.text;
    if (plain) {
      // Compares the loaded record's own output with the first file, which also catches a
      // difference in writing that the field comparison would miss.
      EXPECT_EQ(savedBytes(user(), true), bytes) << "a second save writes the same text";
    }
  }
}

// The full record shows which attributes and children can appear and in what order, while the
// default record shows which of them are written regardless. Moving or adding something in the
// writer means changing both groups of cases.
TEST_F(UserDocumentTest, TheFileListsEachElementsAttributesAndChildrenInTheirOrder) {
  const std::vector<std::string> trackAttributes{"nr", "val"};
  struct Case {
    const char* label;
    const TavuUtilisateur* record;
    std::vector<std::string> path;  // from `user` down
    std::vector<std::string> attributes;
    std::vector<std::string> children;
  };
  const TavuUtilisateur defaults;
  const Case cases[] = {
      {"full",
       full.get(),
       {},
       {},
       {"tuning", "listemapping", "listesequence", "listefx", "progs", "score", "shortcut", "trackmixer", "misc"}},
      {"full", full.get(), {"misc"}, joined(kMiscAttributes, {"offdelay"}), {"propage"}},
      {"full", full.get(), {"trackmixer"}, {"maitre", "volumetempo"}, kTracks},
      {"full", full.get(), {"trackmixer", "track"}, trackAttributes, {}},
      {"full", full.get(), {"shortcut"}, {}, {"taptempo", "transposedown", "transposeup", "allnoteoff"}},
      {"full", full.get(), {"shortcut", "allnoteoff"}, {}, {"selecteur"}},
      {"full", full.get(), {"score"}, joined(kScoreAttributes, kScoreConditionalAttributes), kScoreChildren},
      {"full", full.get(), {"score", "voice3"}, {}, {"selecteur0"}},
      {"full", full.get(), {"score", "voice3", "selecteur0"}, {}, {"selecteur"}},
      {"full", full.get(), {"score", "move8"}, {}, {"selecteur"}},
      {"full", full.get(), {"progs"}, {}, std::vector<std::string>(PresetList::kCapacity, "listechantuning")},
      {"default", &defaults, {}, {}, {"tuning", "score", "shortcut", "trackmixer", "misc"}},
      {"default", &defaults, {"misc"}, kMiscAttributes, {}},
      {"default", &defaults, {"trackmixer"}, {"maitre", "volumetempo"}, kTracks},
      {"default", &defaults, {"score"}, kScoreAttributes, kScoreChildren},
      {"default", &defaults, {"tuning"}, {}, {"tempo"}},
  };
  // Each record is saved and parsed once and then serves all of its cases. The documents are kept
  // in the map because the elements looked at below belong to them.
  std::map<const TavuUtilisateur*, std::unique_ptr<wxXmlDocument>> saved;
  // The cast gives both entries the same pointer type, which the braced list needs for its element
  // type to be deduced.
  for (const TavuUtilisateur* record : {static_cast<const TavuUtilisateur*>(full.get()), &defaults}) {
    saved[record] = parsedText(savedBytes(*record, true));
    ASSERT_TRUE(saved[record]);
  }
  for (const Case& c : cases) {
    std::string where = c.label;
    for (const std::string& name : c.path) where += " > " + name;
    SCOPED_TRACE(where);
    const wxXmlNode* element = findChildElement(saved[c.record]->GetRoot(), "user");
    // Goes down one level for each name and takes the first child that matches, so the "track"
    // case looks at the first of the sixteen tracks.
    for (const std::string& name : c.path) element = findChildElement(element, name);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(attributeNames(element), c.attributes);
    EXPECT_EQ(childNames(element), c.children);
  }
}

TEST_F(UserDocumentTest, TracksAreWrittenFromTheLastDownWithTheirVolumes) {
  savedBytes(*full, true);
  auto xml = parsedText(readFile(path));
  ASSERT_TRUE(xml);
  const wxXmlNode* mixer = findChildElement(findChildElement(xml->GetRoot(), "user"), "trackmixer");
  // Counts down with the tracks, which must be numbered 15 to 0. It ends at -1 only when exactly
  // sixteen were found, so a missing or extra track fails after the loop.
  int expected = 15;
  for (const wxXmlNode* track = findChildElement(mixer, "track"); track;
       track = findNextSiblingElement(track, "track"), --expected) {
    EXPECT_EQ(track->GetAttribute("nr"), std::to_string(expected));
    EXPECT_EQ(track->GetAttribute("val"), std::to_string(full->trackVolume[expected]));
  }
  EXPECT_EQ(expected, -1);
  EXPECT_EQ(mixer->GetAttribute("maitre"), "90");
  EXPECT_EQ(findChildElement(findChildElement(xml->GetRoot(), "user"), "misc")->GetAttribute("transpose"), "-4");
}

TEST_F(UserDocumentTest, ADefaultRecordReadsBackAsTheDefaults) {
  savedBytes(TavuUtilisateur(), true);
  // The full record is in place before the load, so any value that the default file does not store
  // has to be reset by the loader to pass.
  currentSolution->user = cloneUtilisateur(full.get());
  ASSERT_TRUE(loadUtilisateurXml(path));
  expectSame(TavuUtilisateur(), user());
}

TEST_F(UserDocumentTest, AnOverlayChangesOnlyWhatTheFileHolds) {
  // Only transpose may change; the tuning, lists, volumes and all the rest must equal the full
  // record.
  overlayFull("<misc transpose=\"5\"/>");
  TavuUtilisateur expected = *full;
  expected.transpose = 5;
  expectSame(expected, user());

  // The same content without the include attribute replaces the record, so everything but
  // transpose goes back to its default.
  ASSERT_TRUE(loadText(document("<misc transpose=\"5\"/>")));
  TavuUtilisateur replaced;
  replaced.transpose = 5;
  expectSame(replaced, user());
}

// Curves, sequences and mappings from the file are added behind the existing a and b, giving a, b,
// c. The presets are replaced as a set instead, so only c remains.
TEST_F(UserDocumentTest, AnOverlayAppendsCurvesSequencesAndMappingsAndReplacesThePresets) {
  auto before = cloneUtilisateur(nullptr);
  for (const char* name : {"a", "b"}) {
    before->curves.insert(nullptr, -1)->name = name;
    before->listesequence.insert(nullptr, -1)->name = name;
    before->listemapping.insert(nullptr, -1)->name = name;
    before->progs.insert(nullptr, -1)->name = name;
  }
  currentSolution->user = cloneUtilisateur(before.get());
  ASSERT_TRUE(
      loadText(document("<listefx><fx><name>c</name></fx></listefx>"
                        "<listesequence><sequence><name>c</name></sequence></listesequence>"
                        "<listemapping><mapping><name>c</name></mapping></listemapping>"
                        "<progs><listechantuning><name>c</name><chantuning prog=\"3\"/></listechantuning></progs>",
                        true)));
  // Takes the different list types alike and returns the entry names in their order, so one
  // comparison covers both content and position.
  auto names = [](const auto& list) {
    std::vector<std::string> result;
    for (const auto* entry : list) result.push_back(entry->name);
    return result;
  };
  const std::vector<std::string> appended{"a", "b", "c"};
  EXPECT_EQ(names(user().curves), appended);
  EXPECT_EQ(names(user().listesequence), appended);
  EXPECT_EQ(names(user().listemapping), appended);
  EXPECT_EQ(names(user().progs), std::vector<std::string>{"c"});

  LogCapture log;
  // The full record's curve list is already at capacity, so a single further curve must be
  // dropped, with one message and without disturbing the curves that are there.
  overlayFull("<listefx><fx/></listefx>");
  EXPECT_EQ(user().curves.count(), SliderList::kCapacity);
  expectSameList(full->curves, user().curves);
  EXPECT_EQ(log.count(wxLOG_Message, "XML : fx overflow"), 1);
}

// A number must lie between 0 and 15 and must be given with each track. Unlike the degrees of a
// translator, it does not carry over: after nr 3 with 10, a track that holds only the value 20
// changes nothing, and volume 3 stays at 10.
TEST_F(UserDocumentTest, ATrackWithoutAValidNumberChangesNothingAndTheLastOfANumberWins) {
  struct Case {
    const char* tracks;
    std::function<void(std::array<int, 16>&)> expected;
  };
  const Case cases[] = {
      {"<track nr=\"16\" val=\"1\"/>", [](auto&) {}},
      {"<track nr=\"-1\" val=\"1\"/>", [](auto&) {}},
      {"<track val=\"1\"/>", [](auto&) {}},
      {"<track nr=\"x\" val=\"1\"/>", [](auto&) {}},
      {"<track nr=\"3\"/>", [](auto&) {}},
      {"<track nr=\"3\" val=\"abc\"/>", [](auto&) {}},
      {"<track nr=\"0\" val=\"1\"/><track nr=\"15\" val=\"2\"/>",
       [](auto& v) {
         v[0] = 1;
         v[15] = 2;
       }},
      {"<track nr=\"3\" val=\"10\"/><track nr=\"3\" val=\"20\"/>", [](auto& v) { v[3] = 20; }},
      {"<track nr=\"3\" val=\"10\"/><track val=\"20\"/>", [](auto& v) { v[3] = 10; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tracks);
    overlayFull(std::string("<trackmixer>") + c.tracks + "</trackmixer>");
    // Each case starts from the full record's volumes and changes only what its tracks should
    // reach, so a write to a wrong track also shows.
    std::array<int, 16> expected = volumesOf(*full);
    c.expected(expected);
    EXPECT_EQ(volumesOf(user()), expected);
    // The trackmixer element given here has no maitre attribute, and an overlay must then keep the
    // old value.
    EXPECT_EQ(user().maitre, full->maitre);
  }
}

// Components outside the range are brought to its ends, so 300, -5, 10 gives 255, 0, 10. Capital
// letters are accepted in both notations, but a text with too few components or digits, or with an
// unknown name, is refused as a whole.
TEST_F(UserDocumentTest, AColourThatCannotBeReadKeepsTheOldOne) {
  const std::string old = colourToString(full->colourtext);
  struct Case {
    const char* text;
    std::string expected;
  };
  const Case cases[] = {
      {"rgb(300, -5, 10)", "rgb(255, 0, 10)"},
      {"RGB(1, 2, 3)", "rgb(1, 2, 3)"},
      {"#0a0B0c", "rgb(10, 11, 12)"},
      {"white", "rgb(255, 255, 255)"},
      {"rgb(1, 2)", old},
      {"", old},
      {"#12345", old},
      {"blanc", old},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The same text goes to a single colour and to an indexed voice colour, because the two are
    // read under differently formed attribute names.
    overlayFull(std::string("<score colourtext=\"") + c.text + "\" colourvoice3=\"" + c.text + "\"/>");
    EXPECT_EQ(colourToString(user().colourtext), c.expected);
    // The two colours had their own values before, so for a refused text the voice colour is
    // compared with its own old value and not with that of colourtext.
    EXPECT_EQ(colourToString(user().colourvoice[3]),
              c.expected == old ? colourToString(full->colourvoice[3]) : c.expected);
    // A colour that the file does not mention must stay as it was.
    EXPECT_EQ(colourToString(user().colourbar), colourToString(full->colourbar));
  }
}

TEST_F(UserDocumentTest, AnEmptyPathInstallsADefaultRecord) {
  // A full record is loaded first, so that the defaults found afterwards must come from the load
  // with the empty path.
  currentSolution->user = cloneUtilisateur(full.get());
  ASSERT_TRUE(loadUtilisateurXml(""));
  expectSame(TavuUtilisateur(), user());
}

// The foreign document is a translator marked as an include. Even as an overlay it must be
// refused, since it has no user element, and not be taken for an overlay that changes nothing.
TEST_F(UserDocumentTest, AFileThatCannotBeReadLeavesTheRecordAsItWas) {
  expectUnreadableFilesLeaveTheRecord(path,
                                      unreadableFiles(savedBytes(*full, true), savedBytes(*full, false),
                                                      "<sorvalinte include=\"1\"><mapper/></sorvalinte>"),
                                      currentSolution->user, *full, cloneUtilisateur, loadUtilisateurXml);
}

// Without a record the save must fail before anything is created, so that no empty document
// appears at the path.
TEST_F(UserDocumentTest, WithoutAUserRecordNothingIsSaved) {
  currentSolution->user.reset();
  EXPECT_FALSE(saveUtilisateurXml(false));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace

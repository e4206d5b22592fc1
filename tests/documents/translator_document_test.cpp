// The translator document: every stored field and every full list comes
// back from either container, the file lists its elements in their order,
// and a file that cannot be read leaves the loaded translator as it was.

#include "documents/translator_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "documents/atomic_save.h"
#include "documents/document_container.h"
#include "tests/documents/document_fixtures.h"
#include "tests/documents/element_round_trip.h"
#include "tests/documents/full_translator.h"
#include "tests/documents/stored_fields.h"
#include "tests/documents/unreadable_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"

// Beside the records, in the global namespace, where expectSameList finds them.
static void expectSame(const CellRecord& a, const CellRecord& b) {
  // Tying the plain fields compares them in one expectation, while nested records and lists go
  // through their own overloads so that a failure points at the part that differs.
  EXPECT_EQ(std::tie(a.name, a.raz, a.defaut, a.params), std::tie(b.name, b.raz, b.defaut, b.params));
  expectSame(a.chord, b.chord);
  expectSameList(a.listesequence, b.listesequence);
  expectSameList(a.listemapping, b.listemapping);
  expectSame(a.selecteur, b.selecteur);
  expectSame(a.tuning, b.tuning);
}

// Styles hold cells, so comparing listecellule descends into the CellRecord overload above, and a
// difference deep inside a cell still fails the comparison of the whole style.
static void expectSame(const StyleRecord& a, const StyleRecord& b) {
  EXPECT_EQ(std::tie(a.name, a.raz, a.defaut, a.params), std::tie(b.name, b.raz, b.defaut, b.params));
  expectSameList(a.listecellule, b.listecellule);
  expectSameList(a.listesequence, b.listesequence);
  expectSameList(a.listemapping, b.listemapping);
  expectSame(a.selecteur, b.selecteur);
  expectSame(a.tuning, b.tuning);
}

// The selected style, currentStyle, is not compared here: it is no part of the document, and the
// round trip test checks it separately after a load.
static void expectSame(const TavuTranslateur& a, const TavuTranslateur& b) {
  EXPECT_EQ(std::tie(a.name, a.params, a.trackNames, a.degreeNames, a.forte),
            std::tie(b.name, b.params, b.trackNames, b.degreeNames, b.forte));
  expectSameList(a.curves, b.curves);
  expectSameList(a.listestyle, b.listestyle);
}

namespace {

// Loading and saving work on the translator held by currentSolution, and saving writes to the path
// in filemapper. SetUp points that at a file in the temporary folder, so each test saves and loads
// in its own place.
class TranslatorDocumentTest : public SolutionTest {
 protected:
  void SetUp() override { currentSolution->filemapper = path; }
  // The forced save failure outlives a single call, so it is cleared here too, in case a test ends
  // early and would pass it on to the next one.
  void TearDown() override { failSaveStepForTesting(std::nullopt); }

  // The file `source` is saved as, in the chosen container.
  std::string savedBytes(const TavuTranslateur& source, bool plain) {
    // The source may be the very translator that is installed, as in the second save of the round
    // trip test. The clone is finished before the assignment destroys the old record, and the
    // source is not touched after that.
    currentSolution->translator = cloneTranslateur(&source);
    EXPECT_TRUE(saveTranslateurXml(plain));
    return readFile(path);
  }

  std::string document(const std::string& mapper) {
    return "<?xml version=\"1.0\"?><sorvalinte version=\"2\"><mapper>" + mapper + "</mapper></sorvalinte>";
  }
  // Overwrites whatever an earlier save or load left at the path, so the cases of one test can
  // follow each other without cleaning up.
  bool loadText(const std::string& text) {
    writeFile(path, text);
    return loadTranslateurXml(path);
  }

  TempFolder folder;
  // The initialiser uses folder, so folder must stay declared before this member.
  std::string path = folder.file("Song.tvt");
  std::unique_ptr<TavuTranslateur> full = full_translator::make();
};

TEST_F(TranslatorDocumentTest, AFullTranslatorComesBackWholeFromEitherContainer) {
  for (bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "plain XML" : "ZIP");
    LogCapture log;
    std::string bytes = savedBytes(*full, plain);
    EXPECT_EQ(isZipFile(path), !plain);
    // Gives the selection a value other than -1, so that the check after loading proves the load
    // reset it.
    currentSolution->translator->currentStyle = 3;
    ASSERT_TRUE(loadTranslateurXml(path));
    expectSame(*full, translator());
    EXPECT_EQ(translator().currentStyle, -1);
    // A whole round trip must be silent: a warning or an overflow message from either the save or
    // the load fails the test, with its text as the reason.
    for (const LogCapture::Record& record : log.records()) ADD_FAILURE() << record.text;
    // Only the plain text is compared byte for byte with a second save; a ZIP archive also carries
    // an entry time, which may differ between two saves of the same record.
    if (plain) {
      EXPECT_EQ(savedBytes(translator(), true), bytes) << "a second save writes the same text";
    }
  }
}

// The lists of names are compared as a whole, so a missing, added or moved attribute or child
// fails. Changing the order in which elements are written means changing these lists as well.
TEST_F(TranslatorDocumentTest, TheFileListsEachElementsAttributesAndChildrenInTheirOrder) {
  savedBytes(*full, true);
  auto xml = parsedText(readFile(path));
  ASSERT_TRUE(xml);
  const wxXmlNode* mapper = findChildElement(xml->GetRoot(), "mapper");
  const wxXmlNode* style = findChildElement(findChildElement(mapper, "listestyle"), "style");
  const wxXmlNode* cell = findChildElement(findChildElement(style, "listecellule"), "cellule");
  const wxXmlNode* curve = findChildElement(findChildElement(mapper, "listefx"), "fx");
  const wxXmlNode* degrees = findChildElement(mapper, "nomdegre");
  struct Case {
    const char* name;
    const wxXmlNode* element;
    std::vector<std::string> attributes;
    std::vector<std::string> children;
  };
  std::vector<std::string> trackAttributes;
  // Builds name0 to name15, one attribute for each of the sixteen tracks.
  for (int i = 0; i < 16; ++i) trackAttributes.push_back("name" + std::to_string(i));
  // The curve points are written from the last to the first, x8 y8 down to x0 y0. The nomdegre
  // element holds twelve degre children, one for each degree.
  const Case cases[] = {
      {"mapper", mapper, {}, {"trackname", "nomdegre", "listestyle", "listefx", "name", "propage"}},
      {"style",
       style,
       {"raz", "defaut"},
       {"name", "listecellule", "listemapping", "listesequence", "selecteur", "tuning", "propage"}},
      {"cellule",
       cell,
       {"raz", "defaut"},
       {"name", "listemapping", "listesequence", "chord", "selecteur", "tuning", "propage"}},
      {"fx",
       curve,
       {"x8", "y8", "x7", "y7", "x6", "y6", "x5", "y5", "x4", "y4", "x3", "y3", "x2", "y2", "x1", "y1", "x0", "y0"},
       {"name"}},
      {"trackname", findChildElement(mapper, "trackname"), trackAttributes, {}},
      {"degre", findChildElement(degrees, "degre"), {"val", "name", "forte"}, {}},
      {"nomdegre", degrees, {}, std::vector<std::string>(12, "degre")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops here when the element was not found, before its attributes and children are read
    // through a null pointer.
    ASSERT_NE(c.element, nullptr);
    EXPECT_EQ(attributeNames(c.element), c.attributes);
    EXPECT_EQ(childNames(c.element), c.children);
  }
}

// A default translator writes its track names and degrees but neither its name nor its empty
// lists. The file is then loaded over a full translator, so whatever the file leaves out must come
// back as a default and not linger from the old record.
TEST_F(TranslatorDocumentTest, ADefaultTranslatorKeepsItsDegreesAndEmptyTrackNames) {
  savedBytes(TavuTranslateur(), true);
  auto xml = parsedText(readFile(path));
  ASSERT_TRUE(xml);
  const wxXmlNode* mapper = findChildElement(xml->GetRoot(), "mapper");
  EXPECT_EQ(childNames(mapper), (std::vector<std::string>{"trackname", "nomdegre"}));
  currentSolution->translator = cloneTranslateur(full.get());
  ASSERT_TRUE(loadTranslateurXml(path));
  expectSame(TavuTranslateur(), translator());
}

// The degree number starts at 0 and carries over to following entries without a val. In the fifth
// case val 5 names degree 5 "a", and the next entry, having no val, names the same degree "b".
// After an out-of-range number such as -1, an entry without a val is ignored too.
TEST_F(TranslatorDocumentTest, DegreesAreReadByTheNumberLastGiven) {
  const TavuTranslateur defaults;
  struct Case {
    const char* degrees;
    std::function<void(TavuTranslateur&)> expected;
  };
  const Case cases[] = {
      {"", [](TavuTranslateur&) {}},
      {"<degre val=\"12\" name=\"douze\" forte=\"0\"/>", [](TavuTranslateur&) {}},
      {"<degre val=\"-1\" name=\"moins\"/><degre name=\"encore\"/>", [](TavuTranslateur&) {}},
      {"<degre name=\"zero\" forte=\"0\"/>",
       [](TavuTranslateur& t) {
         t.degreeNames[0] = "zero";
         t.forte[0] = 0;
       }},
      {"<degre val=\"5\" name=\"a\"/><degre name=\"b\" forte=\"1\"/>",
       [](TavuTranslateur& t) {
         t.degreeNames[5] = "b";
         t.forte[5] = 1;
       }},
      {"<degre val=\"3\" forte=\"1\"/><degre val=\"7\" forte=\"2\"/>",
       [](TavuTranslateur& t) {
         t.forte[3] = 1;
         // A forte of 2 is expected to read as 0, neither kept as 2 nor taken for 1.
         t.forte[7] = 0;
       }},
      {"<degre val=\"x\" name=\"n\"/>", [](TavuTranslateur& t) { t.degreeNames[0] = "n"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    ASSERT_TRUE(loadText(document(std::string("<nomdegre>") + c.degrees + "</nomdegre>")));
    // Each expectation starts from a default translator because every load replaces the whole
    // record, so nothing carries over from the case before.
    TavuTranslateur expected;
    c.expected(expected);
    EXPECT_EQ(translator().degreeNames, expected.degreeNames);
    EXPECT_EQ(translator().forte, expected.forte);
  }
}

// Each file holds more entries than the list takes: 33 styles, 129 cells in one style and 65
// curves. The load still succeeds, fills the list to its capacity and logs the overflow once.
TEST_F(TranslatorDocumentTest, ListsKeepTheirCapacityAndLogWhatIsLeftOver) {
  auto repeated = [](const std::string& entry, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += entry;
    return text;
  };
  struct Case {
    const char* entry;
    std::string mapper;
    // A function rather than a number, since the list to be counted exists only after the case's
    // document has been loaded.
    std::function<int()> count;
    int capacity;
  };
  const Case cases[] = {
      {"style", "<listestyle>" + repeated("<style/>", 33) + "</listestyle>",
       [this] { return translator().listestyle.count(); }, StyleList::kCapacity},
      {"cellule",
       "<listestyle><style><listecellule>" + repeated("<cellule/>", 129) + "</listecellule></style></listestyle>",
       [this] { return translator().listestyle.at(0)->listecellule.count(); }, CellList::kCapacity},
      {"fx", "<listefx>" + repeated("<fx/>", 65) + "</listefx>", [this] { return translator().curves.count(); },
       SliderList::kCapacity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    LogCapture log;
    ASSERT_TRUE(loadText(document(c.mapper)));
    EXPECT_EQ(c.count(), c.capacity);
    EXPECT_EQ(log.count(wxLOG_Message, std::string("XML : ") + c.entry + " overflow"), 1);
  }
}

TEST_F(TranslatorDocumentTest, ACellsChordReplacesTheDefaultOneAndOnlyTheCurvePointsGivenChange) {
  ASSERT_TRUE(
      loadText(document("<listefx><fx x3=\"50\" y0=\"7\"><name>c</name></fx></listefx>"
                        "<listestyle><style><listecellule><cellule><chord actionselecteur=\"1\"><name>do</name>"
                        "<listenote><note pitch=\"60\"/><note pitch=\"64\"/></listenote></chord></cellule><cellule/>"
                        "</listecellule></style></listestyle>")));
  // The file gives x3 and y0 only, so the other points are expected to keep the values of a new
  // SliderRecord.
  SliderRecord curve;
  curve.name = "c";
  curve.x[3] = 50;
  curve.y[0] = 7;
  ASSERT_EQ(translator().curves.count(), 1);
  expectSame(*translator().curves.at(0), curve);
  const CellList& cells = translator().listestyle.at(0)->listecellule;
  ASSERT_EQ(cells.count(), 2);
  EXPECT_EQ(cells.at(0)->chord.name, "do");
  EXPECT_EQ(cells.at(0)->chord.actionselecteur, 1);
  // Exactly the two notes of the file: notes that a default chord might bring along must not be
  // added to them.
  EXPECT_EQ(cells.at(0)->chord.listenote.count(), 2);
  // The second cell has no chord element and so keeps the default chord, which also shows that the
  // first cell's chord did not spill over.
  expectSame(cells.at(1)->chord, ChordRecord());
}

// The include attribute does not turn a translator document into an overlay: the styles and curves
// of the full translator are gone afterwards, and the track names are the default ones. The user
// document treats the same attribute differently.
TEST_F(TranslatorDocumentTest, AnIncludedDocumentStillReplacesTheTranslator) {
  currentSolution->translator = cloneTranslateur(full.get());
  ASSERT_TRUE(loadText("<sorvalinte include=\"1\"><mapper><name>seul</name></mapper></sorvalinte>"));
  EXPECT_EQ(translator().name, "seul");
  EXPECT_EQ(translator().listestyle.count(), 0);
  EXPECT_EQ(translator().curves.count(), 0);
  EXPECT_EQ(translator().trackNames, TavuTranslateur().trackNames);
}

// An empty path counts as success and needs no file; the translator that was loaded gives way to a
// default one.
TEST_F(TranslatorDocumentTest, AnEmptyPathInstallsADefaultTranslator) {
  currentSolution->translator = cloneTranslateur(full.get());
  ASSERT_TRUE(loadTranslateurXml(""));
  expectSame(TavuTranslateur(), translator());
}

// The foreign document is well-formed XML under the right root but has no mapper, so it must be
// refused for its content. Both saves go through the same path, which does not matter, because
// each returns its bytes before the helper writes its own files there.
TEST_F(TranslatorDocumentTest, AFileThatCannotBeReadLeavesTheTranslatorAsItWas) {
  expectUnreadableFilesLeaveTheRecord(
      path, unreadableFiles(savedBytes(*full, true), savedBytes(*full, false), "<sorvalinte><score/></sorvalinte>"),
      currentSolution->translator, *full, cloneTranslateur, loadTranslateurXml);
}

TEST_F(TranslatorDocumentTest, ASaveThatFailsKeepsTheOldFile) {
  const std::string old = savedBytes(*full, false);
  // The record must differ from the saved file, or a save that wrongly went through could leave
  // the same bytes and pass unnoticed.
  translator().name = "changé";
  // Fails the save at each stage in turn, from making the XML text to the final rename. At
  // whichever stage it stops, the old file must still be there with the same bytes.
  for (SaveStep step : {SaveStep::xmlText, SaveStep::zipArchive, SaveStep::write, SaveStep::rename}) {
    failSaveStepForTesting(step);
    LogCapture log;
    EXPECT_FALSE(saveTranslateurXml(false)) << static_cast<int>(step);
    EXPECT_EQ(readFile(path), old);
  }
  // The forced failure is lifted first, so that the next save can fail only because there is no
  // translator to write.
  failSaveStepForTesting(std::nullopt);
  currentSolution->translator.reset();
  EXPECT_FALSE(saveTranslateurXml(true));
  EXPECT_EQ(readFile(path), old);
}

}  // namespace

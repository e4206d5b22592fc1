/*
 * Checks how a Tuning and its nested tempo, keyboard, playback and channel programmes are written
 * to XML and read back. A typical test changes a default Tuning, writes it through tuningElement,
 * parses the text and looks at the resulting elements; others feed handwritten XML to the reader
 * and inspect the record. File paths are resolved against the folder in the ElementContext, so
 * tests that involve files create them in a TempFolder first. A file that cannot be found leaves
 * its path empty, while its original text is kept for the next save.
 */
#include "documents/tuning_elements.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/documents/document_fixtures.h"
#include "tests/documents/element_round_trip.h"
#include "tests/documents/stored_fields.h"
#include "tests/support/log_capture.h"

namespace {
// A tuning whose files lie in the document's folder.
struct TuningWithFiles {
  // The order of the members matters: the context is built from this folder's path, and the
  // constructor then writes the files into it.
  TempFolder folder;
  ElementContext context{folder.path().string()};
  Tuning tuning = fullTuning();

  // The files must really exist, because reading back a path whose file is missing gives an empty
  // path and the round trip would differ.
  TuningWithFiles() {
    for (const char* name : {"kb.png", "song.mid", "init.syx"}) writeFile(folder.file(name), "x");
    setTuningFiles(tuning, folder);
  }
};

// The element itself or its first descendant of that name, depth first.
const wxXmlNode* firstNamed(const wxXmlNode* element, const std::string& name) {
  // The starting element counts as a match as well, so a case that names "tuning" gets the tuning
  // itself and not something inside it.
  if (element->GetName() == name) return element;
  for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
    if (const wxXmlNode* found = firstNamed(child, name)) return found;
  return nullptr;
}

TempoRecord activeTempo() {
  TempoRecord tempo;
  // The reading cases do not give the actif attribute, so the tempo is put in force beforehand.
  tempo.actif = 1;
  return tempo;
}
}  // namespace

TEST(TuningElements, FullTuningRoundTripsWithItsFilesStoredBesideTheDocument) {
  TuningWithFiles fixture;
  Tuning fresh;
  fresh.listechantuning.isPreset = 1;  // the owner says so; not stored
  expectRoundTrip(tuningElement(), fixture.tuning, fresh, fixture.context);
  // A programme is also taken through its own element alone, starting from a default record,
  // without the tuning around it.
  expectRoundTrip(chanTuningElement(), *fixture.tuning.listechantuning.programme.at(0), ProgrammeRecord{},
                  fixture.context);

  // The round trip alone would also succeed with absolute paths, so the written text is inspected:
  // files in the document's folder must appear as bare names such as kb.png.
  auto document = parsedText(writtenText(tuningElement(), fixture.tuning, fixture.context));
  const wxXmlNode* tuning = elementIn(*document, "tuning");
  EXPECT_EQ(findChildElement(tuning, "keyboard")->GetAttribute("bitmap"), "kb.png");
  EXPECT_EQ(findChildElement(tuning, "playback")->GetAttribute("file"), "song.mid");
  const wxXmlNode* programme = findChildElement(findChildElement(tuning, "listechantuning"), "chantuning");
  EXPECT_EQ(programme->GetAttribute("sysex"), "init.syx");
}

// Each case changes a default tuning and then compares the attributes and children of one element,
// order included. A list therefore also proves what is left out, such as attributes that still
// hold their defaults.
TEST(TuningElements, WriteConditionsAndFileOrder) {
  struct Case {
    const char* label;
    std::function<void(Tuning&)> change;
    const char* element;  // the tuning or one of its descendants
    std::vector<std::string> attributes;
    std::vector<std::string> children;
  };
  // The attributes of a tempo that is in force and displayed. The display attribute is absent here
  // and appears, right after actif, once display is 0.
  const std::vector<std::string> tempoAttributes{"actif",        "min",         "max",         "gap",
                                                 "denominateur", "numerateur0", "numerateur1", "numerateur2"};
  // In the control change case only data1[2] is set, yet data12 and data22 are written together,
  // so the value is stored even when it was left at its default.
  const std::vector<Case> cases = {
      {"full tuning",
       [](Tuning& t) { t = fullTuning(); },
       "tuning",
       {"resetallcontroller", "volumetrack"},
       {"name", "listechantuning", "tempo", "keyboard"}},
      {"tempo shown", [](Tuning& t) { t.tempo.actif = 1; }, "tempo", tempoAttributes, {}},
      {"tempo not shown",
       [](Tuning& t) {
         t.tempo.actif = 1;
         t.tempo.display = 0;
         // This changed value is not expected among the attributes, so the writer leaves it out
         // even though it differs from the default.
         t.tempo.microsecperquarter = 500000;
       },
       "tempo",
       {"actif", "display", "min", "max", "gap", "denominateur", "numerateur0", "numerateur1", "numerateur2"},
       {}},
      {"keyboard text places the picture", [](Tuning& t) { t.keyboardText = "k"; }, "keyboard", {"x", "y"}, {"text"}},
      {"playback with a file",
       [](Tuning& t) { t.playbackFile = "/etc/hostname"; },
       "playback",
       {"file", "type", "usetempo", "volume", "forwardmidi"},
       {}},
      {"channel programme with defaults",
       [](Tuning& t) { t.listechantuning.programme.insert(nullptr, -1); },
       "chantuning",
       {"chan"},
       {}},
      {"control change slot 2 with its value",
       [](Tuning& t) { t.listechantuning.programme.insert(nullptr, -1)->data1[2] = 5; },
       "chantuning",
       {"chan", "data12", "data22"},
       {}},
      {"preset programme leaves its channel out",
       [](Tuning& t) {
         // Channel 3 and the extension, equalizer and compressor settings are all given, yet only
         // the programme number 5 may be written once isPreset is set.
         ProgrammeRecord* p = t.listechantuning.programme.insert(nullptr, -1);
         p->isPreset = 1;
         p->chan = 3;
         p->extension = 1;
         p->equalizer = 0;
         p->compressor = 0;
         p->prog = 5;
       },
       "chantuning",
       {"prog"},
       {}},
      {"the set's name, of a preset set or not",
       [](Tuning& t) {
         // The isPreset flag of the set is left alone here: the name alone is enough to have it
         // written, ahead of the programmes.
         t.listechantuning.name = "n";
         t.listechantuning.programme.insert(nullptr, -1);
       },
       "listechantuning",
       {},
       {"name", "chantuning"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Tuning tuning;
    c.change(tuning);
    auto document = parsedText(writtenText(tuningElement(), tuning));
    ASSERT_TRUE(document);
    const wxXmlNode* element = elementIn(*document, "tuning");
    ASSERT_NE(element, nullptr);
    element = firstNamed(element, c.element);
    ASSERT_NE(element, nullptr);
    // Guards the comparisons below, which would say nothing useful about an element of another
    // name.
    ASSERT_EQ(element->GetName(), c.element);
    EXPECT_EQ(attributeNames(element), c.attributes);
    EXPECT_EQ(childNames(element), c.children);
  }
}

TEST(TuningElements, TuningsThatHoldOnlyDefaultsAreLeftOut) {
  // Each value here depends on something that is not set, such as a playback type without a
  // playback file. None of them may cause a tuning element to be written by itself.
  const std::function<void(Tuning&)> changes[] = {
      [](Tuning&) {},                         // nothing set
      [](Tuning& t) { t.playbackType = 2; },  // no file
      [](Tuning& t) { t.tempo.min = 300; },   // tempo not in force
      [](Tuning& t) { t.keyboardX = 4; },     // no picture
  };
  for (const auto& change : changes) {
    Tuning tuning;
    change(tuning);
    auto document = parsedText(writtenText(tuningElement(), tuning));
    EXPECT_EQ(elementIn(*document, "tuning"), nullptr);
  }
}

// Each case reads one tempo element into a new active tempo and checks all the dependent fields,
// so that a refused value is seen to leave its neighbours consistent too.
TEST(TuningElements, TempoReadingOrdersTheRangeAndRefusesWhatCannotDivide) {
  const struct {
    const char* attributes;
    // A range given backwards is put in order: 900 and 600 become 600 and 900. Denominators from 1
    // to 96 are accepted at both ends, while 0, 97 and -4 fall back to 4.
    int min, max, denominateur;
    // An absent numerator keeps its default, so numerateur1="3" alone gives 4, 3, 0. When the sum
    // is not positive or would overflow an int, all three return to 4, 0, 0; 3 and -3, for
    // example, add up to 0.
    std::vector<int> numerators;
    // Must always match the numerators that were kept: 2, 2 and 3 give 7, and a refused set gives
    // 4 again.
    int numeratorSum;
    // A valid value here wins over the range: with 500000 given, min and max stay at -1 although
    // the file names 400 and 600. "5e5" is not read as an integer, so that range is used and the
    // default of 1000000 stays.
    int microsecperquarter;
  } cases[] = {
      {R"(min="900" max="600")", 600, 900, 4, {4, 0, 0}, 4, 1000000},
      {R"(microsecperquarter="500000" min="400" max="600")", -1, -1, 4, {4, 0, 0}, 4, 500000},
      {R"(microsecperquarter="5e5" min="400" max="600")", 400, 600, 4, {4, 0, 0}, 4, 1000000},
      {R"(denominateur="0")", -1, -1, 4, {4, 0, 0}, 4, 1000000},
      {R"(denominateur="97")", -1, -1, 4, {4, 0, 0}, 4, 1000000},
      {R"(denominateur="-4")", -1, -1, 4, {4, 0, 0}, 4, 1000000},
      {R"(denominateur="96")", -1, -1, 96, {4, 0, 0}, 4, 1000000},
      {R"(denominateur="1")", -1, -1, 1, {4, 0, 0}, 4, 1000000},
      {R"(numerateur0="0")", -1, -1, 4, {4, 0, 0}, 4, 1000000},
      {R"(numerateur0="3" numerateur1="-3")", -1, -1, 4, {4, 0, 0}, 4, 1000000},
      {R"(numerateur0="-1")", -1, -1, 4, {4, 0, 0}, 4, 1000000},
      {R"(numerateur0="2147483647" numerateur1="1")", -1, -1, 4, {4, 0, 0}, 4, 1000000},
      {R"(numerateur0="1")", -1, -1, 4, {1, 0, 0}, 1, 1000000},
      {R"(numerateur1="3")", -1, -1, 4, {4, 3, 0}, 7, 1000000},
      {R"(numerateur0="2" numerateur1="2" numerateur2="3")", -1, -1, 4, {2, 2, 3}, 7, 1000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    TempoRecord tempo = activeTempo();
    readText(std::string("<r><tempo ") + c.attributes + "/></r>", tempoElement(), tempo);
    EXPECT_EQ(tempo.min, c.min);
    EXPECT_EQ(tempo.max, c.max);
    EXPECT_EQ(tempo.denominateur, c.denominateur);
    EXPECT_EQ(std::vector<int>(std::begin(tempo.numerateur), std::end(tempo.numerateur)), c.numerators);
    EXPECT_EQ(tempo.numeratorSum, c.numeratorSum);
    EXPECT_EQ(tempo.microsecperquarter, c.microsecperquarter);
  }
}

TEST(TuningElements, InactiveTempoReadsBackAsTheOwnersDefault) {
  Tuning tuning;
  // The name is what gets the tuning written at all; with the inactive tempo alone the element
  // would be left out and there would be nothing to read.
  tuning.name = "n";
  // Set while the tempo is inactive, so this value must not reach the file, and the tempo read
  // back equals a default one.
  tuning.tempo.min = 300;
  Tuning read;
  readText(writtenText(tuningElement(), tuning), tuningElement(), read);
  EXPECT_EQ(read.tempo.actif, 0);
  EXPECT_EQ(storedOf(read.tempo), storedOf(TempoRecord{}));
}

// The set takes 32 programmes. The sizes lie on both sides of that limit, and 40 shows that eight
// surplus programmes still give a single message.
TEST(TuningElements, ProgrammeSetsKeepUpToTheirCapacity) {
  const struct {
    int inFile;
    int kept;
    int overflowMessages;
  } cases[] = {{31, 31, 0}, {32, 32, 0}, {33, 32, 1}, {40, 32, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.inFile) + " programmes in the file");
    std::string text = "<r><tuning><listechantuning>";
    // Numbers the programmes by position, so the last one kept tells which were dropped: with 40
    // in the file it must be number 31, meaning that the first 32 stay.
    for (int i = 0; i < c.inFile; ++i) text += "<chantuning prog=\"" + std::to_string(i) + "\"/>";
    text += "</listechantuning></tuning></r>";
    LogCapture log;
    Tuning tuning;
    readText(text, tuningElement(), tuning);
    ASSERT_EQ(tuning.listechantuning.programme.count(), c.kept);
    EXPECT_EQ(tuning.listechantuning.programme.at(c.kept - 1)->prog, c.kept - 1);
    EXPECT_EQ(log.count(wxLOG_Message, "XML : chantuning overflow"), c.overflowMessages);
  }
}

TEST(TuningElements, FilesAndTheirCompanionsReadOnlyWhenPresent) {
  TempFolder folder;
  ElementContext context{folder.path().string()};
  writeFile(folder.file("here.syx"), "x");
  // The port depends on the sysex attribute being present, not on its file being found: without
  // the attribute the 3 is ignored, while with gone.syx the path is empty but the port is still
  // read.
  const struct {
    const char* text;
    std::string sysex;
    int portsysex;
  } cases[] = {
      {R"(<r><chantuning portsysex="3"/></r>)", "", 0},
      {R"(<r><chantuning sysex="here.syx" portsysex="3"/></r>)", folder.file("here.syx"), 3},
      {R"(<r><chantuning sysex="gone.syx" portsysex="3"/></r>)", "", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ProgrammeRecord programme;
    readText(c.text, chanTuningElement(), programme, context);
    EXPECT_EQ(programme.sysex, c.sysex);
    EXPECT_EQ(programme.portsysex, c.portsysex);
  }

  // A keyboard or playback element without its file empties the old one.
  Tuning tuning;
  // Old values are put in first, because on a new tuning an empty path would prove nothing about
  // clearing.
  tuning.keyboardBitmap = "old.png";
  tuning.playbackFile = "old.mid";
  readText(R"(<r><tuning><keyboard>text</keyboard><playback type="2"/></tuning></r>)", tuningElement(), tuning,
           context);
  EXPECT_EQ(tuning.keyboardBitmap, "");
  EXPECT_EQ(tuning.keyboardText, "text");
  EXPECT_EQ(tuning.playbackFile, "");
  EXPECT_EQ(tuning.playbackType, 2);
}

TEST(TuningElements, FilesThatAreNotHereAreWrittenBackAsTheDocumentHadThem) {
  TempFolder folder;
  ElementContext context{folder.path().string()};
  writeFile(folder.file("here.mid"), "x");
  const std::string text =
      R"(<r><tuning><keyboard bitmap="C:\Pics\kb.png" x="1" y="2">keys</keyboard>)"
      R"(<playback file="songs\gone.mid" type="1"/>)"
      R"(<listechantuning><chantuning sysex="D:\init.syx" portsysex="2"/></listechantuning></tuning></r>)";
  LogCapture log;
  Tuning tuning;
  readText(text, tuningElement(), tuning, context);
  // One warning for each of the picture, the playback file and the sysex file.
  EXPECT_EQ(log.count(wxLOG_Warning, "not found"), 3);
  ASSERT_EQ(tuning.listechantuning.programme.count(), 1);
  EXPECT_EQ(tuning.keyboardBitmap, "");
  EXPECT_EQ(tuning.playbackFile, "");
  EXPECT_EQ(tuning.listechantuning.programme.at(0)->sysex, "");

  // Writes the tuning afresh at each call and captures it by reference, so later changes to it
  // show up in the next document.
  auto written = [&] { return parsedText(writtenText(tuningElement(), tuning, context)); };
  {
    // The elements belong to the parsed document, so it is held in a variable for as long as they
    // are looked at.
    auto document = written();
    const wxXmlNode* element = elementIn(*document, "tuning");
    EXPECT_EQ(findChildElement(element, "keyboard")->GetAttribute("bitmap"), "C:\\Pics\\kb.png");
    const wxXmlNode* playback = findChildElement(element, "playback");
    ASSERT_NE(playback, nullptr) << "a playback element whose file is elsewhere is still written";
    EXPECT_EQ(playback->GetAttribute("file"), "songs\\gone.mid");
    EXPECT_EQ(playback->GetAttribute("type"), "1");
    const wxXmlNode* programme = findChildElement(findChildElement(element, "listechantuning"), "chantuning");
    EXPECT_EQ(programme->GetAttribute("sysex"), "D:\\init.syx");
    EXPECT_EQ(programme->GetAttribute("portsysex"), "2");
  }

  // A file chosen since replaces the kept text.
  tuning.playbackFile = folder.file("here.mid");
  // The new file lies in the document's folder and is written as a bare name. The temporary
  // document lives until the end of this statement, which is long enough for the elements taken
  // from it.
  EXPECT_EQ(findChildElement(elementIn(*written(), "tuning"), "playback")->GetAttribute("file"), "here.mid");

  // A document whose element no longer names the file forgets the kept text.
  readText(R"(<r><tuning><keyboard>keys</keyboard></tuning></r>)", tuningElement(), tuning, context);
  EXPECT_EQ(tuning.keyboardBitmapUnresolved, "");
  EXPECT_FALSE(findChildElement(elementIn(*written(), "tuning"), "keyboard")->HasAttribute("bitmap"));
}

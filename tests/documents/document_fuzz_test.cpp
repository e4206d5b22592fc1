// Damaged document files made by mutating good ones: bits flipped, bytes
// replaced, the file cut short, two files spliced, a range repeated. Whatever
// the bytes, a read either fails with an error logged, or fills a record that
// writes a text which reads back into the same text. A failing input is
// written out as hex, to be kept under fixtures/fuzz/ and replayed here.

#include <gtest/gtest.h>
#include <wx/strconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <random>
#include <sstream>

#include "documents/document_load.h"
#include "documents/hardware_document.h"
#include "documents/item_elements.h"
#include "documents/midi_file_import.h"
#include "documents/preset_lists_xml.h"
#include "documents/processor_elements.h"
#include "documents/score_document.h"
#include "documents/shortcut_elements.h"
#include "documents/solution_document.h"
#include "documents/tuning_elements.h"
#include "documents/user_document.h"
#include "engine/audio/plugin_settings_file.h"
#include "platform/plugins/plugin.h"
#include "tests/documents/document_fixtures.h"
#include "tests/documents/element_round_trip.h"
#include "tests/documents/full_materiel.h"
#include "tests/documents/full_score_document.h"
#include "tests/documents/full_utilisateur.h"
#include "tests/documents/imported_score.h"
#include "tests/documents/score_fields.h"
#include "tests/documents/stored_fields.h"
#include "tests/support/log_capture.h"
#include "tests/support/property_seeds.h"
#include "tests/support/settings_bytes.h"
#include "tests/support/smf_bytes.h"
#include "tests/support/solution_fixture.h"

namespace {

namespace fs = std::filesystem;

// Lies in the source tree, so an input added there is replayed by each later run of the KeptInputs
// tests.
const fs::path kFixtures = fs::path(SORV_TESTS_DIR) / "documents" / "fixtures" / "fuzz";

// Inputs per reader and seed: enough to reach past the container into the
// element readers, few enough for a sanitizer build.
constexpr int kInputsPerSeed = 150;

// The folder the inputs are read from, with the files that the documents'
// stored paths name, so that those resolve.
const TempFolder& inputFolder() {
  // Made on the first call and kept until the program ends, so the references to it held by
  // contexts and readers stay valid. The inputs themselves are written into this folder too.
  static const TempFolder folder = [] {
    TempFolder made;
    for (const char* name : {"kb.png", "song.mid", "init.syx", "piece.tvp"}) writeFile(made.file(name), "x");
    full_materiel::makeFiles(made);
    return made;
  }();
  return folder;
}

const ElementContext& inputContext() {
  // Writing and reading share this one context, so a path stored relative to the folder is
  // resolved against the same folder.
  static const ElementContext context{inputFolder().path().string()};
  return context;
}

template <typename List>
List firstOf(const List& list, int count) {
  // Builds a new list and leaves the given one as it is. A count above the list's length takes the
  // whole list.
  List first;
  for (int i = 0; i < std::min(count, list.count()); ++i) first.insert(list.at(i), -1);
  return first;
}

// Every field set, lists short: a mutation then lands in structure more
// often than in repeated entries.
Tuning seedTuning() {
  Tuning tuning = fullTuning();
  tuning.listechantuning.programme = firstOf(tuning.listechantuning.programme, 3);
  setTuningFiles(tuning, inputFolder());
  return tuning;
}

void trim(Tuning& tuning) { tuning.listechantuning.programme = firstOf(tuning.listechantuning.programme, 2); }

void trim(PresetList& list) {
  // The outer list is cut first, so the loop shortens only the sets that remain: at most two sets
  // of two programmes.
  list = firstOf(list, 2);
  for (ProgrammeSet* set : list) set->programme = firstOf(set->programme, 2);
}

TavuMateriel seedMateriel() {
  // The record is copied out of the pointer that make returns, so the cuts below change this copy
  // alone.
  TavuMateriel hardware = *full_materiel::make(inputFolder());
  hardware.curves = firstOf(hardware.curves, 2);
  for (ProcessorList* list : {&hardware.inputProcessors, &hardware.outputProcessors, &hardware.thruProcessors})
    *list = firstOf(*list, 2);
  hardware.shortcuts = firstOf(hardware.shortcuts, 2);
  for (BalanceList& balances : hardware.balanceLists) balances = firstOf(balances, 1);
  for (int p = 0; p < kOutputPorts; ++p) {
    trim(hardware.portTunings[p]);
    trim(hardware.portPresets[p]);
  }
  return hardware;
}

TavuUtilisateur seedUtilisateur() {
  TavuUtilisateur user = *fullUtilisateur();
  trim(user.progs);
  trim(user.tuning);
  user.curves = firstOf(user.curves, 2);
  user.listesequence = firstOf(user.listesequence, 1);
  user.listemapping = firstOf(user.listemapping, 1);
  return user;
}

TavuPartition seedPartition() {
  std::unique_ptr<TavuPartition> score = full_score::make(3, 4);
  score->curves = firstOf(score->curves, 2);
  trim(score->tuning);
  return *score;
}

Selecteur seedSelecteur() {
  Selecteur selecteur = fullSelecteur();
  selecteur.listechord = firstOf(selecteur.listechord, 2);
  return selecteur;
}

// Serves both sequences and mappings, which share these three members. The item is taken by value,
// so the caller's record is not changed.
template <typename Triggered>
Triggered seedTriggered(Triggered item) {
  item.listechord = firstOf(item.listechord, 2);
  item.selecteur = seedSelecteur();
  item.tuning = seedTuning();
  return item;
}

// One reader under test: the element it reads from a file, its seeds, and
// the property checked on a successful read.
struct FuzzedReader {
  // Becomes part of the test name and of the kept file's first line. It must be unique and use
  // letters, digits or underscores, and renaming a reader makes the inputs kept under the old name
  // fail to find it.
  std::string name;
  // The element looked for under the root. It plays no part for readers that take the file itself.
  std::string element;
  // Must hold at least one seed, since the test picks one by the remainder of a division by their
  // number.
  std::vector<std::string> seeds;
  std::function<void(const wxXmlNode& element)> roundTrip;
  // Readers that take the file itself check it whole instead.
  std::function<void(const std::string& path)> readFile = nullptr;
};

template <typename R>
std::function<void(const wxXmlNode&)> roundTripOf(const ElementDescription<R>& description) {
  // The description is captured by reference and must outlive the function, which is kept for the
  // whole run. The file's own text is not compared, because damaged values may be read as
  // something else. What has to hold is that the first written text, read and written again, comes
  // out the same.
  return [&description](const wxXmlNode& element) {
    R fresh;
    readElement(&element, description, fresh, inputContext());
    std::string text = writtenText(description, fresh, inputContext());
    R again;
    readText(text, description, again, inputContext());
    EXPECT_EQ(writtenText(description, again, inputContext()), text);
  };
}

template <typename R>
FuzzedReader elementReader(const ElementDescription<R>& description, const R& full) {
  // Two seeds: a record with its fields set, and a default one that exercises the reader with
  // little or nothing stored.
  return {description.name,
          description.name,
          {writtenText(description, full, inputContext()), writtenText(description, R{}, inputContext())},
          roundTripOf(description)};
}

// The text must declare encoding="UTF-8" in exactly this form, or replace throws. The result has
// no byte order mark, so the UTF-16 seeds add theirs in front.
std::string reencoded(const std::string& utf8, const char* encoding, const wxMBConv& conversion) {
  std::string text = utf8;
  const std::string declared = "encoding=\"UTF-8\"";
  text.replace(text.find(declared), declared.size(), std::string("encoding=\"") + encoding + "\"");
  wxCharBuffer bytes = wxString::FromUTF8(text).mb_str(conversion);
  // The length is passed because UTF-16 text is full of zero bytes, and a plain C string would end
  // after the first '<'.
  return std::string(bytes.data(), bytes.length());
}

// The tuning document in every container and encoding a file comes in.
std::vector<std::string> containerSeeds() {
  std::string utf8 = writtenText(tuningElement(), seedTuning(), inputContext());
  // The name under which inputs are written to disk, so the entry is the file's own one.
  const std::string entry = "doc.tvt";
  // The writer adds a data descriptor only to an entry that outgrows its
  // first buffer.
  std::string padded = utf8;
  padded.insert(padded.find("<tuning"), "<!--" + std::string(300000, 'x') + "-->");
  return {utf8,
          "\xEF\xBB\xBF" + utf8,
          "\xFF\xFE" + reencoded(utf8, "UTF-16", wxMBConvUTF16LE()),
          "\xFE\xFF" + reencoded(utf8, "UTF-16", wxMBConvUTF16BE()),
          reencoded(utf8, "ISO-8859-1", wxCSConv("ISO-8859-1")),
          reencoded(utf8, "windows-1252", wxCSConv("windows-1252")),
          makeZip({{entry, utf8}}, {.method = wxZIP_METHOD_STORE}),
          makeZip({{entry, utf8}}),
          makeZip({{entry, padded}}, {.dataDescriptor = true}),
          makeZip({{entry, utf8}}, {.zip64 = true}),
          makeFullZip64(entry, utf8)};
}

FuzzedReader presetFileReader() {
  // Presets are written and read by a pair of functions instead of an element description, so this
  // reader brings its own round trip with the same rule: the text written from what was read must
  // survive a second read.
  PresetList presets = fullPresetList();
  trim(presets);
  return {"presets",
          "progs",
          {documentText([&](wxXmlNode* root) { writeProgs(root, presets, inputContext()); })},
          [](const wxXmlNode& element) {
            PresetList list;
            readProgs(&element, list, inputContext());
            auto written = [](const PresetList& l) {
              return documentText([&](wxXmlNode* root) { writeProgs(root, l, inputContext()); });
            };
            PresetList again;
            // The parsed document is held in a variable because the element passed to the next
            // call belongs to it.
            std::unique_ptr<wxXmlDocument> parsed = parsedText(written(list));
            readProgs(findChildElement(parsed->GetRoot(), "progs"), again, inputContext());
            EXPECT_EQ(written(again), written(list));
          }};
}

// Whatever a solution file holds, the root names only files that are here.
FuzzedReader solutionReader() {
  TavuSolution named;
  named.filescore = inputFolder().file("piece.tvp");
  named.filehardware = inputFolder().file("joystick.so");
  return {"solution",
          "solution",
          {documentText([&](wxXmlNode* root) { writeSolution(root, &named, inputFolder().path().string()); })},
          nullptr,
          [](const std::string& path) {
            // The capture is set up here because a reader that takes the path is called before the
            // common one is made.
            LogCapture log;
            std::unique_ptr<TavuSolution> root = readSolutionFile(path);
            if (!root) {
              EXPECT_GE(log.count(wxLOG_Error, path), 1) << "a refused file is reported";
              return;
            }
            // An empty path means that no file is named. Any other must exist, even if the
            // mutation hit the stored path.
            for (const std::string* file : {&root->filehardware, &root->fileuser, &root->filemapper, &root->filescore})
              EXPECT_TRUE(file->empty() || fs::exists(*file)) << *file;
          }};
}

// Whatever a beginner list holds, at most eight entries, each naming a score
// that is here or none.
FuzzedReader beginnerListReader() {
  std::string entries;
  // The info text is in a raw string, so its \n stays a backslash and an n in the file and is no
  // line break.
  for (const char* name : {"a", "b", "c"})
    entries += std::string("<filescore file=\"piece.tvp\" name=\"") + name + R"(" info="one\ntwo"/>)";
  return {"beginner",
          "beginner",
          {R"(<?xml version="1.0" encoding="UTF-8"?><list><beginner>)" + entries + "</beginner></list>"},
          nullptr,
          [](const std::string& path) {
            // Each input gets its own solution, so entries loaded from an earlier file cannot make
            // a later one pass or fail.
            ScopedSolution solution;
            if (!loadBeginnerListXml(path)) {
              // A refused list must leave no entries behind, not just return false.
              EXPECT_EQ(currentSolution->beginnerList.count, 0);
              return;
            }
            const BeginnerList& list = currentSolution->beginnerList;
            // These two end the check when the count is out of range, because the loop below uses
            // it to index the file array.
            ASSERT_GE(list.count, 0);
            ASSERT_LE(list.count, BeginnerList::kEntries);
            for (int i = 0; i < list.count; ++i) EXPECT_TRUE(list.file[i].empty() || fs::exists(list.file[i]));
          }};
}

// A plug-in's settings file of each kind: whatever the bytes, it is applied
// within the plug-in's own counts or refused with a message.
FuzzedReader pluginSettingsReader() {
  auto text = [](const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
  const Bytes chunk = {1, 2, 3, 4, 5, 6, 7, 8};
  return {"pluginsettings",
          "",
          {text(programFile(kInstrumentId, "Init", {0.25f, 0.75f})), text(programChunkFile("Chunk", chunk)),
           text(bankFile({{"One", {0.1f, 0.2f}}, {"Two", {0.3f, 0.4f}}, {"Three", {0.5f, 0.6f}}})),
           text(bankChunkFile(chunk))},
          nullptr,
          [](const std::string& path) {
            // Loaded once and shared by all inputs, so the state left by one settings file is
            // still there when the next is applied. The program number must therefore stay in
            // range after any series of files, accepted or refused.
            static const std::unique_ptr<platform::plugins::Plugin> plugin = [] {
              platform::Problem error;
              return platform::plugins::Plugin::load(SORV_TINY_INSTRUMENT, 48000, 64, error);
            }();
            ASSERT_NE(plugin, nullptr);
            LogCapture log;
            if (!loadVstSettingsFile(path, plugin.get())) {
              EXPECT_GE(log.count(wxLOG_Error, path), 1);
            }
            // Checked after a refusal too: a file turned down halfway must not leave a program
            // number outside the plug-in's own count.
            EXPECT_GE(plugin->program(), 0);
            EXPECT_LT(plugin->program(), plugin->info().numPrograms);
          }};
}

// Whatever a MIDI file holds, a score within its limits is imported, or the
// file is refused with an error and the score left as it was.
FuzzedReader midiFileReader() {
  auto text = [](const SmfBytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
  // The events of two bytes have no status byte and rely on running status, here the note-on
  // before them. The note-on with velocity 0 ends pitch 64, so both ways of ending a note are
  // covered.
  const SmfBytes chord = smfJoined({smfNoteOn(0, 60), smfEvent(0, {64, 90}), smfEvent(0, {67, 80}), smfNoteOff(96, 60),
                                    smfEvent(0, {0x90, 64, 0}), smfNoteOff(48, 67)});
  // The tempo bytes are microseconds per quarter note: 07 A1 20 is 500,000, or 120 beats a minute,
  // and 06 1A 80 is 400,000, or 150. The time signature stores its denominator as a power of two,
  // so 6 and 3 mean 6/8.
  const SmfBytes tempoMap =
      smfJoined({smfText(0, 0x03, "Tempo"), smfText(0, 0x02, "(c)"), smfMeta(0, 0x51, {0x07, 0xA1, 0x20}),
                 smfMeta(0, 0x58, {6, 3, 24, 8}), smfMeta(0, 0x59, {0xFE, 1}), smfMeta(192, 0x51, {0x06, 0x1A, 0x80})});
  const SmfBytes texts = smfJoined({smfEvent(0, {0xF0, 3, 0x7E, 0x7F, 0xF7}), smfText(0, 0x01, "a"),
                                    smfText(0, 0x06, "m"), smfEvent(10, {0xC0, 5}), chord, smfMeta(0, 0x2F, {})});
  return {"midifile",
          "",
          {text(smfFile(0, 96, {chord})), text(smfFile(1, 480, {tempoMap, texts, chord}))},
          nullptr,
          [](const std::string& path) {
            ScopedSolution solution;
            const TavuPartition* before = currentSolution->score.get();
            // Pointer and copy check different things after a refusal: that the same score object
            // is still in place, and that nothing inside it was changed on the way.
            const std::unique_ptr<TavuPartition> copy = clonePartition(before);
            LogCapture log;
            if (importStandardMidiFile(path)) {
              EXPECT_TRUE(soundImportedScore(*currentSolution->score));
              EXPECT_EQ(log.count(wxLOG_Error, ""), 0) << "an imported file is whole";
              return;
            }
            EXPECT_GE(log.count(wxLOG_Error, path), 1) << "a refused file is reported";
            ASSERT_EQ(currentSolution->score.get(), before);
            expectSame(*copy, *before);
          }};
}

ProcessorRecord seedProcessor() {
  ProcessorRecord processor;
  processor.name = "proc";
  processor.actif = 0;
  processor.port = 2;
  processor.type = 3;
  processor.chan = 4;
  processor.data1 = 60;
  processor.data2 = 100;
  processor.pitchminmax = 1;
  processor.cancel = 1;
  processor.slider = 1;
  processor.chandest = 5;
  processor.typedest = 2;
  processor.data1dest = 61;
  processor.data2dest = 90;
  processor.nrfx1 = 1;
  return processor;
}

BalanceRecord seedBalance() {
  BalanceRecord balance;
  balance.name = "bal";
  balance.chan = 3;
  // The lowest and highest MIDI pitches and one between, so both ends of the arrays hold a value.
  for (int pitch : {0, 60, 127}) {
    balance.minimum[pitch] = 10;
    balance.maximum[pitch] = 100;
  }
  return balance;
}

ShortcutSet seedShortcuts() {
  ShortcutSet set;
  set.veloduration = 20;
  set.veloamplifier = 120;
  for (int i = 0; i < 3; ++i) {
    // The insert returns the new record, which is filled in place. The three get keys 65 to 67,
    // modifiers 0 to 2 and pitches 60 to 62.
    ShortcutRecord* key = set.shortcuts.insert(nullptr, -1);
    key->key = 65 + i;
    key->modifier = i;
    key->pitch = 60 + i;
    key->velo = 90;
  }
  return set;
}

const std::vector<FuzzedReader>& readers() {
  // Built on the first call and then shared, so references to readers stay valid during the run.
  // Nothing called while it is being built may call readers() or mutated(), which would enter the
  // same initialization again.
  static const std::vector<FuzzedReader> all = [] {
    // One tuning supplies the seeds for its parts as well. Its first channel programme is taken
    // further down, so that list must not be empty.
    Tuning tuning = seedTuning();
    return std::vector<FuzzedReader>{
        {"container", "tuning", containerSeeds(), roundTripOf(tuningElement())},
        elementReader(propageElement(), fullParams(3)),
        elementReader(noteElement(), fullNote(3)),
        elementReader(chordElement(), fullChord(1, 3)),
        elementReader(selecteurElement(), seedSelecteur()),
        elementReader(sequenceElement(), seedTriggered(fullSequence(1))),
        elementReader(mappingElement(), seedTriggered(fullTriggered<MappingRecord>(1))),
        elementReader(tuningElement(), tuning),
        elementReader(tempoElement(), tuning.tempo),
        elementReader(chanTuningListElement(), tuning.listechantuning),
        elementReader(chanTuningElement(), *tuning.listechantuning.programme.at(0)),
        elementReader(processElement(), seedProcessor()),
        elementReader(balanceElement(), seedBalance()),
        elementReader(keyListElement<ShortcutSet>(EmptyKeyList::omitted), seedShortcuts()),
        elementReader(materielElement(), seedMateriel()),
        elementReader(utilisateurElement(), seedUtilisateur()),
        elementReader(partitionElement(), seedPartition()),
        presetFileReader(),
        solutionReader(),
        beginnerListReader(),
        pluginSettingsReader(),
        midiFileReader(),
    };
  }();
  return all;
}

// The name comes from a test parameter or from the first line of a kept file. An unknown one
// throws, so a kept input cannot be skipped unnoticed.
const FuzzedReader& readerNamed(const std::string& name) {
  for (const FuzzedReader& reader : readers())
    if (reader.name == name) return reader;
  throw std::invalid_argument("no reader " + name);
}

// One to four mutations of `bytes`; splices take their second part from any
// seed of any reader.
std::string mutated(std::string bytes, std::mt19937& random) {
  // Both ends are included, so pick(0, size) can return the position just past the last byte.
  auto pick = [&](std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(random);
  };
  // Bytes that XML and ZIP headers give a meaning.
  static const char kMeaningfulBytes[] = "<>/=\"'&;!?-[]#x0 \n\0\xFF\x80PK\x01\x02\x03\x04\x05\x06";
  // The explicit length keeps the zero byte in the middle, and the one taken off is the
  // terminator.
  static const std::string kMeaningful(kMeaningfulBytes, sizeof kMeaningfulBytes - 1);
  for (std::size_t n = pick(1, 4); n > 0; --n) {
    std::size_t size = bytes.size();
    // May equal the size, also when an earlier cut left nothing. Flips and replacements check for
    // that, while a cut there changes nothing and a splice there appends.
    std::size_t at = pick(0, size);
    // Eight equally likely draws: flips, replacements and splices have two each, the cut and the
    // repeated range one each.
    switch (pick(0, 7)) {
      case 0:
      case 1:
        if (at < size) bytes[at] = static_cast<char>(bytes[at] ^ (1 << pick(0, 7)));
        break;
      case 2:
      case 3:
        // Half of the replacements take a byte with a meaning in the formats, the other half any
        // value from 0 to 255.
        if (at < size) bytes[at] = pick(0, 1) ? kMeaningful[pick(0, kMeaningful.size() - 1)] : char(pick(0, 255));
        break;
      case 4:
        bytes.resize(at);
        break;
      case 5:
      case 6: {
        // The second part may come from another format, for example the tail of a MIDI file behind
        // the start of an XML one.
        const std::vector<FuzzedReader>& all = readers();
        const std::vector<std::string>& seeds = all[pick(0, all.size() - 1)].seeds;
        const std::string& other = seeds[pick(0, seeds.size() - 1)];
        bytes = bytes.substr(0, at) + other.substr(pick(0, other.size()));
        break;
      }
      default: {
        std::size_t from = pick(0, size);
        // The length is limited to what follows the start of the range, and may be zero. The range
        // is copied before it is inserted, so it can land inside itself.
        bytes.insert(pick(0, size), bytes.substr(from, pick(0, size - from)));
        break;
      }
    }
  }
  return bytes;
}

// Either a clean refusal or a record whose text is stable.
void expectReadOrRefused(const FuzzedReader& reader, const std::string& bytes) {
  // The same path for every input: each write replaces the last one, and the ZIP seeds depend on
  // this file name for their own entry.
  std::string path = inputFolder().file("doc.tvt");
  writeFile(path, bytes);
  // Such readers do their own opening and capturing, so nothing below applies to them.
  if (reader.readFile) return reader.readFile(path);
  LogCapture log;
  OpenedDocument opened = openDocumentFile(path, reader.element);
  if (!opened.xml) {
    EXPECT_GE(log.count(wxLOG_Error, path), 1) << "a refused file is reported";
    return;
  }
  ASSERT_NE(opened.element, nullptr);
  reader.roundTrip(*opened.element);
}

std::string hexLines(const std::string& bytes) {
  std::ostringstream out;
  // The fill lasts, but the width applies to one output only and is set again for each byte. The
  // cast to unsigned char makes E9 print as e9 and not as a negative number with leading f digits.
  out << std::hex << std::setfill('0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    out << std::setw(2) << int(static_cast<unsigned char>(bytes[i])) << ((i + 1) % 32 == 0 ? "\n" : "");
  // Lines hold 32 bytes, or 64 digits. When the size is a multiple of 32 this newline adds an
  // empty line, which fromHex skips.
  return out.str() + "\n";
}

// Turns the text of hexLines back into bytes: "3c3f" becomes "<?". Comment lines are skipped,
// which lets the remaining header of a kept file pass through. An odd digit at the end of a line
// is dropped, and text that is not hex makes stoi throw.
std::string fromHex(std::istream& in) {
  std::string bytes;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    for (std::size_t i = 0; i + 1 < line.size(); i += 2)
      bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// Written before the input is read, so that a crash keeps it too; removed
// once every input of the seed passed.
fs::path keep(const std::string& reader, unsigned seed, int input, const std::string& bytes) {
  // Goes to the working directory. Reader and seed are in the name, so tests running side by side
  // do not overwrite each other, and each input replaces the previous one of its own test.
  fs::path kept = fs::absolute("document_fuzz_" + reader + "_" + std::to_string(seed) + ".txt");
  std::ofstream out(kept);
  // The first line must begin with "# reader " and the name, because the replay reads the reader
  // from it. The stream closes on return, so the file is complete before the input is tried.
  out << "# reader " << reader << "\n# seed " << seed << " input " << input << "\n" << hexLines(bytes);
  return kept;
}

using ReaderAndSeed = std::tuple<std::string, unsigned>;

class MutatedDocuments : public testing::TestWithParam<ReaderAndSeed> {};

TEST_P(MutatedDocuments, ReadCleanlyOrAreRefusedWithAnError) {
  auto [name, seed] = GetParam();
  const FuzzedReader& reader = readerNamed(name);
  // The generator is the same everywhere, but the standard leaves the distributions' results to
  // each library. A seed may thus give other inputs on another platform, which is a reason to keep
  // the bytes and not just the seed.
  std::mt19937 random(seed);
  fs::path kept;
  // Stops at the first failure, so the kept file holds the input that failed and is not
  // overwritten by the next.
  for (int input = 0; input < kInputsPerSeed && !HasFailure(); ++input) {
    // Takes the seeds in turn. The container reader has 11, so with 150 inputs the first seven are
    // used 14 times and the others 13.
    const std::string& base = reader.seeds[input % reader.seeds.size()];
    std::string bytes = mutated(base, random);
    kept = keep(name, seed, input, bytes);
    expectReadOrRefused(reader, bytes);
    if (HasFailure())
      ADD_FAILURE() << "seed " << seed << ", input " << input << ": kept in " << kept << ", to be added to "
                    << kFixtures;
  }
  if (!HasFailure()) fs::remove(kept);
}

// One test for each pair of reader and seed, so a failure names both and the pair can be run
// alone.
std::vector<ReaderAndSeed> readersAndSeeds() {
  std::vector<ReaderAndSeed> cases;
  for (const FuzzedReader& reader : readers())
    for (unsigned seed : propertySeeds(100, 2)) cases.emplace_back(reader.name, seed);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MutatedDocuments, testing::ValuesIn(readersAndSeeds()),
                         [](const testing::TestParamInfo<ReaderAndSeed>& info) {
                           // Reader "tuning" with seed 7 gives "tuning_7".
                           return std::get<0>(info.param) + "_" + std::to_string(std::get<1>(info.param));
                         });

std::vector<fs::path> keptInputs() {
  std::vector<fs::path> files;
  // A missing folder means no kept inputs, whereas the iterator would throw.
  if (!fs::exists(kFixtures)) return files;
  for (const fs::directory_entry& file : fs::directory_iterator(kFixtures)) files.push_back(file.path());
  // The order of a directory listing is unspecified, and sorting keeps the order of the tests the
  // same between runs.
  std::sort(files.begin(), files.end());
  return files;
}

class KeptInputs : public testing::TestWithParam<fs::path> {};

TEST_P(KeptInputs, StillReadCleanlyOrAreRefusedWithAnError) {
  std::ifstream in(GetParam());
  std::string first;
  std::getline(in, first);
  ASSERT_EQ(first.rfind("# reader ", 0), 0u);
  std::string bytes = fromHex(in);
  // The prefix checked above has 9 characters, so the rest of the line is the reader's name. The
  // input then goes through the same check as a new one.
  expectReadOrRefused(readerNamed(first.substr(9)), bytes);
}

// The folder is empty until an input fails.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KeptInputs);
// The file name without its extension becomes the test name, so added files must keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, KeptInputs, testing::ValuesIn(keptInputs()),
                         [](const testing::TestParamInfo<fs::path>& info) { return info.param.stem().string(); });

}  // namespace

// The documents a new user starts from: the committed files are what the
// generator writes, each loads and saves back unchanged, the preset lists
// hold what they name, and with them a key sounds once on every output and
// an imported MIDI file plays at once from the keys.

#include "tools/default_documents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "documents/document_container.h"
#include "documents/hardware_document.h"
#include "documents/preset_lists_xml.h"
#include "documents/translator_document.h"
#include "documents/user_document.h"
#include "documents/document_loads.h"
#include "engine/audio/synth_port.h"
#include "engine/hardware_startup.h"
#include "engine/interpreter/note_names.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/score/score_play.h"
#include "platform/sound/soundfont_synth.h"
#include "tests/documents/document_fixtures.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/midi_input_fixture.h"
#include "tests/support/solution_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tiny_midi_file.h"

namespace {
std::string resource(const char* name) { return std::string(SORV_RESOURCES) + "/" + name; }

// A text that cannot be read marks the test as failed but does not stop it, as ASSERT cannot be
// used in a function that returns a value.
std::string documentText(const std::string& path) {
  std::string text;
  EXPECT_TRUE(readDocumentText(path, text)) << path;
  return text;
}

// Loads the hardware, user and translator documents into the current solution. The first that
// fails ends the function, and the ones after it are not loaded.
void loadDefaultDocuments() {
  bool allDevicesFound = false;
  ASSERT_TRUE(loadMaterielXml(resource(kDefaultHardwareFile), allDevicesFound));
  EXPECT_TRUE(allDevicesFound);
  ASSERT_TRUE(loadUtilisateurXml(resource(kDefaultUserFile)));
  ASSERT_TRUE(loadTranslateurXml(resource(kDefaultTranslatorFile)));
}

// bank, programme, name
using Preset = std::tuple<int, int, std::string>;

// Flattens the sets of a list into one sorted vector, so that neither the grouping nor the order
// in the file matters to a comparison.
std::vector<Preset> presetsOf(const PresetList& list) {
  std::vector<Preset> presets;
  for (const ProgrammeSet* set : list) {
    EXPECT_FALSE(set->name.empty());
    for (const ProgrammeRecord* programme : set->programme)
      presets.emplace_back(programme->bank, programme->prog, programme->name);
  }
  // Tuples compare by bank, then programme, then name, so entries with bank -1 come first.
  std::ranges::sort(presets);
  return presets;
}

// The log is captured from the start of each test, so a test can demand that nothing at all was
// logged.
class DefaultDocuments : public SolutionTest {
 protected:
  TempFolder folder;
  LogCapture log;
};

TEST_F(DefaultDocuments, TheCommittedFilesAreWhatTheGeneratorWrites) {
  TavuSolution* root = currentSolution;
  ASSERT_TRUE(writeDefaultDocuments(folder.path().string()));
  // The generator must leave the program's current solution in place, or the tests and code after
  // it would work on another one.
  EXPECT_EQ(currentSolution, root);
  // The same count as the list, and each listed name read below: no file is missing and none is
  // extra.
  EXPECT_EQ(folder.names().size(), kDefaultDocumentFiles.size());
  for (const char* name : kDefaultDocumentFiles) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(isZipFile(resource(name)));
    // The texts are compared and not the archives, whose entries carry the date of their saving
    // and so differ from run to run.
    EXPECT_EQ(documentText(folder.file(name)), documentText(resource(name)));
  }
  EXPECT_TRUE(log.records().empty());
}

TEST_F(DefaultDocuments, EachLoadsAndSavesBackTheSameXml) {
  loadDefaultDocuments();
  // The saves write to the paths held in the solution. Without these lines they would not go to
  // the temporary folder, where the comparison looks for them.
  currentSolution->filehardware = folder.file(kDefaultHardwareFile);
  currentSolution->fileuser = folder.file(kDefaultUserFile);
  currentSolution->filemapper = folder.file(kDefaultTranslatorFile);
  ASSERT_TRUE(saveMaterielXml(false));
  ASSERT_TRUE(saveUtilisateurXml(false));
  ASSERT_TRUE(saveTranslateurXml(false));
  // The preset lists are not part of the solution: each is loaded into an object of its own and
  // saved from there.
  for (const char* name : {kGeneralMidiPresetsFile, kSoundfontPresetsFile}) {
    auto list = loadPresetsXml(resource(name));
    ASSERT_TRUE(list) << name;
    ASSERT_TRUE(savePresetsXml(folder.file(name), list.get()));
  }
  for (const char* name : kDefaultDocumentFiles) {
    SCOPED_TRACE(name);
    EXPECT_EQ(documentText(folder.file(name)), documentText(resource(name)));
  }
  EXPECT_TRUE(log.records().empty());
}

TEST_F(DefaultDocuments, TheHardwareTakesWhatTheMachineHasAndTheDefaultFont) {
  loadDefaultDocuments();
  for (int port = 0; port < kMidiOutDevices; ++port) {
    EXPECT_EQ(hardware().midiInDevice[port], kAnyFreeDevice) << port;
    EXPECT_EQ(hardware().midiOutDevice[port], -1) << port;
  }
  EXPECT_EQ(hardware().porton[kSynthPort], 1);
  EXPECT_EQ(hardware().bassmidisf2, "");
  EXPECT_EQ(hardware().bassasio, -1);
}

TEST_F(DefaultDocuments, TheGeneralMidiListHoldsTheProgrammesOfBank0) {
  auto list = loadPresetsXml(resource(kGeneralMidiPresetsFile));
  ASSERT_TRUE(list);
  std::vector<Preset> presets = presetsOf(*list);
  ASSERT_EQ(presets.size(), 128u);
  std::map<int, std::string> names;
  for (const auto& [bank, programme, name] : presets) {
    EXPECT_EQ(bank, 0) << name;
    EXPECT_FALSE(name.empty()) << programme;
    // emplace ignores a number that is already in the map, so a programme listed twice would leave
    // fewer than 128 names. With 128 of them between 0 and 127, each number occurs exactly once.
    names.emplace(programme, name);
  }
  ASSERT_EQ(names.size(), 128u) << "each programme once";
  EXPECT_EQ(names.begin()->first, 0);
  EXPECT_EQ(names.rbegin()->first, 127);
  EXPECT_EQ(names[0], "Acoustic Grand Piano");
  EXPECT_EQ(names[40], "Violin");
  EXPECT_EQ(names[127], "Gunshot");
}

TEST_F(DefaultDocuments, TheSoundfontListNamesEveryPresetOfTheDefaultFont) {
  platform::sound::SoundfontInfo font;
  ASSERT_TRUE(platform::sound::readSoundfontInfo(kDefaultSoundfont, font));
  // The kits of bank 128 are listed without a bank: the synthesiser plays
  // them on its percussion channel whatever bank was selected.
  std::vector<Preset> expected;
  for (const platform::sound::SoundfontPreset& preset : font.presetHeaders)
    expected.emplace_back(preset.bank == 128 ? -1 : preset.bank, preset.programme, preset.name);
  // Sorted after the bank is changed, because -1 moves the kits from the end of the list to its
  // front.
  std::ranges::sort(expected);
  auto list = loadPresetsXml(resource(kSoundfontPresetsFile));
  ASSERT_TRUE(list);
  std::vector<Preset> presets = presetsOf(*list);
  EXPECT_EQ(presets, expected);
  // What the font holds, known apart from our reader.
  EXPECT_EQ(font.presets, 136);
  // A few presets written out by hand, two melodic and two kits, guard against a reader that gets
  // both sides wrong in the same way.
  EXPECT_THAT(presets, testing::IsSupersetOf({Preset{0, 0, "Piano 1"}, Preset{0, 127, "Gun Shot"},
                                              Preset{-1, 0, "Standard"}, Preset{-1, 48, "Orchestra"}}));
}

class DefaultDocumentsPlay : public MidiInputTest {
 protected:
  // The documents are loaded in the constructor so that a derived fixture's constructor can
  // already import a score on top of them. A second output is opened so that the tests can compare
  // two ports.
  DefaultDocumentsPlay() {
    loadDefaultDocuments();
    // EXPECT and not ASSERT, which returns and therefore cannot be used in a constructor.
    EXPECT_TRUE(openMidiOutPort(1, 1, 0));
    settle();
  }
};

TEST_F(DefaultDocumentsPlay, AKeySoundsOnceOnEachOpenPort) {
  const std::vector<MidiMsg> key{makeMidiMsg(0x90, 60, 100), makeMidiMsg(0x80, 60, 0)};
  play({key[0], key[1]});
  // The whole list is compared, so a key that was sent twice, as itself and again through a voice,
  // would fail here.
  EXPECT_EQ(sentTo(0), key);
  EXPECT_EQ(sentTo(1), key);
}

// A file as a sequencer writes it: its first group is not at tick 0 and
// two of its notes start together.
class DefaultDocumentsScore : public DefaultDocumentsPlay {
 protected:
  DefaultDocumentsScore() {
    // The note-ons make four groups: 60 at tick 240, 64 with 67 at 480, 65 at 960 and 72 at 1440.
    // Each later group starts on the tick where the one before it is released.
    writeTinyMidiFile(folder.file("song.mid"), {{240, {0x90, 60, 90}},
                                                {480, {0x80, 60, 0}},
                                                {480, {0x90, 64, 90}},
                                                {480, {0x90, 67, 90}},
                                                {960, {0x80, 64, 0}},
                                                {960, {0x80, 67, 0}},
                                                {960, {0x90, 65, 90}},
                                                {1440, {0x80, 65, 0}},
                                                {1440, {0x90, 72, 90}},
                                                {1920, {0x80, 72, 0}}});
    EXPECT_TRUE(importMidiFileLocked(folder.file("song.mid")));
    settle();
  }
  ~DefaultDocumentsScore() override {
    // The place in the score is kept in globals that outlive the fixture; the next test would
    // otherwise begin where this one stopped.
    scorePlayState = {};
    lastScoreVoice = -1;
  }

  // The pitches a press and release of the key sent out, a second after
  // the last press: no bounce.
  std::vector<int> pressAndRelease(int key) {
    fake->advance(1000);
    std::vector<int> pitches;
    for (MidiMsg msg : play({makeMidiMsg(0x90, key, 100), makeMidiMsg(0x80, key, 0)}))
      if (isNoteOnMsg(msg)) pitches.push_back(midiMsgData1(msg));
    return pitches;
  }

  TempFolder folder;
};

TEST_F(DefaultDocumentsScore, AnyKeyOrShortcutPlaysTheNextGroup) {
  // Two keys far apart and then the same one again, none of them a pitch of the file: the key
  // pressed must not matter, nor its repetition.
  std::vector<int> keys{30, 100, 100};
  for (const ShortcutRecord* shortcut : hardware().shortcuts) keys.push_back(shortcut->pitch);
  // Press 0 on key 30 sounds 60, press 1 sounds 64 and 67, press 2 sounds 65, and press 3, the
  // first shortcut, sounds 72. From press 4 on nothing may sound.
  const std::vector<std::vector<int>> groups{{60}, {64, 67}, {65}, {72}};
  for (size_t press = 0; press < keys.size(); ++press) {
    SCOPED_TRACE(testing::Message() << "press " << press << " of key " << keys[press]);
    std::vector<int> sounded = pressAndRelease(keys[press]);
    // The notes of a chord may be sent in either order, so they are sorted before the comparison.
    std::ranges::sort(sounded);
    if (press < groups.size())
      EXPECT_EQ(sounded, groups[press]);
    else
      EXPECT_TRUE(sounded.empty()) << "the score is over: keys play nothing";
  }
  // Three MIDI keys are given, so reaching 4 + 2 = 6 takes at least three shortcuts: one to play
  // the last group and two to find the score over.
  EXPECT_GE(keys.size(), groups.size() + 2) << "the computer keyboard has keys that play";
}

TEST_F(DefaultDocumentsScore, TheCommandSummaryNamesTheKeysAndShortcuts) {
  // Each summary must name the shortcuts of its own voice and leave out those of the other: H and
  // L belong to the first, A and G to the second.
  const std::string upper = formatItemSummary(&user().voice[0], false, &hardware().shortcuts, 0);
  const std::string lower = formatItemSummary(&user().voice[1], false, &hardware().shortcuts, 0);
  EXPECT_THAT(upper, testing::AllOf(testing::HasSubstr("[H]"), testing::HasSubstr("[L]"),
                                    testing::Not(testing::HasSubstr("[A]"))));
  EXPECT_THAT(lower, testing::AllOf(testing::HasSubstr("[A]"), testing::HasSubstr("[G]"),
                                    testing::Not(testing::HasSubstr("[H]"))));
}

// A new user's first notes were barely heard: the home row played at 64 and
// the synthesiser left a piano note near -40 dBFS.
TEST_F(DefaultDocumentsPlay, TheHomeRowSoundsAtANormalLoudnessOnTheDefaultSynthesiser) {
  // Sound is rendered when the test pulls it, so the measurement needs no sound device.
  ScopedOfflineAudio audio;
  AudioInputRows none{};
  none.inputChannel.fill(-1);
  const TavuMateriel& hw = hardware();
  ASSERT_TRUE(initAudio(0, hw.bassasio, 0, false, none, hw.vol[kAudioInstrumentPort], hw.audioVol));
  // Font, sustain and volume are taken from the loaded hardware document, so the loudness measured
  // is the one its settings give.
  ASSERT_TRUE(openSynthPort(hw.bassmidisf2.empty() ? kDefaultSoundfont : hw.bassmidisf2, 0, 0, hw.bassddbsustain,
                            hw.vol[kSynthPort]));
  const ShortcutRecord* key = nullptr;
  for (const ShortcutRecord* shortcut : hw.shortcuts) {
    // Every shortcut has to stay in this range, not only the one played below.
    EXPECT_GE(shortcut->velo, 90) << "key " << shortcut->key;
    EXPECT_LE(shortcut->velo, 110) << "key " << shortcut->key;
    if (shortcut->pitch == 60) key = shortcut;
  }
  ASSERT_TRUE(key) << "middle C on the home row";
  // What is rendered before the note is thrown away, so the peak comes from the note alone.
  audio.offline->pull(4800);
  play({makeMidiMsg(0x90, key->pitch, key->velo)});
  step(10);
  float peak = 0;
  for (float sample : audio.offline->pull(48000)) peak = std::max(peak, std::abs(sample));
  // Full scale is 0 dBFS, so the limits below ask for a peak between 0.1 (-20) and about 0.71
  // (-3). The floor of 1e-9 keeps silence from taking the logarithm of 0 and gives -180 instead.
  const double dbfs = 20 * std::log10(std::max(peak, 1e-9f));
  EXPECT_GT(dbfs, -20) << "a first note one hears";
  EXPECT_LT(dbfs, -3) << "with room for chords";
  play({makeMidiMsg(0x80, key->pitch, 0)});
  // The port is closed while the offline audio still exists, as that object goes only at the end
  // of the test.
  closeSynthPort();
}

TEST_F(DefaultDocumentsPlay, ControllersPedalsAndBendsPassOnceToo) {
  // Modulation, the sustain pedal, a bend and a programme change. The bend's data bytes 0 and 80
  // make 80 * 128 = 10240, above the centre of 8192, so it is a real movement.
  const std::vector<MidiMsg> moves{makeMidiMsg(0xB0, 1, 90), makeMidiMsg(0xB0, 64, 127), makeMidiMsg(0xE0, 0, 80),
                                   makeMidiMsg(0xC0, 5, 0)};
  play({moves[0], moves[1], moves[2], moves[3]});
  // Equal lists mean that each message arrived once, unchanged and in the order played.
  EXPECT_EQ(sentTo(0), moves);
  EXPECT_EQ(sentTo(1), moves);
}
}  // namespace

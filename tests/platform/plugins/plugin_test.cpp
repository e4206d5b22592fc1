// The plug-in host over plug-ins of our own and over plug-ins Debian ships:
// loading and refusing, what a block carries in and out, settings, programs
// and chunks, MIDI and settings from other threads while blocks run, blocks
// that come back late or never, and the editor in an X11 window.

#include "platform/plugins/plugin.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/sound/render_clock.h"
#include "tests/plugins/tiny_fault.h"
#include "tests/plugins/tiny_plugin_probes.h"
#include "tests/support/tone_measure.h"
#include "tests/support/x_display.h"

using platform::plugins::Plugin;
using platform::plugins::PluginInfo;

namespace {

// Both values are given to each plug-in loaded through load() unless a test passes its own largest
// block. Expected figures further down follow from them: a block of 256 frames at 48000 frames a
// second lasts about 5.3 ms.
constexpr double kRate = 48000;
constexpr int kBlock = 256;

// Packs a short MIDI message with the status in the lowest byte and the data bytes above it, so
// midi(0x90, 69, 127) is 0x7f4590. Nothing is masked: a data byte above 0xff would spill into the
// next one.
constexpr std::uint32_t midi(int status, int data1, int data2) {
  return static_cast<std::uint32_t>(status | data1 << 8 | data2 << 16);
}

// A failed load is recorded here with its reason but does not end the test, and the result is then
// null. Callers therefore follow up with ASSERT_TRUE before they use the pointer.
std::unique_ptr<Plugin> load(const char* path, int maxBlockFrames = kBlock) {
  platform::Problem error;
  auto plugin = Plugin::load(path, kRate, maxBlockFrames, error);
  EXPECT_TRUE(plugin) << path << ": " << error;
  return plugin;
}

// A probe of a tiny plug-in the host has loaded from `library`; it stays
// valid while the plug-in does.
template <typename Function>
Function probe(const char* library, const char* name) {
  // RTLD_NOLOAD yields a handle only if the library is already in the process, so the probe reads
  // the same globals the host's plug-in works on and cannot load the library itself.
  void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return nullptr;
  auto function = reinterpret_cast<Function>(dlsym(handle, name));
  // Gives back the reference dlopen just took. Without this the count would never drop to zero,
  // and the library would stay loaded after the host let go of it.
  dlclose(handle);
  return function;
}

// The events the instrument got with its latest block; a block without MIDI leaves the list empty.
// The first call asks for the count and the second fills the vector, so no block may run between
// the two.
std::vector<TinyEvent> lastEvents() {
  const auto read = probe<TinyInstrumentLastEvents>(SORV_TINY_INSTRUMENT, kTinyInstrumentLastEvents);
  if (!read) return {};
  std::vector<TinyEvent> events(read(nullptr, 0));
  read(events.data(), static_cast<int>(events.size()));
  return events;
}

// How often the plug-in was entered on two threads at once, which the tests expect to be 0. The
// library must be loaded at this point, as the probe is called without a null check.
int overlaps(const char* library) { return probe<TinyPluginOverlaps>(library, kTinyPluginOverlaps)(); }

struct Note {
  int key;
  int velocity;
};

// What the tiny instrument plays at `frame` for `notes` struck at frame 0.
double tinySound(const std::vector<Note>& notes, double gain, int frame) {
  double sum = 0;
  for (const Note& note : notes) {
    // Equal temperament around key 69 at 440 Hz: key 81 is twelve semitones up and gives 880 Hz,
    // key 57 gives 220 Hz.
    const double hertz = 440 * std::exp2((note.key - 69) / 12.0);
    // Velocity scales the amplitude linearly, and the phase is 0 at frame 0. One key at velocity
    // 127 and gain 0.5 thus swings between -0.5 and 0.5.
    sum += note.velocity / 127.0 * std::sin(2 * std::numbers::pi * hertz * frame / kRate);
  }
  return sum * gain;
}

// The largest distance of either side of `stereo` from what the tiny
// instrument plays, its first frame being frame `from` of the notes.
double distanceFromTinySound(const std::vector<float>& stereo, const std::vector<Note>& notes, double gain,
                             int from = 0) {
  double distance = 0;
  // Samples are interleaved, so i / 2 is the frame: samples 4 and 5 are the left and right of
  // frame 2, and both are held against the same expected value.
  for (std::size_t i = 0; i < stereo.size(); ++i)
    distance = std::max(distance, std::abs(stereo[i] - tinySound(notes, gain, from + static_cast<int>(i / 2))));
  return distance;
}

// Exact zeros are asked for, not merely a low level, so even a tiny residue from the plug-in
// counts as sound.
bool silent(const std::vector<float>& stereo) {
  return std::all_of(stereo.begin(), stereo.end(), [](float s) { return s == 0; });
}

bool finite(const std::vector<float>& stereo) {
  return std::all_of(stereo.begin(), stereo.end(), [](float s) { return std::isfinite(s); });
}

// A block the instrument must overwrite.
std::vector<float> block(int frames = kBlock) { return std::vector<float>(2 * frames, 0.25f); }

// Distinct on every frame and on each side.
std::vector<float> ramp(int frames) {
  // For 256 frames the left side climbs from 1/256 to 1 and the right side runs from -1/512 to
  // -0.5. No sample is zero, and the sides differ in sign, so swapped sides, shifted frames and
  // cleared samples all show.
  std::vector<float> stereo(2 * frames);
  for (int i = 0; i < frames; ++i) {
    stereo[2 * i] = static_cast<float>(i + 1) / frames;
    stereo[2 * i + 1] = -0.5f * stereo[2 * i];
  }
  return stereo;
}

// The path of the loaded library that defines `symbol`, as the dynamic linker reports it, or an
// empty string if the symbol or its library cannot be found.
std::string libraryOf(const char* symbol) {
  Dl_info where = {};
  void* address = dlsym(RTLD_DEFAULT, symbol);
  return address && dladdr(address, &where) ? where.dli_fname : "";
}

struct Described {
  const char* path;
  PluginInfo info;
};

TEST(PluginLoad, TinyPluginsDescribeThemselves) {
  // The values of each row follow the order of PluginInfo's members. The last two rows expect the
  // same description from two different libraries, so a change to the tiny effect's details has to
  // be made in both.
  const Described cases[] = {
      {SORV_TINY_INSTRUMENT, {"Tiny instrument", 0x5376496e, 1, 2, 4, 0, 2, true, true, true}},
      {SORV_TINY_EFFECT, {"Tiny effect", 0x53764678, 2, 1, 3, 2, 2, false, false, false}},
      {SORV_TINY_EFFECT_OLD_ENTRY, {"Tiny effect", 0x53764678, 2, 1, 3, 2, 2, false, false, false}},
  };
  for (const Described& c : cases) {
    SCOPED_TRACE(c.path);
    auto plugin = load(c.path);
    ASSERT_TRUE(plugin);
    const PluginInfo& info = plugin->info();
    EXPECT_EQ(info.name, c.info.name);
    EXPECT_EQ(info.uniqueId, c.info.uniqueId);
    EXPECT_EQ(info.version, c.info.version);
    EXPECT_EQ(info.numParams, c.info.numParams);
    EXPECT_EQ(info.numPrograms, c.info.numPrograms);
    EXPECT_EQ(info.numInputs, c.info.numInputs);
    EXPECT_EQ(info.numOutputs, c.info.numOutputs);
    EXPECT_EQ(info.hasEditor, c.info.hasEditor);
    EXPECT_EQ(info.programChunks, c.info.programChunks);
    EXPECT_EQ(info.isSynth, c.info.isSynth);
  }
}

TEST(PluginLoad, HostAnswersWhatPluginsAskFromEveryThread) {
  auto plugin = load(SORV_TINY_EFFECT);
  ASSERT_TRUE(plugin);
  auto stereo = block();
  // A block has to run before the answers are read, since one of them is the level the plug-in
  // hears from inside a block: 2 there, against 1 for calls made outside.
  plugin->process(stereo.data(), kBlock);
  TinyHostAnswers heard = {};
  probe<TinyPluginHostAnswers>(SORV_TINY_EFFECT, kTinyPluginHostAnswers)(&heard);
  EXPECT_EQ(heard.version, 2400);
  EXPECT_EQ(heard.sampleRate, 48000);
  EXPECT_EQ(heard.blockSize, kBlock);
  EXPECT_EQ(heard.unknownOpcode, 0);
  EXPECT_EQ(heard.levelOutside, 1) << "a control thread";
  EXPECT_EQ(heard.levelInBlock, 2) << "the render thread";
  EXPECT_EQ(heard.timeInfo, 0) << "no transport";
}

struct Refused {
  const char* what;
  std::string path;
  const char* reason;
  bool ours;  // a library of our own, which must not stay loaded
};

TEST(PluginLoad, FilesThatAreNoPluginsAreRefusedWithAReason) {
  const std::string text = testing::TempDir() + "not_a_plugin.txt";
  std::ofstream(text) << "plain text, no library\n";
  const std::string libm = libraryOf("cos");
  // A later case passes this library's bare file name. That proves something only if the full path
  // has a directory in front, so the test stops here if it does not.
  ASSERT_NE(libm.find('/'), std::string::npos) << libm;
  // dlopen searches the system's library directories for a name without a slash and would find the
  // maths library that way. The bare-name case therefore holds only if the host refuses such a
  // name or looks for it as a plain file.
  const Refused cases[] = {
      {"a text file", text, "the file cannot be loaded", false},
      {"a missing file", testing::TempDir() + "missing.so", "the file cannot be loaded", false},
      {"a library without the entry point", libm, "the file is not a plug-in", false},
      {"a bare name, which is not searched", std::filesystem::path(libm).filename(), "the file cannot be loaded",
       false},
      {"an entry point without effect", SORV_TINY_NO_EFFECT, "the plug-in did not start", true},
      {"an effect with another magic", SORV_TINY_BAD_MAGIC, "the plug-in is of an unknown kind", true},
      {"an effect without functions", SORV_TINY_NO_FUNCTIONS, "the plug-in lacks functions", true},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Problem error;
    EXPECT_FALSE(Plugin::load(c.path, kRate, kBlock, error));
    // rfind with position 0 tests whether the message starts with the reason, so the host may add
    // details after it, such as the linker's own text.
    EXPECT_EQ(error.english().rfind(c.reason, 0), 0u) << error;
    if (c.ours) {
      // A null handle proves that the refused library was let go again. The maths library is
      // exempt, as the test program uses it itself.
      EXPECT_EQ(dlopen(c.path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "left loaded";
    }
  }
}

TEST(PluginProcess, QueuedNoteSoundsFromTheFirstFrameOfTheNextBlock) {
  auto plugin = load(SORV_TINY_INSTRUMENT);
  ASSERT_TRUE(plugin);
  auto stereo = block();
  // A block before any note: the buffer comes in filled with 0.25, so silence afterwards shows
  // that the instrument's output replaces the block and is not mixed into it.
  plugin->process(stereo.data(), kBlock);
  EXPECT_TRUE(silent(stereo));
  EXPECT_TRUE(lastEvents().empty());

  ASSERT_TRUE(plugin->queueMidi(midi(0x90, 69, 127)));
  stereo = block();
  plugin->process(stereo.data(), kBlock);
  const auto events = lastEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].deltaFrames, 0);
  EXPECT_EQ(events[0].message, midi(0x90, 69, 127));
  // The gain of 0.5 is the default of parameter 0, which the test has not touched. The tolerance
  // leaves room for the rounding of float samples against the double reference.
  EXPECT_LT(distanceFromTinySound(stereo, {{69, 127}}, 0.5), 1e-5);

  stereo = block();
  plugin->process(stereo.data(), kBlock);
  EXPECT_TRUE(lastEvents().empty()) << "delivered once";
  // The reference starts at frame 256 of the note, so the tone has to go on in phase from the
  // block before. A note struck again at the block's start would be far off.
  EXPECT_LT(distanceFromTinySound(stereo, {{69, 127}}, 0.5, kBlock), 1e-5);
}

struct Ending {
  const char* what;
  std::vector<Note> held;
  std::uint32_t message;
  std::vector<Note> left;
};

TEST(PluginProcess, NotesEndAtOnceOnTheirOffOrAllSoundOffAndNothingElse) {
  // The first block sounds the `held` notes; the message is queued after it and takes effect at
  // the first frame of the second block, where just the `left` notes may still sound, in their old
  // phase.
  const Ending cases[] = {
      {"note-off", {{69, 127}}, midi(0x80, 69, 64), {}},
      {"note-on at velocity 0", {{69, 127}}, midi(0x90, 69, 0), {}},
      {"all sound off", {{69, 127}, {76, 60}}, midi(0xb0, 123, 0), {}},
      {"another key's note-off", {{69, 127}, {76, 60}}, midi(0x80, 69, 0), {{76, 60}}},
      {"pitch bend", {{69, 127}}, midi(0xe0, 0, 0x50), {{69, 127}}},
      {"another controller", {{69, 127}}, midi(0xb0, 7, 0), {{69, 127}}},
  };
  for (const Ending& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh instance for each case, so that notes left sounding by one case cannot leak into the
    // next.
    auto plugin = load(SORV_TINY_INSTRUMENT);
    ASSERT_TRUE(plugin);
    for (const Note& note : c.held) plugin->queueMidi(midi(0x90, note.key, note.velocity));
    auto stereo = block();
    plugin->process(stereo.data(), kBlock);
    plugin->queueMidi(c.message);
    stereo = block();
    plugin->process(stereo.data(), kBlock);
    // With no notes left the reference is 0 throughout, and the distance is simply the loudest
    // sample, which must then be below 1e-5.
    EXPECT_LT(distanceFromTinySound(stereo, c.left, 0.5, kBlock), 1e-5);
  }
}

TEST(PluginProcess, ChordSumsItsNotesAtTheirVelocitiesTimesTheGain) {
  auto plugin = load(SORV_TINY_INSTRUMENT);
  ASSERT_TRUE(plugin);
  plugin->setParameter(0, 0.25f);
  const std::vector<Note> chord = {{60, 100}, {64, 50}, {67, 127}};
  for (const Note& note : chord) plugin->queueMidi(midi(0x90, note.key, note.velocity));
  auto stereo = block();
  plugin->process(stereo.data(), kBlock);
  // The velocities add up to 277/127, or about 2.18, so at gain 0.25 the chord stays below 0.55 in
  // either direction and full scale does not come into it.
  EXPECT_LT(distanceFromTinySound(stereo, chord, 0.25), 1e-5);
}

TEST(PluginProcess, EffectScalesEachSideByTwiceItsGain) {
  // A gain of 0.5 leaves the ramp as it is, 0.25 halves it, 1 doubles it and 0 silences it. The
  // doubling tells a working effect from one that was skipped.
  for (float gain : {0.5f, 0.25f, 1.0f, 0.0f}) {
    SCOPED_TRACE(gain);
    auto plugin = load(SORV_TINY_EFFECT);
    ASSERT_TRUE(plugin);
    plugin->setParameter(0, gain);
    const auto input = ramp(kBlock);
    auto stereo = input;
    plugin->process(stereo.data(), kBlock);
    for (std::size_t i = 0; i < input.size(); ++i) ASSERT_FLOAT_EQ(stereo[i], input[i] * 2 * gain) << i;
  }
}

struct Channels {
  const char* path;
  int channels;
};

// Fed the first two sides (a mono one the left); their first two outputs
// played (a mono one's on both sides).
TEST(PluginProcess, EffectsOfOtherChannelCountsTakeAndGiveTheFirstTwoSides) {
  for (const Channels& c : {Channels{SORV_TINY_EFFECT_MONO, 1}, Channels{SORV_TINY_EFFECT_QUAD, 4}}) {
    SCOPED_TRACE(c.path);
    auto plugin = load(c.path);
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin->info().numInputs, c.channels);
    ASSERT_EQ(plugin->info().numOutputs, c.channels);
    plugin->setParameter(0, 1.0f);
    const auto input = ramp(kBlock);
    auto stereo = input;
    plugin->process(stereo.data(), kBlock);
    for (int i = 0; i < kBlock; ++i) {
      ASSERT_FLOAT_EQ(stereo[2 * i], 2 * input[2 * i]) << i;
      // The comparison serves as an index: with four channels it is 1 and picks the right input,
      // with one channel it is 0 and picks the left again. For frame 3 that is sample 7 or sample
      // 6.
      ASSERT_FLOAT_EQ(stereo[2 * i + 1], 2 * input[2 * i + (c.channels > 1)]) << i;
    }
  }
}

TEST(PluginProcess, InstrumentWithInputsHearsSilence) {
  auto plugin = load(SORV_TINY_EFFECT_SYNTH);
  ASSERT_TRUE(plugin);
  ASSERT_TRUE(plugin->info().isSynth);
  ASSERT_EQ(plugin->info().numInputs, 2);
  // The ramp holds no zero sample, so the block can end up silent only if what it held before did
  // not pass through the plug-in to the output.
  auto stereo = ramp(kBlock);
  plugin->process(stereo.data(), kBlock);
  EXPECT_TRUE(silent(stereo));
}

TEST(PluginProcess, BlocksLongerThanTheLargestArePlayedInPieces) {
  // 200 frames do not divide evenly by 64: three full pieces leave a rest of 8, so the short last
  // piece is covered too.
  constexpr int kLargest = 64;
  constexpr int kFrames = 200;

  auto instrument = load(SORV_TINY_INSTRUMENT, kLargest);
  ASSERT_TRUE(instrument);
  instrument->queueMidi(midi(0x90, 81, 127));
  auto stereo = block(kFrames);
  instrument->process(stereo.data(), kFrames);
  // One reference tone runs over all 200 frames, so a note delivered again with a later piece, or
  // a phase that jumps at frame 64, would show as a large distance.
  EXPECT_LT(distanceFromTinySound(stereo, {{81, 127}}, 0.5), 1e-5);

  auto effect = load(SORV_TINY_EFFECT, kLargest);
  ASSERT_TRUE(effect);
  effect->setParameter(0, 1.0f);
  const auto input = ramp(kFrames);
  stereo = input;
  effect->process(stereo.data(), kFrames);
  // Each frame of the ramp has its own value, so a piece written to the wrong place, processed
  // twice or left out is caught at its first sample.
  for (std::size_t i = 0; i < input.size(); ++i) ASSERT_FLOAT_EQ(stereo[i], 2 * input[i]) << i;
}

TEST(PluginProcess, MidiBeyondWhatTheQueueHoldsIsRefusedAndTheRestComesInLaterBlocks) {
  auto plugin = load(SORV_TINY_INSTRUMENT);
  ASSERT_TRUE(plugin);
  // Poly aftertouch, which the instrument only records, numbered in its data.
  std::vector<std::uint32_t> queued;
  // The bound is the number of different messages two 7-bit data bytes can carry, 128 * 128.
  // Message 300 has data bytes 44 and 2, as 300 = 2 * 128 + 44. No value repeats, so a duplicate
  // is as visible as a loss.
  for (int i = 0; i < 16384; ++i) {
    const std::uint32_t message = midi(0xa0, i & 0x7f, i >> 7);
    if (!plugin->queueMidi(message)) break;
    queued.push_back(message);
  }
  ASSERT_FALSE(queued.empty());
  ASSERT_LT(queued.size(), 16384u) << "the queue never filled";

  std::vector<std::uint32_t> delivered;
  auto stereo = block();
  // The queue may need several blocks to drain, and the first block without events ends the loop.
  // The bound of 1000 keeps the test finite should events keep coming.
  for (int blocks = 0; blocks < 1000; ++blocks) {
    plugin->process(stereo.data(), kBlock);
    const auto events = lastEvents();
    if (events.empty()) break;
    for (const TinyEvent& event : events) delivered.push_back(event.message);
  }
  // Comparing the whole sequences checks order, loss and duplication at once, and also that the
  // message refused at the end was not delivered after all.
  EXPECT_EQ(delivered, queued);
  EXPECT_TRUE(plugin->queueMidi(midi(0xa0, 0, 0))) << "room again";
}

struct Programs {
  const char* path;
  std::vector<std::string> names;
  std::vector<float> defaults;
};

TEST(PluginSettings, ParametersProgramsAndNamesRoundTripPerProgram) {
  const Programs cases[] = {
      {SORV_TINY_INSTRUMENT, {"Init 1", "Init 2", "Init 3", "Init 4"}, {0.5f, 0.0f}},
      {SORV_TINY_EFFECT, {"Fx 1", "Fx 2", "Fx 3"}, {0.5f}},
  };
  for (const Programs& c : cases) {
    SCOPED_TRACE(c.path);
    auto plugin = load(c.path);
    ASSERT_TRUE(plugin);
    const int programs = static_cast<int>(c.names.size());
    const int parameters = static_cast<int>(c.defaults.size());
    for (int p = 0; p < programs; ++p) {
      plugin->setProgram(p);
      EXPECT_EQ(plugin->program(), p);
      EXPECT_EQ(plugin->programName(), c.names[p]);
      for (int i = 0; i < parameters; ++i) EXPECT_EQ(plugin->parameter(i), c.defaults[i]);
    }

    plugin->setProgram(1);
    // Parameter 0 becomes 0.375 and parameter 1 becomes 0.5. Multiples of 1/8 are exact in a
    // float, so the values can be compared for equality after the round trip.
    for (int i = 0; i < parameters; ++i) plugin->setParameter(i, 0.125f * (i + 3));
    plugin->setProgramName("Warm");
    // Going away to program 0 and back shows that settings belong to the program that was current
    // when they were made: program 0 still has its defaults, and program 1 has kept the changes.
    plugin->setProgram(0);
    EXPECT_EQ(plugin->programName(), c.names[0]);
    EXPECT_EQ(plugin->parameter(0), c.defaults[0]);
    plugin->setProgram(1);
    EXPECT_EQ(plugin->programName(), "Warm");
    for (int i = 0; i < parameters; ++i) EXPECT_EQ(plugin->parameter(i), 0.125f * (i + 3));

    plugin->setProgramName("A name well beyond twenty-four characters");
    // The name is cut to its first 24 characters, not refused.
    EXPECT_EQ(plugin->programName(), "A name well beyond twent");

    // Out of range: refused, nothing changes.
    plugin->setProgram(programs);
    plugin->setProgram(-1);
    EXPECT_EQ(plugin->program(), 1);
    // The valid indices run from 0 to parameters - 1, so this is the first one past the end.
    // Reading an index outside the range gives 0.
    plugin->setParameter(parameters, 1.0f);
    EXPECT_EQ(plugin->parameter(parameters), 0.0f);
    EXPECT_EQ(plugin->parameter(-1), 0.0f);
  }
}

// The instrument's program 2 set apart from the defaults, and the chunks of
// it and of the bank taken then.
class PluginChunks : public testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests may use plugin_ and both
  // chunks without checking them again.
  void SetUp() override {
    plugin_ = load(SORV_TINY_INSTRUMENT);
    ASSERT_TRUE(plugin_);
    plugin_->setProgram(2);
    plugin_->setParameter(0, 0.75f);
    plugin_->setParameter(1, 0.25f);
    plugin_->setProgramName("Kept");
    // The argument chooses between the whole bank (false) and the current program (true). Both are
    // taken while program 2 is current: the bank must later bring that choice back, and the
    // program chunk holds the settings of program 2.
    bank_ = plugin_->chunk(false);
    program_ = plugin_->chunk(true);
    ASSERT_FALSE(bank_.empty());
    ASSERT_FALSE(program_.empty());
  }

  // Overwrites the gain and the name in all four programs and leaves program 3 current. Nothing of
  // the saved state remains in them except the second parameter.
  void changeEverything() {
    for (int p = 0; p < 4; ++p) {
      plugin_->setProgram(p);
      plugin_->setParameter(0, 0.0625f);
      plugin_->setProgramName("Changed");
    }
  }

  // Makes `index` the current program in order to read it and leaves it so. A test that checks
  // which program is current must do that before calling this.
  void expectProgram(int index, const std::string& name, float gain, float shape) {
    plugin_->setProgram(index);
    EXPECT_EQ(plugin_->programName(), name);
    EXPECT_EQ(plugin_->parameter(0), gain);
    EXPECT_EQ(plugin_->parameter(1), shape);
  }

  std::unique_ptr<Plugin> plugin_;
  std::vector<std::uint8_t> bank_;
  std::vector<std::uint8_t> program_;
};

TEST_F(PluginChunks, BankRestoresEveryProgramAndTheCurrentOne) {
  changeEverything();
  // Program 0 is chosen so that being on program 2 afterwards can only be the work of the bank.
  plugin_->setProgram(0);
  plugin_->setChunk(false, bank_);
  // Compared before the expectProgram() calls, because these change the current program, and the
  // bank carries that as well.
  EXPECT_EQ(plugin_->chunk(false), bank_) << "the same bytes back";
  EXPECT_EQ(plugin_->program(), 2);
  expectProgram(2, "Kept", 0.75f, 0.25f);
  expectProgram(0, "Init 1", 0.5f, 0.0f);
  expectProgram(3, "Init 4", 0.5f, 0.0f);
}

TEST_F(PluginChunks, ProgramRestoresIntoTheCurrentProgramOnly) {
  // The chunk was taken from program 2 and goes into program 3, so the target is the program
  // current at the time of the call, not the one the chunk came from.
  plugin_->setProgram(3);
  plugin_->setChunk(true, program_);
  EXPECT_EQ(plugin_->program(), 3);
  expectProgram(3, "Kept", 0.75f, 0.25f);
  expectProgram(1, "Init 2", 0.5f, 0.0f);
}

TEST_F(PluginChunks, MalformedChunksChangeNothing) {
  struct Malformed {
    const char* what;
    bool program;
    std::vector<std::uint8_t> data;
  };
  // The two cut chunks lack one byte at the end, and the next two are complete but of the wrong
  // kind. A host that hands over the flag and the bytes unchanged leaves it to the plug-in to turn
  // them down.
  const Malformed cases[] = {
      {"a cut bank", false, {bank_.begin(), bank_.end() - 1}},
      {"a cut program", true, {program_.begin(), program_.end() - 1}},
      {"a program as the bank", false, program_},
      {"a bank as the program", true, bank_},
      {"nothing", false, {}},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.what);
    // expectProgram() left program 2 current in the case before, so each case goes back to program
    // 1. The instance is shared, and damage done by one case would also fail the later ones.
    plugin_->setProgram(1);
    plugin_->setChunk(c.program, c.data);
    EXPECT_EQ(plugin_->program(), 1);
    expectProgram(1, "Init 2", 0.5f, 0.0f);
    expectProgram(2, "Kept", 0.75f, 0.25f);
  }
}

TEST(PluginSettings, EffectWithoutChunksGivesNone) {
  auto plugin = load(SORV_TINY_EFFECT);
  ASSERT_TRUE(plugin);
  EXPECT_TRUE(plugin->chunk(true).empty());
  EXPECT_TRUE(plugin->chunk(false).empty());
}

struct Held {
  const char* path;
  bool instrument;
};

// A control call under way in the plug-in holds the blocks back: an
// instrument gives silence, an effect leaves its block as it is, and MIDI
// waits for the first block after it.
TEST(PluginThreads, BlocksWhileAControlCallIsUnderWayLeaveThePluginAlone) {
  for (const Held& c : {Held{SORV_TINY_INSTRUMENT, true}, Held{SORV_TINY_EFFECT, false}}) {
    SCOPED_TRACE(c.path);
    auto plugin = load(c.path);
    ASSERT_TRUE(plugin);
    const auto hold = probe<TinyPluginHold>(c.path, kTinyPluginHold);
    const auto held = probe<TinyPluginHeldCalls>(c.path, kTinyPluginHeldCalls);
    // Sounded before the hold, so that an instrument silent during the hold is one that was kept
    // out, not one that had nothing to play.
    plugin->queueMidi(midi(0x90, 69, 127));
    auto stereo = block();
    plugin->process(stereo.data(), kBlock);

    // From here on a parameter set stays inside the plug-in until hold(0). The loop on held()
    // below makes sure the control thread has got that far before a block is tried.
    hold(kTinyHoldParameterSets);
    std::thread control([&] { plugin->setParameter(0, 1.0f); });
    while (held() == 0) std::this_thread::yield();
    plugin->queueMidi(midi(0x90, 76, 127));
    const auto input = ramp(kBlock);
    stereo = input;
    plugin->process(stereo.data(), kBlock);
    if (c.instrument)
      EXPECT_TRUE(silent(stereo));
    else
      EXPECT_EQ(stereo, input);
    // Must come before the join: the control thread is still inside the plug-in and returns only
    // once the hold is lifted.
    hold(0);
    control.join();

    stereo = input;
    plugin->process(stereo.data(), kBlock);
    if (c.instrument) {
      const auto events = lastEvents();
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].message, midi(0x90, 76, 127));
      // A full-scale sine has an RMS level of about 0.71, and two of different pitch together
      // about 1. A level above 0.8 therefore needs the old key and the new one, both at gain 1.
      EXPECT_GT(rms(stereo, 2, 0, kBlock), 0.8) << "both keys at the gain set";
    } else {
      EXPECT_EQ(stereo[2], 2 * input[2]) << "the gain set";
    }
    EXPECT_EQ(overlaps(c.path), 0);
  }
}

// Whether `happened` comes true within a moment: what must not happen is
// given that long to show.
template <typename Condition>
bool happensSoon(Condition happened) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  // Returns as soon as the condition holds, while a condition that stays false costs the full 100
  // ms. A test that expects false pays that wait on each pass.
  while (std::chrono::steady_clock::now() < end)
    if (happened()) return true;
  return false;
}

// A control call waits for the block under way to end, and for a control
// call under way on another thread to return.
TEST(PluginThreads, ControlCallsWaitForTheBlockAndTheControlCallUnderWay) {
  // The first thread is held inside the plug-in, in a block or in a parameter set, and the second
  // then makes a control call, which must not get through until the hold ends.
  for (const int kind : {kTinyHoldBlocks, kTinyHoldParameterSets}) {
    SCOPED_TRACE(kind == kTinyHoldBlocks ? "a block" : "a parameter set");
    auto plugin = load(SORV_TINY_EFFECT);
    ASSERT_TRUE(plugin);
    const auto hold = probe<TinyPluginHold>(SORV_TINY_EFFECT, kTinyPluginHold);
    const auto held = probe<TinyPluginHeldCalls>(SORV_TINY_EFFECT, kTinyPluginHeldCalls);
    hold(kind);
    std::thread first([&] {
      auto stereo = block();
      if (kind == kTinyHoldBlocks)
        plugin->process(stereo.data(), kBlock);
      else
        plugin->setParameter(0, 1.0f);
    });
    while (held() == 0) std::this_thread::yield();
    std::atomic<bool> returned{false};
    std::thread second([&] {
      plugin->programName();
      returned.store(true);
    });
    // Two ways to go wrong are watched for: the second call returning early, or the plug-in
    // noticing that it was entered while the first call was still inside.
    EXPECT_FALSE(happensSoon([&] { return returned.load() || overlaps(SORV_TINY_EFFECT) > 0; }));
    hold(0);
    first.join();
    second.join();
    EXPECT_EQ(overlaps(SORV_TINY_EFFECT), 0);
  }
}

// Engine, clock, MIDI input and file playback each queue MIDI from their own
// thread while the render thread processes.
TEST(PluginThreads, MidiFromSeveralThreadsArrivesWholeAndInOrderWhileBlocksRun) {
  constexpr int kProducers = 4;
  // Below 16384, so that each number fits into the two 7-bit data bytes. The low four bits of the
  // status carry the producer's number.
  constexpr int kEach = 16000;
  auto plugin = load(SORV_TINY_INSTRUMENT);
  ASSERT_TRUE(plugin);

  std::atomic<int> done{0};
  std::atomic<bool> giveUp{false};
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i)
        while (!plugin->queueMidi(midi(0xa0 | p, i & 0x7f, i >> 7))) {
          // A full queue makes the producer try the same message again, which keeps its numbers in
          // order. If the watchdog has ended the render loop, nothing drains the queue any more,
          // and without this way out the join would wait for ever.
          if (giveUp.load()) return;
          std::this_thread::yield();
        }
      done.fetch_add(1);
    });

  std::vector<std::vector<int>> received(kProducers);
  int lateEvents = 0;
  int foreign = 0;
  std::vector<float> stereo(2 * kBlock);
  // A watchdog, so that a queue that jams fails instead of hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    // Read before the block is processed. If it were read afterwards, a last message could slip in
    // between the block and the check, and the loop would end with that message still queued.
    const bool allQueued = done.load() == kProducers;
    plugin->process(stereo.data(), kBlock);
    const auto events = lastEvents();
    for (const TinyEvent& event : events) {
      lateEvents += event.deltaFrames != 0;
      const std::uint32_t producer = event.message & 0x0f;
      if ((event.message & 0xf0) != 0xa0 || producer >= kProducers) {
        ++foreign;
        continue;
      }
      // Undoes the packing: data byte 1 holds the low seven bits and data byte 2 the rest, so 44
      // and 2 give 44 + 2 * 128 = 300.
      received[producer].push_back(static_cast<int>((event.message >> 8 & 0x7f) | (event.message >> 16) << 7));
    }
    if (allQueued && events.empty()) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the queue jammed";
      break;
    }
    if (events.empty()) std::this_thread::yield();
  }
  giveUp.store(true);
  for (std::thread& producer : producers) producer.join();

  std::vector<int> expected(kEach);
  for (int i = 0; i < kEach; ++i) expected[i] = i;
  // Each producer must come through complete and in its own order. How the producers interleave is
  // left open, since it depends on scheduling.
  for (int p = 0; p < kProducers; ++p) EXPECT_EQ(received[p], expected) << "producer " << p;
  EXPECT_EQ(lateEvents, 0);
  EXPECT_EQ(foreign, 0);
  EXPECT_EQ(overlaps(SORV_TINY_INSTRUMENT), 0);
}

// A control thread waits for one block more between its calls, so that calls
// and blocks interleave however the threads are scheduled.
void awaitNextBlock(const std::atomic<int>& blocks, int& seen) {
  while (blocks.load() == seen) std::this_thread::yield();
  // The count may have moved on by several blocks since the last look, so a caller is promised at
  // least one block more, not that it sees each of them.
  seen = blocks.load();
}

// The settings thread and the GUI thread change and read settings while the
// render thread plays a held note: every setting holds, and the plug-in is
// never entered on two threads at once.
TEST(PluginThreads, SettingsChangedWhileBlocksRunAreNeitherLostNorRaced) {
  constexpr int kChanges = 500;
  auto plugin = load(SORV_TINY_INSTRUMENT);
  ASSERT_TRUE(plugin);
  plugin->queueMidi(midi(0x90, 69, 127));
  // Taken while the gain still has its default of 0.5, which is the value the loop below expects
  // after each restore.
  const auto programChunk = plugin->chunk(true);

  // Two flags, because the threads have to end in order: the GUI thread waits for new blocks and
  // would hang if the render thread stopped first.
  std::atomic<bool> changing{true};
  std::atomic<bool> settled{false};
  std::atomic<int> blocks{0};
  // A plain bool will do: the render thread alone writes it and `last`, and both are read only
  // after that thread has been joined.
  bool unfinite = false;
  std::vector<float> last(2 * kBlock);
  std::thread render([&] {
    std::vector<float> stereo(2 * kBlock);
    while (!settled.load()) {
      plugin->process(stereo.data(), kBlock);
      unfinite |= !finite(stereo);
      blocks.fetch_add(1);
    }
    // One more block after `settled` is seen, and so after the last parameter change, which makes
    // `last` a block played wholly at the final gain.
    plugin->process(last.data(), kBlock);
  });
  std::thread gui([&] {
    int width = 0;
    int height = 0;
    int seen = 0;
    while (changing.load()) {
      awaitNextBlock(blocks, seen);
      plugin->editorSize(width, height);
      plugin->programName();
    }
  });

  int lost = 0;
  int seen = 0;
  for (int i = 0; i < kChanges; ++i) {
    awaitNextBlock(blocks, seen);
    // Steps through 0, 0.01 and so on up to 1 and then starts over, so neighbouring iterations
    // differ and a lost change is seen when the value is read back.
    const float gain = static_cast<float>(i % 101) / 100;
    plugin->setParameter(0, gain);
    lost += plugin->parameter(0) != gain;
    // Every tenth change also restores the program chunk, 50 times in all, which must bring the
    // gain back to 0.5 at once.
    if (i % 10 == 0) {
      plugin->setChunk(true, programChunk);
      lost += plugin->parameter(0) != 0.5f;
    }
  }
  plugin->setParameter(0, 0.25f);
  changing.store(false);
  gui.join();
  settled.store(true);
  render.join();

  EXPECT_EQ(lost, 0);
  EXPECT_FALSE(unfinite);
  // Each change waited for the block count to move on, so there are at least as many blocks as
  // changes, and the two really did interleave.
  EXPECT_GE(blocks.load(), kChanges);
  // At 440 Hz a period takes about 109 frames, so a block of 256 holds two whole periods and its
  // highest sample lies very close to the gain of 0.25.
  EXPECT_NEAR(*std::max_element(last.begin(), last.end()), 0.25, 0.01) << "the note held, at the last gain";
  EXPECT_EQ(overlaps(SORV_TINY_INSTRUMENT), 0);
}

// Blocks of one frame, so that the render thread is forever entering one
// when a control call comes.
TEST(PluginThreads, ControlCallsNeverMeetABlockOnItsWayIn) {
  constexpr int kCalls = 20000;
  auto plugin = load(SORV_TINY_EFFECT);
  ASSERT_TRUE(plugin);
  std::atomic<bool> calling{true};
  std::atomic<int> blocks{0};
  std::thread render([&] {
    float frame[2] = {};
    while (calling.load()) {
      plugin->process(frame, 1);
      blocks.fetch_add(1);
    }
  });
  int seen = 0;
  for (int i = 0; i < kCalls; ++i) {
    // Waiting for a block more before each call spreads the calls over the run of blocks;
    // otherwise they might all be made before the render thread has started.
    awaitNextBlock(blocks, seen);
    plugin->setParameter(0, static_cast<float>(i % 2));
  }
  calling.store(false);
  render.join();
  EXPECT_EQ(overlaps(SORV_TINY_EFFECT), 0);
}

// An X11 connection with a top-level window to embed editors into.
class PluginEditor : public testing::Test {
 protected:
  void SetUp() override {
    display_ = openTestDisplay();
    // A skip in SetUp() leaves out the test body, but TearDown() still runs, which is why that
    // checks display_ before it uses it.
    if (!display_) GTEST_SKIP() << "no X display";
    parent_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 400, 300, 0, 0, 0);
    // Xlib buffers requests. The window has to exist on the server before its id is handed to a
    // plug-in that may use a connection of its own.
    XSync(display_, False);
  }
  void TearDown() override {
    if (!display_) return;
    XDestroyWindow(display_, parent_);
    XCloseDisplay(display_);
  }

  // The direct children of the parent window as the server knows them now, or none if the query
  // fails. XQueryTree allocates the list, which the caller has to free, hence the copy.
  std::vector<Window> children() {
    XSync(display_, False);
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, parent_, &root, &parent, &list, &count)) return {};
    std::vector<Window> windows(list, list + count);
    if (list) XFree(list);
    return windows;
  }

  Display* display_ = nullptr;
  Window parent_ = 0;
};

TEST_F(PluginEditor, OpensAsAChildOfTheGivenWindowOfItsSizeAndGoesOnClose) {
  auto plugin = load(SORV_TINY_INSTRUMENT);
  ASSERT_TRUE(plugin);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(plugin->editorSize(width, height));
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 100);

  ASSERT_TRUE(plugin->openEditor(parent_));
  const auto opened = children();
  ASSERT_EQ(opened.size(), 1u);
  XWindowAttributes attributes = {};
  // Asks the server for the size the window really has, which must agree with what editorSize()
  // announced before the editor was opened.
  XGetWindowAttributes(display_, opened[0], &attributes);
  EXPECT_EQ(attributes.width, 200);
  EXPECT_EQ(attributes.height, 100);

  plugin->closeEditor();
  EXPECT_TRUE(children().empty());
}

TEST_F(PluginEditor, OneLeftOpenIsClosedWithThePlugin) {
  auto plugin = load(SORV_TINY_INSTRUMENT);
  ASSERT_TRUE(plugin);
  ASSERT_TRUE(plugin->openEditor(parent_));
  ASSERT_EQ(children().size(), 1u);
  // closeEditor() is left out on purpose: destroying the plug-in must take its window along, while
  // the parent window, which belongs to the fixture, stays.
  plugin.reset();
  EXPECT_TRUE(children().empty());
}

TEST_F(PluginEditor, PluginWithoutEditorOpensNone) {
  auto plugin = load(SORV_TINY_EFFECT);
  ASSERT_TRUE(plugin);
  int width = 0;
  int height = 0;
  EXPECT_FALSE(plugin->editorSize(width, height));
  EXPECT_FALSE(plugin->openEditor(parent_));
  EXPECT_TRUE(children().empty());
}

struct Failure {
  const char* what;
  const char* path;
  bool instrument;
  int fault;
  bool inBlock;  // met by the next block, else by a program change
  const char* said;
};

// The instrument holds a note and the effect doubles: a plug-in called once
// more would be heard.
TEST(PluginFailure, APlugInThatThrowsIsSilentFromThenOnNeverCalledAgainAndSaysSoOnce) {
  // `said` is the whole message expected from takeFailure(). The dispatcher cases cover both ways
  // into it: MIDI handed over with a block, and a program change made as a control call.
  const Failure cases[] = {
      {"an instrument's block", SORV_TINY_INSTRUMENT, true, kTinyThrowInBlocks, true,
       "the plug-in failed while playing; it reported: tiny fault in a block"},
      {"an effect's block", SORV_TINY_EFFECT, false, kTinyThrowInBlocks, true,
       "the plug-in failed while playing; it reported: tiny fault in a block"},
      {"the MIDI delivered with a block", SORV_TINY_INSTRUMENT, true, kTinyThrowInDispatcher, true,
       "the plug-in failed on a request; it reported: tiny fault in the dispatcher"},
      {"an instrument's program change", SORV_TINY_INSTRUMENT, true, kTinyThrowInDispatcher, false,
       "the plug-in failed on a request; it reported: tiny fault in the dispatcher"},
      {"an effect's program change", SORV_TINY_EFFECT, false, kTinyThrowInDispatcher, false,
       "the plug-in failed on a request; it reported: tiny fault in the dispatcher"},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.what);
    auto plugin = load(c.path);
    ASSERT_TRUE(plugin);
    // At gain 1 the effect doubles its input, so a block that comes back unchanged is one the
    // effect did not touch.
    plugin->setParameter(0, 1.0f);
    plugin->queueMidi(midi(0x90, 69, 127));
    const auto input = ramp(kBlock);
    auto stereo = input;
    plugin->process(stereo.data(), kBlock);
    ASSERT_NE(stereo, input) << "heard before the fault";
    ASSERT_EQ(plugin->takeFailure().english(), "");

    TinyFault fault(c.path);
    ASSERT_TRUE(fault.set(c.fault));
    // Gives the next block an event to deliver. In the case of MIDI delivered with a block, this
    // delivery is what runs into the fault.
    plugin->queueMidi(midi(0x90, 76, 127));
    if (!c.inBlock) plugin->setProgram(1);
    // The first pass meets the fault, and the second comes after it has been lifted. The plug-in
    // could work again by then, so silence or an unchanged block shows that the host leaves it
    // alone for good.
    for (const char* when : {"with the fault", "once it is taken back"}) {
      SCOPED_TRACE(when);
      stereo = input;
      plugin->process(stereo.data(), kBlock);
      if (c.instrument)
        EXPECT_TRUE(silent(stereo));
      else
        EXPECT_EQ(stereo, input);
      fault.set(0);
    }
    // The gain was set to 1 above, so an answer of 0 comes from the host and not from the plug-in.
    EXPECT_EQ(plugin->parameter(0), 0.0f) << "not asked";
    // Taken after both blocks, so that a second report made by the later one would turn up in the
    // next line.
    EXPECT_EQ(plugin->takeFailure().english(), c.said);
    EXPECT_EQ(plugin->takeFailure().english(), "") << "said once";
    plugin.reset();
    EXPECT_EQ(overlaps(c.path), 0);
  }
}

TEST(PluginFailure, APlugInThatThrowsWhileOpeningIsRefused) {
  auto first = load(SORV_TINY_EFFECT);  // keeps the library loaded to reach its fault
  ASSERT_TRUE(first);
  TinyFault fault(SORV_TINY_EFFECT);
  // Set through the library that `first` keeps loaded. The second instance shares that library's
  // globals and meets the fault on the first request made while it is being opened.
  ASSERT_TRUE(fault.set(kTinyThrowInDispatcher));
  platform::Problem error;
  EXPECT_FALSE(Plugin::load(SORV_TINY_EFFECT, kRate, kBlock, error));
  EXPECT_EQ(error.english(), "the plug-in failed on a request; it reported: tiny fault in the dispatcher");
}

using std::chrono::steady_clock;
using namespace std::chrono_literals;

template <typename Work>
steady_clock::duration timed(Work work) {
  const auto start = steady_clock::now();
  work();
  return steady_clock::now() - start;
}

// The render clock of the blocks a test renders on its thread, taken back
// with the object.
class Rendering {
 public:
  explicit Rendering(bool realTime) : realTime_(realTime) {}
  // Without this the last deadline would stay set and apply to blocks that a later test renders.
  ~Rendering() { platform::sound::setRenderClock({}); }
  Rendering(const Rendering&) = delete;
  Rendering& operator=(const Rendering&) = delete;

  // Before each block: as a device that plays in real time begins a period
  // of kBlock frames now, or as an offline one, with no deadline.
  void beginBlock() const {
    const platform::MicroTime now = platform::steadyMicros();
    // 256 * 1000000 / 48000 is about 5333 microseconds. The product is worked out as an int, which
    // 256 million fits; a block of more than 2147 frames would overflow it.
    const platform::MicroTime period = kBlock * 1000000 / static_cast<platform::MicroTime>(kRate);
    platform::sound::setRenderClock(realTime_
                                        ? platform::sound::RenderClock{now, kRate, kBlock, 0, nullptr, now + period}
                                        : platform::sound::RenderClock{});
  }

 private:
  bool realTime_;
};

// A margin for a busy machine.
constexpr auto kMargin = 100ms;

struct Hanging {
  const char* what;
  const char* path;
  bool instrument;
  bool realTime;
  // What the longest block takes while the plug-in does not return: three
  // quarters of its 5.3 ms period on a device that plays in real time; the
  // half second a hang takes to show offline.
  steady_clock::duration longestFrom, longestTo;
};

// The plug-in sleeps in its processing from its third block on, for good,
// while blocks go on a period apart: each comes back within its bound and
// without the plug-in; half a second into the hang the plug-in counts as
// hung and says so once; a control call then returns at once, and nothing
// reaches the plug-in again, not even once its block wakes.
TEST(PluginHang, ABlockThatNeverReturnsCostsTheRenderNoMoreThanItsBound) {
  // Three quarters of a 5.3 ms period is about 4 ms, so the real-time cases must wait at least 3
  // ms and no more than 4 ms plus the margin. The offline case brackets the half second in the
  // same way.
  const Hanging cases[] = {
      {"an instrument on a real-time device", SORV_TINY_INSTRUMENT, true, true, 3ms, 4ms + kMargin},
      {"an effect on a real-time device", SORV_TINY_EFFECT, false, true, 3ms, 4ms + kMargin},
      {"an instrument rendered offline", SORV_TINY_INSTRUMENT, true, false, 490ms, 500ms + kMargin},
  };
  for (const Hanging& c : cases) {
    SCOPED_TRACE(c.what);
    const Rendering rendering(c.realTime);
    auto plugin = load(c.path);
    ASSERT_TRUE(plugin);
    plugin->setParameter(0, 1.0f);
    plugin->queueMidi(midi(0x90, 69, 127));
    TinyHang hang(c.path);
    // Blocks one and two still play and prove that the plug-in is at work; the third one stays
    // inside it.
    ASSERT_TRUE(hang.from(3));
    const auto input = ramp(kBlock);
    auto stereo = input;
    // Waited for, however busy the machine.
    for (int block = 0; block < 2; ++block) {
      stereo = input;
      plugin->process(stereo.data(), kBlock);
      ASSERT_NE(stereo, input) << "heard before the hang";
    }

    // Blocks a period apart; the longest they take.
    auto playFor = [&](steady_clock::duration span, auto until) {
      steady_clock::duration longest{};
      bool without = true;
      for (const auto end = steady_clock::now() + span; !until() && steady_clock::now() < end;) {
        // Each block starts from the ramp again, so an effect's block that equals the input
        // afterwards was left alone, and an instrument's silence was written by the host.
        stereo = input;
        rendering.beginBlock();
        longest = std::max(longest, timed([&] { plugin->process(stereo.data(), kBlock); }));
        without = without && (c.instrument ? silent(stereo) : stereo == input);
        // Roughly a period, so blocks come at about the pace of a real device, and half a second
        // of hanging spans many of them in the real-time cases.
        std::this_thread::sleep_for(5ms);
      }
      EXPECT_TRUE(without);
      return longest;
    };
    const auto hangBegan = steady_clock::now();
    // The 5 s are a limit for the case that hung() never turns true; normally the loop ends about
    // half a second in.
    const steady_clock::duration longest = playFor(5s, [&] { return plugin->hung(); });
    EXPECT_GE(longest, c.longestFrom);
    EXPECT_LT(longest, c.longestTo);
    ASSERT_TRUE(plugin->hung());
    // hangBegan is taken just before the first block that hangs, so the time measured cannot be
    // shorter than the hang itself. Being late for single deadlines must not count as a hang.
    EXPECT_GE(steady_clock::now() - hangBegan, 500ms) << "late, but not hung yet";
    EXPECT_EQ(plugin->takeFailure().english(), "the plug-in stopped answering");
    EXPECT_EQ(plugin->takeFailure().english(), "") << "said once";

    // Starts at a value the host would not give, so that the 0 below is known to have come from
    // the call.
    float value = -1;
    EXPECT_LT(timed([&] { value = plugin->parameter(0); }), kMargin) << "not waited for again";
    EXPECT_EQ(value, 0.0f) << "not asked";
    // Lets the sleeping block wake and return. The 200 ms of blocks that follow must still go
    // without the plug-in, which playFor() checks along with their length.
    hang.from(0);
    EXPECT_LT(playFor(200ms, [] { return false; }), kMargin);
    // Closing must not wait for the plug-in either, although a call into it was stuck until a
    // moment ago.
    EXPECT_LT(timed([&] { plugin.reset(); }), kMargin);
    EXPECT_EQ(overlaps(c.path), 0);
  }
}

// A block held inside the plug-in for a few periods of a real-time device,
// as a passing stall: the blocks that come meanwhile go without it, and
// once it returns the plug-in plays on, neither failed nor hung.
TEST(PluginHang, ABlockThatIsLateButReturnsCostsOnlyTheBlocksItOverlaps) {
  const Rendering rendering(true);
  auto plugin = load(SORV_TINY_INSTRUMENT);
  ASSERT_TRUE(plugin);
  const auto hold = probe<TinyPluginHold>(SORV_TINY_INSTRUMENT, kTinyPluginHold);
  const auto held = probe<TinyPluginHeldCalls>(SORV_TINY_INSTRUMENT, kTinyPluginHeldCalls);
  plugin->queueMidi(midi(0x90, 69, 127));
  hold(kTinyHoldBlocks);
  auto stereo = block();
  rendering.beginBlock();
  plugin->process(stereo.data(), kBlock);
  EXPECT_TRUE(silent(stereo)) << "the late block";
  while (held() == 0) std::this_thread::yield();
  // Four blocks 5 ms apart keep the stall near 20 ms, well short of the half second after which
  // the plug-in would count as hung.
  for (int i = 0; i < 4; ++i) {
    stereo = block();
    rendering.beginBlock();
    plugin->process(stereo.data(), kBlock);
    EXPECT_TRUE(silent(stereo)) << "a block while the late one is under way";
    std::this_thread::sleep_for(5ms);
  }
  hold(0);
  bool sounding = false;
  // The late block needs a moment to return after the hold is lifted, and blocks until then are
  // still silent. So blocks are tried for up to 2 s until one sounds.
  for (const auto end = steady_clock::now() + 2s; !sounding && steady_clock::now() < end;) {
    stereo = block();
    rendering.beginBlock();
    plugin->process(stereo.data(), kBlock);
    sounding = !silent(stereo);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(sounding) << "plays on once the late block returned";
  // One key at velocity 127 and the default gain of 0.5 has an RMS level of about 0.35. Passing
  // 0.3 shows that the note was not lost with the block that came too late.
  EXPECT_GT(rms(stereo, 2, 0, kBlock), 0.3) << "the note that came with the late block, at the gain";
  EXPECT_FALSE(plugin->hung());
  EXPECT_EQ(plugin->takeFailure().english(), "");
  EXPECT_EQ(overlaps(SORV_TINY_INSTRUMENT), 0);
}

// A death test's exit code, and why.
int failed(int code, const char* why) {
  std::fprintf(stderr, "%s\n", why);
  return code;
}

// The plug-in hangs for good and is closed; the process then exits as a
// clean exit does, through its static destructors, while the block sleeps
// on in the library, waking every millisecond. The exit code: 0 when all
// went so.
int closeAHungPlugInAndExit() {
  auto plugin = load(SORV_TINY_INSTRUMENT);
  if (!plugin || !callTinyProbe<TinyPluginHangFrom>(SORV_TINY_INSTRUMENT, kTinyPluginHangFrom, 1))
    return failed(2, "no plug-in to hang");
  std::vector<float> stereo(2 * kBlock);
  // The sleep stands in the loop's step, so it also comes between a block and the next look at
  // hung(). After 5 s the attempt is given up with its own exit code.
  for (const auto end = steady_clock::now() + 5s; !plugin->hung(); std::this_thread::sleep_for(5ms)) {
    if (steady_clock::now() > end) return failed(3, "the plug-in never counted as hung");
    plugin->process(stereo.data(), kBlock);
  }
  plugin.reset();
  // With RTLD_NOLOAD a handle comes back only if the library is still there after the plug-in was
  // closed. Unloading it would take away the code the sleeping block is about to return to.
  void* library = dlopen(SORV_TINY_INSTRUMENT, RTLD_NOW | RTLD_NOLOAD);
  if (!library) return failed(4, "the library was unloaded");
  dlclose(library);
  // Time for the sleeping block to wake many times over after the close, so that a crash from
  // doing so happens here and changes the exit code.
  std::this_thread::sleep_for(50ms);
  return 0;
}

TEST(PluginHangDeathTest, AHungPlugInsLibraryStaysLoadedAndTheExitIsClean) {
  // In this style the child process runs the test program afresh up to this test instead of going
  // on from a bare fork, which would carry over locks but not the threads that hold them.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const int code = closeAHungPlugInAndExit();
        // What the test program's return from main does, which std::exit skips.
        wxUninitialize();
        std::exit(code);
      },
      testing::ExitedWithCode(0), "");
}

// Plug-ins Debian ships (dragonfly-reverb-vst, dpf-plugins-vst).
std::unique_ptr<Plugin> loadInstalled(const char* path) {
  // A missing file gives null so that the test can skip itself. A file that is there but does not
  // load has already been recorded as a failure by load().
  if (!std::filesystem::exists(path)) return nullptr;
  return load(path);
}

TEST(InstalledPlugins, ReverbChangesAToneItIsFed) {
  constexpr const char* kReverb = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
  auto plugin = loadInstalled(kReverb);
  if (!plugin) GTEST_SKIP() << kReverb << " is not installed";
  EXPECT_FALSE(plugin->info().isSynth);
  EXPECT_EQ(plugin->info().numOutputs, 2);

  constexpr int kFrames = static_cast<int>(kRate / 2);
  std::vector<float> tone(2 * kFrames);
  for (int i = 0; i < kFrames; ++i)
    tone[2 * i] = tone[2 * i + 1] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * i / kRate));
  auto stereo = tone;
  // Half a second is 24000 frames: 93 full blocks and a last one of 192. The offset is doubled
  // because each frame takes two samples.
  for (int at = 0; at < kFrames; at += kBlock) plugin->process(stereo.data() + 2 * at, std::min(kBlock, kFrames - at));

  EXPECT_TRUE(finite(stereo));
  std::vector<float> change(stereo.size());
  for (std::size_t i = 0; i < stereo.size(); ++i) change[i] = stereo[i] - tone[i];
  // The difference between output and input has to reach one hundredth of the tone's own level, so
  // rounding alone does not pass for reverb.
  EXPECT_GT(rms(change, 2, 0, kFrames), 0.01 * rms(tone, 2, 0, kFrames));
}

TEST(InstalledPlugins, InstrumentPlaysANote) {
  constexpr const char* kInstrument = "/usr/lib/vst/Kars-vst.so";
  auto plugin = loadInstalled(kInstrument);
  if (!plugin) GTEST_SKIP() << kInstrument << " is not installed";
  EXPECT_TRUE(plugin->info().isSynth);

  std::vector<float> stereo(2 * kBlock);
  plugin->process(stereo.data(), kBlock);
  ASSERT_TRUE(plugin->queueMidi(midi(0x90, 60, 100)));
  // 20 blocks are 5120 frames, a little over a tenth of a second, which leaves the note time to
  // build up. The level asked for is low, as just the presence of sound matters.
  constexpr int kBlocks = 20;
  std::vector<float> played;
  for (int b = 0; b < kBlocks; ++b) {
    plugin->process(stereo.data(), kBlock);
    played.insert(played.end(), stereo.begin(), stereo.end());
  }
  EXPECT_TRUE(finite(played));
  EXPECT_GT(rms(played, 2, 0, kBlocks * kBlock), 1e-3);
}

}  // namespace

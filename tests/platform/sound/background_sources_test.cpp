#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/audio_file_source.h"
#include "platform/sound/module_source.h"
#include "tests/support/sine_file.h"
#include "tests/support/tone_measure.h"

namespace {

using platform::sound::AudioFileSource;
using platform::sound::ModuleSource;
using platform::sound::SoundSource;

const std::string kMusics = "/usr/share/games/tecnoballz/musics/";
// 125 beats a minute, 6 ticks a row, 84 s.
const std::string kArea1 = kMusics + "area1-game.mod";
// 69 s.
const std::string kHighScore = kMusics + "high-score.mod";

// `frames` stereo frames from `source`, `block` at a time, each into a
// buffer that starts out dirty so that silence left unwritten shows.
std::vector<float> rendered(SoundSource& source, int frames, int block) {
  std::vector<float> out;
  std::vector<float> buffer(2 * static_cast<std::size_t>(block));
  for (int done = 0; done < frames; done += block) {
    const int count = std::min(block, frames - done);
    std::fill(buffer.begin(), buffer.end(), 99.0f);
    source.render(buffer.data(), count);
    out.insert(out.end(), buffer.begin(), buffer.begin() + 2 * count);
  }
  return out;
}

// The first sample where `actual` and `expected` part by more than
// `tolerance`, or where one of them ends before the other.
testing::AssertionResult sameSamples(const std::vector<float>& actual, const std::vector<float>& expected,
                                     float tolerance) {
  const std::size_t common = std::min(actual.size(), expected.size());
  for (std::size_t i = 0; i < common; ++i)
    if (!(std::abs(actual[i] - expected[i]) <= tolerance))
      return testing::AssertionFailure() << "frame " << i / 2 << (i % 2 ? " right" : " left") << " is " << actual[i]
                                         << ", not " << expected[i];
  if (actual.size() != expected.size())
    return testing::AssertionFailure() << actual.size() << " samples, not " << expected.size();
  return testing::AssertionSuccess();
}

std::vector<char> bytesOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// libopenmpt's own rendering of a module in one read, up to its end or
// `frames` frames, with its tempo scaled by `tempoFactor`.
std::vector<float> referenceRendering(const std::string& path, int rate, int frames, double tempoFactor) {
  openmpt::module module(bytesOf(path));
  module.ctl_set_floatingpoint("play.tempo_factor", tempoFactor);
  std::vector<float> out(2 * static_cast<std::size_t>(frames));
  out.resize(2 * module.read_interleaved_stereo(rate, static_cast<std::size_t>(frames), out.data()));
  return out;
}

std::unique_ptr<ModuleSource> openModule(const std::string& path, double rate) {
  platform::Problem error;
  auto source = ModuleSource::open(path, rate, error);
  EXPECT_NE(source, nullptr) << error;
  return source;
}

struct ReferenceCase {
  const char* name;
  std::string path;
  double beatsPerMinute;  // 0: the module's own tempo
  double tempoFactor;     // what the reference is given for it
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

const ReferenceCase kReferenceCases[] = {
    {"ownTempo", kArea1, 0, 1},
    {"slower", kArea1, 120, 120.0 / 125},
    {"faster", kHighScore, 150, 150.0 / 125},
};

class ModuleReference : public testing::TestWithParam<ReferenceCase> {};

// Blocks of an odd size against one long read: the source neither skips
// nor repeats at its block boundaries.
TEST_P(ModuleReference, PlaysWhatLibopenmptRendersAtTheSameTempo) {
  const ReferenceCase& c = GetParam();
  constexpr int kRate = 48000;
  constexpr int kFrames = 5 * kRate;
  auto source = openModule(c.path, kRate);
  ASSERT_NE(source, nullptr);
  if (c.beatsPerMinute > 0) {
    platform::Problem error;
    ASSERT_TRUE(source->setTempo(c.beatsPerMinute, error)) << error;
  }
  EXPECT_TRUE(
      sameSamples(rendered(*source, kFrames, 700), referenceRendering(c.path, kRate, kFrames, c.tempoFactor), 1e-6f));
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleReference, testing::ValuesIn(kReferenceCases),
                         [](const testing::TestParamInfo<ReferenceCase>& info) {
                           return std::string(info.param.name);
                         });

// The row playing after `frames` frames of the module at 8000 Hz; its
// patterns are 64 rows long and play straight through.
int rowReached(const std::string& path, int frames, double tempoFactor) {
  openmpt::module module(bytesOf(path));
  module.ctl_set_floatingpoint("play.tempo_factor", tempoFactor);
  std::vector<float> out(2 * static_cast<std::size_t>(frames));
  module.read_interleaved_stereo(8000, static_cast<std::size_t>(frames), out.data());
  return module.get_current_order() * 64 + module.get_current_row();
}

// The reference above is only as good as what its factor means: at 125
// beats a minute and 6 ticks a row a module plays 8 1/3 rows a second, at
// 120 eight. A little after 10 s, not on a row's start.
TEST(ModuleSource, ATempoOf120PlaysEightRowsASecond) {
  constexpr int kFrames = 80500;
  EXPECT_EQ(rowReached(kArea1, kFrames, 1), 83);
  EXPECT_EQ(rowReached(kArea1, kFrames, 120.0 / 125), 80);

  auto own = openModule(kArea1, 8000);
  auto slower = openModule(kArea1, 8000);
  ASSERT_TRUE(own && slower);
  platform::Problem error;
  ASSERT_TRUE(slower->setTempo(120, error)) << error;
  EXPECT_FALSE(sameSamples(rendered(*slower, 10 * 8000, 512), rendered(*own, 10 * 8000, 512), 1e-3f));
}

// libopenmpt takes tempo factors above 0 and up to 4.
TEST(ModuleSource, ATempoTheModuleCannotReachIsRefused) {
  auto source = openModule(kArea1, 48000);
  ASSERT_NE(source, nullptr);
  for (double beatsPerMinute : {0.0, -60.0, 1000.0}) {
    platform::Problem error;
    EXPECT_FALSE(source->setTempo(beatsPerMinute, error)) << beatsPerMinute;
    EXPECT_FALSE(error.empty()) << beatsPerMinute;
  }
}

TEST(ModuleSource, AfterTheEndItIsSilent) {
  constexpr int kRate = 8000;
  constexpr int kFrames = 75 * kRate;
  const std::vector<float> whole = referenceRendering(kHighScore, kRate, kFrames, 1);
  ASSERT_LT(whole.size(), 2u * kFrames) << "the module is longer than the test renders";
  auto source = openModule(kHighScore, kRate);
  ASSERT_NE(source, nullptr);
  std::vector<float> expected = whole;
  expected.resize(2 * kFrames, 0.0f);
  EXPECT_TRUE(sameSamples(rendered(*source, kFrames, 512), expected, 1e-6f));
  EXPECT_TRUE(sameSamples(rendered(*source, 1000, 512), std::vector<float>(2000, 0.0f), 0));
}

// What a failed open says, whichever source opens.
using Opener = std::function<bool(const std::string& path, platform::Problem& error)>;

template <typename Source>
Opener opener() {
  return [](const std::string& path, platform::Problem& error) { return Source::open(path, 48000, error) != nullptr; };
}

struct OpenFailureCase {
  const char* name;
  Opener open;
  const char* content;      // null: no file at all
  std::uintmax_t size = 0;  // above 0: the file grown to this size (sparse)
  const char* says = "";    // part of the error
};

void PrintTo(const OpenFailureCase& c, std::ostream* out) { *out << c.name; }

const OpenFailureCase kOpenFailureCases[] = {
    {"moduleMissing", opener<ModuleSource>(), nullptr},
    {"moduleEmpty", opener<ModuleSource>(), ""},
    {"moduleText", opener<ModuleSource>(), "Not a module, only a few words of text.\n"},
    {"moduleHuge", opener<ModuleSource>(), "", ModuleSource::kMaxModuleBytes + 1, "more than a module can be"},
    {"audioFileMissing", opener<AudioFileSource>(), nullptr},
    {"audioFileEmpty", opener<AudioFileSource>(), ""},
    {"audioFileText", opener<AudioFileSource>(), "Not a sound, only a few words of text.\n"},
};

class OpenFailure : public testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailure, GivesNoSourceAndSaysWhy) {
  const OpenFailureCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.file("input");
  if (c.content) std::ofstream(path, std::ios::binary) << c.content;
  if (c.size > 0) std::filesystem::resize_file(path, c.size);
  platform::Problem error;
  EXPECT_FALSE(c.open(path, error));
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error.english().find(c.says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenFailure, testing::ValuesIn(kOpenFailureCases),
                         [](const testing::TestParamInfo<OpenFailureCase>& info) {
                           return std::string(info.param.name);
                         });

constexpr int kOutputRate = 48000;

std::unique_ptr<AudioFileSource> openAudioFile(const std::string& path) {
  platform::Problem error;
  auto source = AudioFileSource::open(path, kOutputRate, error);
  EXPECT_NE(source, nullptr) << error;
  return source;
}

// One side of a stereo stretch.
std::vector<float> side(const std::vector<float>& stereo, int channel) {
  std::vector<float> out;
  for (std::size_t i = static_cast<std::size_t>(channel); i < stereo.size(); i += 2) out.push_back(stereo[i]);
  return out;
}

// Frames up to the last that is not silent.
int soundingFrames(const std::vector<float>& stereo) {
  auto last = std::find_if(stereo.rbegin(), stereo.rend(), [](float sample) { return sample != 0; });
  return static_cast<int>(std::distance(last, stereo.rend()) + 1) / 2;
}

// Short enough that open decodes all of it.
constexpr double kShortSeconds = 0.15;

struct SineCase {
  const char* name;
  int rate;
  std::vector<double> hertz;  // per channel
};

void PrintTo(const SineCase& c, std::ostream* out) { *out << c.name; }

const SineCase kSineCases[] = {
    {"mono22050", 22050, {1000}},
    {"stereo22050", 22050, {1000, 1500}},
    {"mono48000", 48000, {1000}},
    {"stereo48000", 48000, {1000, 1500}},
    {"fourChannels44100", 44100, {1000, 1500, 3000, 5000}},
};

class AudioFileSine : public testing::TestWithParam<SineCase> {};

// The resampler's tail after the end of a file is shorter than this.
constexpr int kLengthToleranceFrames = 8;
// Clear of the ends, where the resampler starts from and goes to silence.
constexpr int kEdgeFrames = 100;

TEST_P(AudioFileSine, PlaysAtTheOutputRateForAsLong) {
  const SineCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.file("sine.wav");
  writeSineFile(path, c.rate, c.hertz, kShortSeconds);
  auto source = openAudioFile(path);
  ASSERT_NE(source, nullptr);

  const std::vector<float> out = rendered(*source, static_cast<int>(2 * kShortSeconds * kOutputRate), 256);
  const int frames = soundingFrames(out);
  const double fileFrames = std::lround(kShortSeconds * c.rate);
  EXPECT_NEAR(frames, fileFrames * kOutputRate / c.rate, kLengthToleranceFrames);
  ASSERT_GT(frames, 2 * kEdgeFrames);

  const std::vector<float> left = side(out, 0), right = side(out, 1);
  const double leftHertz = c.hertz[0], rightHertz = c.hertz[std::min<std::size_t>(1, c.hertz.size() - 1)];
  EXPECT_NEAR(zeroCrossingHertz(out, 2, 0, kEdgeFrames, frames - kEdgeFrames, kOutputRate), leftHertz,
              leftHertz * 0.02);
  EXPECT_NEAR(zeroCrossingHertz(out, 2, 1, kEdgeFrames, frames - kEdgeFrames, kOutputRate), rightHertz,
              rightHertz * 0.02);
  if (c.hertz.size() == 1) {
    EXPECT_EQ(left, right);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioFileSine, testing::ValuesIn(kSineCases),
                         [](const testing::TestParamInfo<SineCase>& info) { return std::string(info.param.name); });

// Longer than the decoder runs ahead, so that it has to refill the ring
// while the file plays.
constexpr double kLongSeconds = 10;
constexpr double kLongLeftHertz = 440, kLongRightHertz = 660;

class AudioFileLong : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = std::make_unique<TempFolder>();
    writeSineFile(path(), 22050, {kLongLeftHertz, kLongRightHertz}, kLongSeconds);
  }
  static void TearDownTestSuite() { folder.reset(); }
  static std::string path() { return folder->file("long.wav"); }

  static inline std::unique_ptr<TempFolder> folder;
};

// The frame of `samples` that strays furthest from a sine of `hertz` at
// half of full scale, from `from` to `to`.
int worstFrame(const std::vector<float>& samples, double hertz, int from, int to, double& deviation) {
  int worst = from;
  deviation = 0;
  for (int i = from; i < to; ++i) {
    const double ideal = 0.5 * std::sin(2 * std::numbers::pi * hertz * i / kOutputRate);
    if (std::abs(samples[i] - ideal) > deviation) {
      deviation = std::abs(samples[i] - ideal);
      worst = i;
    }
  }
  return worst;
}

// Pulled block by block as a device would, a little faster than it plays:
// every frame of the sine is there, in its place. Pulled five times faster,
// a decoder slowed by ThreadSanitizer on a busy machine fell behind.
TEST_F(AudioFileLong, PlaysWithoutAGap) {
  auto source = openAudioFile(path());
  ASSERT_NE(source, nullptr);
  constexpr int kBlock = 512;
  std::vector<float> out;
  std::vector<float> block(2 * kBlock);
  for (int done = 0; done < (kLongSeconds + 1) * kOutputRate; done += kBlock) {
    source->render(block.data(), kBlock);
    out.insert(out.end(), block.begin(), block.end());
    std::this_thread::sleep_for(std::chrono::microseconds(kBlock * 800'000LL / kOutputRate));
  }
  const int frames = soundingFrames(out);
  EXPECT_NEAR(frames, kLongSeconds * kOutputRate, kLengthToleranceFrames);
  for (int channel : {0, 1}) {
    double deviation = 0;
    const double hertz = channel ? kLongRightHertz : kLongLeftHertz;
    const int worst = worstFrame(side(out, channel), hertz, kEdgeFrames, frames - kEdgeFrames, deviation);
    EXPECT_LT(deviation, 1e-4) << "side " << channel << ", frame " << worst << " of " << frames;
  }
}

// The decoder is still at work on what does not fit the ring yet: the
// destructor stops it wherever it is, and nothing it made is left behind.
TEST_F(AudioFileLong, DestroyedWhileItDecodes) {
  for (int blocks : {0, 1, 50, 200}) {
    auto source = openAudioFile(path());
    ASSERT_NE(source, nullptr);
    if (blocks > 0) {
      const std::vector<float> played = rendered(*source, blocks * 256, 256);
      EXPECT_NE(std::count(played.begin(), played.end(), 0.0f), static_cast<long>(played.size())) << blocks;
    }
  }
}

}  // namespace

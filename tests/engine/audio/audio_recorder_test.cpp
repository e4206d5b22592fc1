/*
 * Records the offline output and checks the WAV file that the capture is turned into, byte by byte
 * and through libsndfile. A test sets a name, opens the output, starts the recording and plays
 * constant frames; closing the output ends the take, and the conversion has to be waited for
 * before the file is read. The fixture points TMPDIR at a folder of its own, where the captures
 * land beside the takes. Sample scaling and the size limit are also tested alone, without an
 * output.
 */
#include "engine/audio/audio_recorder.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "engine/audio/wav_file.h"
#include "engine/solution.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/support/log_capture.h"

namespace fs = std::filesystem;

namespace {
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Through unsigned char, since a plain char may be negative and would fill the upper bits. The
  // bytes 44 AC 00 00 come out as 44100.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::int16_t le16(const std::string& bytes, std::size_t at) {
  // The final cast brings back the sign: the bytes 00 E0 make 0xE000, which reads as -8192.
  return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                               << 8);
}

// The frames of a 16-bit stereo WAV file as libsndfile reads it; -1 when it
// cannot read it as one.
sf_count_t takeFrames(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return -1;
  sf_close(file);
  return info.channels == 2 && info.format == (SF_FORMAT_WAV | SF_FORMAT_PCM_16) ? info.frames : -1;
}

void appendLittleEndian(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
}

// A 16-bit stereo WAV file as many programs write it: the 44-byte header and
// the samples.
std::string plainWav(std::uint32_t frames) {
  std::string bytes = "RIFF";
  // The RIFF size leaves out the first 8 bytes of the file: 441 frames make 1764 bytes of data, a
  // size of 1800 and a file of 1808.
  appendLittleEndian(bytes, 36 + frames * 4, 4);
  bytes += "WAVEfmt ";
  // Pairs of a value and its width in bytes: chunk size, PCM, two channels, rate, 44100 * 4 bytes
  // a second, 4 bytes a frame, 16 bits a sample.
  for (auto [value, size] : {std::pair{16u, 4}, {1u, 2}, {2u, 2}, {44100u, 4}, {176400u, 4}, {4u, 2}, {16u, 2}})
    appendLittleEndian(bytes, value, size);
  bytes += "data";
  appendLittleEndian(bytes, frames * 4, 4);
  return bytes + std::string(frames * 4, '\x01');
}

// The capture files waiting in the temporary folder.
std::set<fs::path> captures() {
  std::set<fs::path> found;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    if (entry.path().filename().string().rfind("Sorv", 0) == 0) found.insert(entry.path());
  return found;
}

class AudioRecording : public AudioTest {
 protected:
  // The captures go to a temporary folder of the test's own, where no
  // other test running beside it puts any.
  AudioRecording() : AudioTest(44100) {
    // mkdtemp writes the chosen name over the XXXXXX, so it needs a string it may change. The
    // folder is made under the old temporary folder, before TMPDIR is switched.
    std::string pattern = (fs::temp_directory_path() / "recording_test_XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    take = (folder / "take.wav").string();
    // Copied, because the setenv that follows may invalidate what getenv returned. It stays empty
    // when TMPDIR was not set, and the destructor then unsets it again.
    if (const char* tmp = std::getenv("TMPDIR")) previousTmp = tmp;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~AudioRecording() override {
    // The order matters: the output is closed and the conversions are over before TMPDIR changes
    // back and the folder they use is deleted.
    resetAudioOutput();
    waitForAudioRecordings();
    if (previousTmp)
      ::setenv("TMPDIR", previousTmp->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    fs::remove_all(folder);
  }

  // Plays constant frames on the default device for `frames` frames.
  void play(float left, float right, int frames) {
    platform::sound::MixerHandle source =
        audioOutput().outputMixer->addSource(std::make_unique<ConstantSource>(left, right));
    offline->pull(frames);
    audioOutput().outputMixer->removeSource(source);
  }
  void finish() {
    closeAudio();
    waitForAudioRecordings();
  }

  fs::path folder;
  std::string take;
  std::optional<std::string> previousTmp;
};
}  // namespace

// Samples are multiplied by 32768 and cut toward zero: 0.99999 gives 32767.67 and so 32767,
// -0.00003 gives -0.98 and so 0. A sample of 1.0 would be 32768, one more than fits, hence the
// clamp.
TEST(WavFile, SamplesAreScaledTruncatedAndClampedToSixteenBits) {
  const struct {
    float sample;
    std::int16_t pcm;
  } cases[] = {{0.5f, 16384}, {-0.25f, -8192}, {0.0f, 0},       {0.99999f, 32767}, {1.0f, 32767},
               {1.5f, 32767}, {-1.0f, -32768}, {-1.5f, -32768}, {1e-5f, 0},        {-0.00003f, 0}};
  for (const auto& c : cases) EXPECT_EQ(pcmSample(c.sample), c.pcm) << c.sample;
}

TEST(WavFile, TheDataStaysWithinWhatTheFileCanHold) {
  // The argument counts bytes of 32-bit float samples, the result bytes of 16-bit ones: a second
  // of stereo is 44100 * 8 in and 44100 * 4 out. Of 7 bytes only one whole float counts, which
  // makes 2.
  EXPECT_EQ(wavDataBytes(352800), 176400u);
  EXPECT_EQ(wavDataBytes(7), 2u) << "whole samples only";
  // What the RIFF size leaves beside the header and the mark.
  EXPECT_EQ(wavDataBytes(std::uint64_t{1} << 40), 4294967240u);
  EXPECT_EQ(wavDataBytes(std::uint64_t{4294967240} * 2), 4294967240u);
}

TEST_F(AudioRecording, OneSecondBecomesAWavFileOfItsSamples) {
  setRecordFileName(take);
  ASSERT_TRUE(open(-1));
  ASSERT_TRUE(startAudioRecording(true));
  play(0.5f, -0.25f, 22050);
  play(1.0f, -1.5f, 22050);
  finish();

  std::string bytes = fileBytes(take);
  // At least this much, since more may follow the samples; the RIFF size must then agree with the
  // real length of the file.
  ASSERT_GE(bytes.size(), 44u + 176400u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(bytes, 24), 44100u);
  EXPECT_EQ(le32(bytes, 28), 176400u);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(le32(bytes, 40), 176400u);
  EXPECT_EQ(le16(bytes, 44), 16384);
  EXPECT_EQ(le16(bytes, 46), -8192);
  EXPECT_EQ(le16(bytes, 44 + 176400 - 4), 32767) << "full scale clamped, not wrapped";
  EXPECT_EQ(le16(bytes, 44 + 176400 - 2), -32768);

  SF_INFO info{};
  SNDFILE* file = sf_open(take.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.frames, 44100);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.samplerate, 44100);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  sf_close(file);
}

TEST_F(AudioRecording, PausedPartsFollowEachOtherInOneFile) {
  setRecordFileName(take);
  ASSERT_TRUE(open(0));
  ASSERT_TRUE(startAudioRecording(false)) << "a pause first makes the capture file";
  // What plays during a pause is left out: only the two stretches of 22050 count, 44100 frames in
  // all. A leaked 0.1 would show as 3276.
  play(0.1f, 0.1f, 1000);
  ASSERT_TRUE(startAudioRecording(true));
  play(0.5f, 0.5f, 22050);
  ASSERT_TRUE(startAudioRecording(false));
  play(0.1f, 0.1f, 22050);
  ASSERT_TRUE(startAudioRecording(true));
  play(-0.25f, -0.25f, 22050);
  finish();

  std::string bytes = fileBytes(take);
  ASSERT_EQ(le32(bytes, 40), 44100u * 4);
  // The low-latency device's half-again volume plays after the capture.
  EXPECT_EQ(le16(bytes, 44), 16384);
  EXPECT_EQ(le16(bytes, 44 + 22050 * 4 - 2), 16384);
  EXPECT_EQ(le16(bytes, 44 + 22050 * 4), -8192) << "no gap between the parts";
}

TEST_F(AudioRecording, NoFileNameNoRecording) {
  ASSERT_TRUE(open(-1));
  LogCapture log;
  EXPECT_FALSE(startAudioRecording(true));
  EXPECT_EQ(log.count(wxLOG_Error, "Erreur: le Fichier d'enregistrement audio n'a pas ete ouvert"), 1);
}

TEST_F(AudioRecording, AFailedConversionKeepsTheCapture) {
  take = (folder / "gone" / "take.wav").string();  // a folder that is not there
  std::set<fs::path> before = captures();
  setRecordFileName(take);
  ASSERT_TRUE(open(-1));
  ASSERT_TRUE(startAudioRecording(true));
  play(0.5f, 0.5f, 4410);
  LogCapture log;
  finish();
  EXPECT_EQ(log.count(wxLOG_Error, "ne peut etre ecrit"), 1);
  EXPECT_FALSE(fs::exists(take + ".part"));
  std::set<fs::path> after = captures();
  std::vector<fs::path> kept;
  for (const fs::path& capture : after)
    if (!before.count(capture)) kept.push_back(capture);
  // Only a capture that was not there before counts. It holds 4410 frames of two 32-bit floats,
  // 35280 bytes.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(fs::file_size(kept[0]), 4410u * 8);
  fs::remove(kept[0]);
}

// A take replaces only a recording of ours: whatever else has the name is
// kept, and the take goes to the first free numbered name beside it. The
// file it is first written into is a new one, whatever stands at its name.
TEST_F(AudioRecording, ATakeReplacesNothingButAnEarlierTake) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> standing;  // what is at the name before
    std::vector<const char*> untouched;             // files that keep their bytes
    const char* wav;                                // where the take goes
  };
  auto text = [](const fs::path& at) { std::ofstream(at) << "my notes, not a recording"; };
  auto put = [](const std::string& bytes) {
    // The bytes are captured by value, since the string passed in is gone by the time a case runs.
    return [bytes](const fs::path& at) { std::ofstream(at, std::ios::binary) << bytes; };
  };
  // The start of a video: a RIFF file, but no WAV.
  std::string otherRiff = "RIFF";
  // The sizes nest: 56 bytes of avih with 12 before them make 68, and those with another 12 make
  // 80.
  appendLittleEndian(otherRiff, 80, 4);
  otherRiff += "AVI LIST";
  appendLittleEndian(otherRiff, 68, 4);
  otherRiff += "hdrlavih";
  appendLittleEndian(otherRiff, 56, 4);
  otherRiff += std::string(56, '\0');
  const Case cases[] = {
      {"Nothing", [](const fs::path&) {}, {}, "take.wav"},
      {"AText", text, {"take.wav"}, "take (2).wav"},
      {"AFolder", [](const fs::path& at) { fs::create_directory(at); }, {}, "take (2).wav"},
      {"ATextAndItsFirstFreeName",
       [&](const fs::path& at) {
         text(at);
         text(at.parent_path() / "take (2).wav");
       },
       {"take.wav", "take (2).wav"},
       "take (3).wav"},
      {"AnotherProgramsWav", put(plainWav(441)), {"take.wav"}, "take (2).wav"},
      {"AnotherKindOfRiff", put(otherRiff), {"take.wav"}, "take (2).wav"},
      {"AFileAtThePartName", [&](const fs::path& at) { text(at.string() + ".part"); }, {"take.wav.part"}, "take.wav"},
      {"ALinkAtThePartName",
       [&](const fs::path& at) {
         text(at.parent_path() / "mine.txt");
         // The link's target is relative to its own folder. Writing through the link would change
         // mine.txt, whose bytes are compared afterwards.
         fs::create_symlink("mine.txt", at.string() + ".part");
       },
       {"mine.txt"},
       "take.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    c.standing(folder / "take.wav");
    std::map<std::string, std::string> before;
    for (const char* name : c.untouched) before[name] = fileBytes((folder / name).string());
    setRecordFileName(take);
    ASSERT_TRUE(open(-1));
    ASSERT_TRUE(startAudioRecording(true));
    play(0.5f, 0.5f, 441);
    finish();
    for (const auto& [name, bytes] : before) EXPECT_EQ(fileBytes((folder / name).string()), bytes) << name;
    EXPECT_EQ(takeFrames(folder / c.wav), 441) << c.wav;
    // Reading the frames would work through a link as well, so the take is checked to be a file
    // itself.
    EXPECT_FALSE(fs::is_symlink(folder / c.wav)) << c.wav;
  }
  // A take over an earlier one replaces it.
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  // The different lengths tell which of the two takes stands in the file at the end.
  for (int frames : {441, 882}) {
    setRecordFileName(take);
    ASSERT_TRUE(open(-1));
    ASSERT_TRUE(startAudioRecording(true));
    play(0.5f, 0.5f, frames);
    finish();
  }
  EXPECT_EQ(takeFrames(take), 882);
  EXPECT_FALSE(fs::exists(folder / "take (2).wav"));
}

TEST_F(AudioRecording, ABareNameGoesUnderTheUserDataFolder) {
  const std::string previous = userDataFolder();
  setUserDataFolder(folder.string());
  setRecordFileName("bare.wav");
  // Put back before the recording starts, so the bare name must have been joined to the folder
  // when it was set.
  setUserDataFolder(previous);
  ASSERT_TRUE(open(-1));
  ASSERT_TRUE(startAudioRecording(true));
  play(0.5f, 0.5f, 441);
  finish();
  EXPECT_EQ(takeFrames(folder / "bare.wav"), 441);
  EXPECT_FALSE(fs::exists(fs::current_path() / "bare.wav"));
}

/*
 * Audio is pulled by hand here: a test adds named devices to an OfflineAudio, opens one with
 * callbacks, starts it and asks for frames. The callbacks append a line per call to a log, so the
 * order and size of the calls are checked by comparing strings. The devices are added before the
 * open that looks for them, and the log has to outlive the opened device, because the callbacks
 * hold a reference to it. Further cases check which device indices open, what an opened device
 * reports of its setup, and how names are listed by role.
 */
#include "platform/sound/offline_audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::sound::AudioDevice;
using platform::sound::DeviceRequest;
using platform::sound::DeviceRole;
using platform::sound::OfflineAudio;

// A device on `audio` whose callbacks write what they see to `log`; the
// render writes a running frame count to both sides.
std::unique_ptr<AudioDevice> openLogged(OfflineAudio& audio, const DeviceRequest& request,
                                        std::vector<std::string>& log) {
  // The count is on the heap because the callback runs after this function has returned. Copies of
  // the callback share one count, and the lambda can advance it without being mutable.
  auto frame = std::make_shared<float>(0.0f);
  platform::Problem error;
  auto device = audio.open(
      request,
      [&log, frame](float* stereo, int frames) {
        log.push_back("render " + std::to_string(frames));
        // Both sides get the count before it goes up, so the first frame is 0 and a second block
        // of 64 begins at 64.
        for (int i = 0; i < frames; ++i, ++*frame) stereo[2 * i] = stereo[2 * i + 1] = *frame;
      },
      [&log](int channel, const float* samples, int frames) {
        std::ostringstream line;
        // A stream prints 7.0f as "7", where std::to_string would print "7.000000"; the expected
        // lines rely on the short form.
        line << "in " << channel << ":";
        for (int i = 0; i < frames; ++i) line << ' ' << samples[i];
        log.push_back(line.str());
      },
      error);
  // An ASSERT needs a function that returns void, so a failed open is only recorded here and the
  // null device still goes back to the caller.
  EXPECT_TRUE(device) << error;
  return device;
}

// What is not set here keeps the defaults of DeviceRequest. With no channels given the device asks
// for no input, and the log holds render lines alone.
DeviceRequest lowLatency(std::vector<int> inputChannels = {}) {
  DeviceRequest request;
  request.role = DeviceRole::lowLatency;
  request.inputChannels = std::move(inputChannels);
  return request;
}

TEST(OfflineAudio, EachBlockDeliversTheInputOfEachChannelBeforeItRenders) {
  OfflineAudio audio(48000, 4);
  audio.addDevice(DeviceRole::lowLatency, "Interface");
  std::vector<std::string> log;
  // The channels are asked for as 3, then 1, and the log expects them in that order, not sorted by
  // number.
  auto device = openLogged(audio, lowLatency({3, 1}), log);
  platform::Problem error;
  ASSERT_TRUE(device->start(error)) << error;
  audio.feedInput(1, {1, 2, 3, 4, 5, 6});
  // One sample is less than a block of 4, so the rest of channel 3's block is expected as zeros.
  audio.feedInput(3, {7});
  audio.feedInput(2, {9, 9});  // not asked for
  // 8 frames of two samples each make 16 values, rendered as two blocks of 4.
  EXPECT_EQ(audio.pull(8).size(), 16u);
  // Channel 1's six samples span both blocks: 1 to 4 in the first, then 5 and 6 padded with two
  // zeros. Channel 2 leaves no line.
  EXPECT_EQ(log, (std::vector<std::string>{"in 3: 7 0 0 0", "in 1: 1 2 3 4", "render 4",  //
                                           "in 3: 0 0 0 0", "in 1: 5 6 0 0", "render 4"}));
}

struct BlockCase {
  const char* name;
  int blockFrames, pulled;
  std::vector<std::string> renders;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BlockCase; without it a failure would show the raw bytes of the case.
void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.name; }

// A pull is cut into whole blocks and a shorter rest: 150 frames are 64 + 64 + 22, and 10 frames
// make a single render of 10.
const BlockCase kBlockCases[] = {
    {"wholeBlocks", 64, 128, {"render 64", "render 64"}},
    {"aPartialLastBlock", 64, 150, {"render 64", "render 64", "render 22"}},
    {"lessThanABlock", 64, 10, {"render 10"}},
};

class OfflineBlocks : public testing::TestWithParam<BlockCase> {};

TEST_P(OfflineBlocks, RenderThePulledFramesInOrder) {
  const BlockCase& c = GetParam();
  OfflineAudio audio(48000, c.blockFrames);
  audio.addDevice(DeviceRole::lowLatency, "Interface");
  std::vector<std::string> log;
  auto device = openLogged(audio, lowLatency(), log);
  platform::Problem error;
  ASSERT_TRUE(device->start(error)) << error;
  std::vector<float> out = audio.pull(c.pulled);
  EXPECT_EQ(log, c.renders);
  // This has to be an ASSERT: the loop below indexes up to 2 * pulled - 1 and would read past the
  // end of a shorter result.
  ASSERT_EQ(out.size(), 2u * c.pulled);
  for (int i = 0; i < c.pulled; ++i) {
    ASSERT_EQ(out[2 * i], static_cast<float>(i)) << "frame " << i;
    ASSERT_EQ(out[2 * i + 1], static_cast<float>(i)) << "frame " << i;
  }
}

// GoogleTest builds test names from these strings, so each must be unique within the table and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, OfflineBlocks, testing::ValuesIn(kBlockCases),
                         [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

TEST(OfflineAudio, OnlyARunningDeviceRenders) {
  OfflineAudio audio;
  audio.addDevice(DeviceRole::systemDefault, "Default");
  std::vector<std::string> log;
  auto device = openLogged(audio, DeviceRequest{}, log);
  EXPECT_FALSE(audio.running());
  EXPECT_TRUE(audio.pull(64).empty()) << "before the start";
  platform::Problem error;
  ASSERT_TRUE(device->start(error)) << error;
  EXPECT_TRUE(audio.running());
  EXPECT_EQ(audio.pull(64).size(), 128u);
  device->stop();
  EXPECT_FALSE(audio.running());
  EXPECT_TRUE(audio.pull(64).empty()) << "after the stop";
  // A stopped device can be started again. It is then destroyed while running, so the empty pull
  // that follows comes from the destruction and not from a stop.
  ASSERT_TRUE(device->start(error)) << error;
  device.reset();
  EXPECT_TRUE(audio.pull(64).empty()) << "once destroyed";
  // Of the four pulls only the one between the start and the stop reached the callback.
  EXPECT_EQ(log, std::vector<std::string>{"render 64"});
}

TEST(OfflineAudio, PullsServeTheDeviceOpenedLast) {
  OfflineAudio audio(48000, 64);
  audio.addDevice(DeviceRole::lowLatency, "Interface");
  std::vector<std::string> firstLog, lastLog;
  auto first = openLogged(audio, lowLatency(), firstLog);
  auto last = openLogged(audio, lowLatency(), lastLog);
  platform::Problem error;
  // The && ends at the first start that fails, so the error shown belongs to that device.
  ASSERT_TRUE(first->start(error) && last->start(error)) << error;
  audio.pull(64);
  // Destroying the device opened earlier must not detach the later one, which serves the second
  // pull too.
  first.reset();
  audio.pull(64);
  EXPECT_TRUE(firstLog.empty());
  EXPECT_EQ(lastLog, (std::vector<std::string>{"render 64", "render 64"}));
}

struct OpenCase {
  const char* name;
  DeviceRole role;
  // The index counts within the role: 0 is valid for both roles, while 1 exists only among the
  // low-latency devices.
  int device;
  bool opens;
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

// Two low-latency devices and one default one.
const OpenCase kOpenCases[] = {
    {"firstLowLatency", DeviceRole::lowLatency, 0, true},
    {"secondLowLatency", DeviceRole::lowLatency, 1, true},
    {"pastTheLowLatencyDevices", DeviceRole::lowLatency, 2, false},
    {"negative", DeviceRole::lowLatency, -1, false},
    {"theDefault", DeviceRole::systemDefault, 0, true},
    {"pastTheDefaultDevices", DeviceRole::systemDefault, 1, false},
};

class OfflineOpen : public testing::TestWithParam<OpenCase> {};

TEST_P(OfflineOpen, OpensOnlyADeviceThatExists) {
  const OpenCase& c = GetParam();
  OfflineAudio audio(44100, 32, 15);
  audio.addDevice(DeviceRole::lowLatency, "First");
  audio.addDevice(DeviceRole::lowLatency, "Second");
  audio.addDevice(DeviceRole::systemDefault, "Default");
  DeviceRequest request;
  request.role = c.role;
  request.device = c.device;
  request.firstOutputChannel = 2;
  request.bufferMs = 40;
  request.inputChannels = {0, 5};
  platform::Problem error;
  // No callbacks are needed, since the device is neither started nor pulled from.
  auto device = audio.open(request, nullptr, nullptr, error);
  if (!c.opens) {
    EXPECT_EQ(device, nullptr);
    EXPECT_FALSE(error.empty());
    return;
  }
  ASSERT_NE(device, nullptr) << error;
  EXPECT_EQ(device->sampleRate(), 44100);
  EXPECT_EQ(device->blockFrames(), 32);
  EXPECT_EQ(device->minBufferMs(), 15);
  // The latency is one block, 32 frames at 44100 Hz or about 0.73 ms, and does not follow the 40
  // ms asked for in bufferMs.
  EXPECT_DOUBLE_EQ(device->latencyMs(), 1000.0 * 32 / 44100);
  DeviceRequest last = audio.lastRequest();
  EXPECT_EQ(last.role, c.role);
  EXPECT_EQ(last.device, c.device);
  EXPECT_EQ(last.firstOutputChannel, 2);
  EXPECT_EQ(last.bufferMs, 40);
  EXPECT_EQ(last.inputChannels, (std::vector<int>{0, 5}));
}

INSTANTIATE_TEST_SUITE_P(Cases, OfflineOpen, testing::ValuesIn(kOpenCases),
                         [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

TEST(OfflineAudio, ListsTheDevicesOfEachRole) {
  OfflineAudio audio;
  audio.addDevice(DeviceRole::lowLatency, "First");
  audio.addDevice(DeviceRole::systemDefault, "Default");
  // Added after the default device, so the listing has to keep the order of adding within a role
  // while skipping the other role.
  audio.addDevice(DeviceRole::lowLatency, "Second");
  EXPECT_EQ(audio.deviceNames(DeviceRole::lowLatency), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(audio.deviceNames(DeviceRole::systemDefault), std::vector<std::string>{"Default"});
}

}  // namespace

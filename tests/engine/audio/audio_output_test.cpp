/*
 * Opens the program's audio on an offline backend and checks what comes out of it. A test opens a
 * driver, 0 and up for the low-latency device or -1 for the default one, puts a source on the
 * mixer or feeds an input channel, then pulls frames and reads the samples. The rest is read from
 * audioOutput(), the backend's last request and the captured log. That output state is shared by
 * the whole program, so the tables of cases close or reopen it as they go.
 */
#include "engine/audio/audio_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "engine/audio/output_effects.h"
#include "engine/engine_locks.h"
#include "platform/sound/effects.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/support/log_capture.h"

namespace {
// The last stereo frame of a pull.
std::pair<float, float> lastFrame(const std::vector<float>& stereo) {
  // Samples alternate left and right, so the pull must hold at least one frame, which a closed
  // output does not give.
  return {stereo[stereo.size() - 2], stereo.back()};
}
}  // namespace

// The 0.5 is scaled by volume / 127, and by 1.5 more on driver 0: full volume gives 0.75 there and
// 0.5 on the default device, where 63 gives about 0.248.
TEST_F(AudioTest, TheOutputVolumeIsHalfAgainLouderOnTheLowLatencyDevice) {
  const struct {
    int driver;
    int outputVolume;
    float expected;  // of a constant 0.5
  } cases[] = {{0, 127, 0.75f}, {-1, 127, 0.5f}, {0, 0, 0.0f}, {-1, 63, 0.5f * 63 / 127}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "driver " << c.driver << ", volume " << c.outputVolume);
    ASSERT_TRUE(open(c.driver, noInputs(), 127, c.outputVolume));
    EXPECT_EQ(audioOutput().asioInUse, c.driver >= 0);
    addConstant(0.5f, 0.5f);
    auto [left, right] = lastFrame(offline->pull(128));
    EXPECT_NEAR(left, c.expected, 1e-6);
    EXPECT_NEAR(right, c.expected, 1e-6);
    closeAudio();
  }
}

// With n inputs in use, the one of rank r goes r / n to the left and the rest to the right: the
// last of three gets 2/3 and 1/3. A single input is the exception, at half and half. The slot
// numbers play no part, so 2 and 5 give the same places as 0 and 1.
TEST_F(AudioTest, InputsAreMixedInPlacesThatDependOnTheirRankAmongThoseInUse) {
  struct Case {
    const char* name;
    std::vector<int> slots;  // inputs in use, each on the device channel of its slot
    int fed;                 // the slot whose channel gets a constant 1
    float left, right;
  };
  const Case cases[] = {
      {"one input, centred", {3}, 3, 0.5f, 0.5f},
      {"slots 0 and 1: the first", {0, 1}, 0, 0.0f, 1.0f},
      {"slots 0 and 1: the second", {0, 1}, 1, 0.5f, 0.5f},
      {"slots 2 and 5: the first", {2, 5}, 2, 0.0f, 1.0f},
      {"slots 2 and 5: the second", {2, 5}, 5, 0.5f, 0.5f},
      {"three inputs: the last", {1, 2, 4}, 4, 2.0f / 3, 1.0f / 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioInputRows rows = noInputs();
    for (int slot : c.slots) rows.inputChannel[slot] = slot;
    // In whole numbers 127 * 2 / 3 is 84, and 84 / 127 * 1.5 is about 0.992. The expected gain
    // below repeats the same integer division.
    ASSERT_TRUE(open(0, rows, 127, 127 * 2 / 3));  // an output gain of about 1
    EXPECT_EQ(offline->lastRequest().inputChannels, c.slots);
    offline->feedInput(c.fed, std::vector<float>(128, 1.0f));
    auto [left, right] = lastFrame(offline->pull(128));
    const float gain = 127 * 2 / 3 / 127.0f * 1.5f;
    EXPECT_NEAR(left, c.left * gain, 1e-5);
    EXPECT_NEAR(right, c.right * gain, 1e-5);
    EXPECT_FALSE(audioOutput().audioInstrumentOpen) << "no input has a play channel";
    closeAudio();
  }
}

// Inputs 0, 1 and 4 count and input 5 does not, so the places are thirds. Channel 2 is asked of
// the device once although two inputs listen to it; its feed count tells how many do.
TEST_F(AudioTest, InputsShareAChannelAndFollowTheInputVolume) {
  AudioInputRows rows = noInputs();
  rows.inputChannel[0] = rows.inputChannel[1] = 2;
  rows.inputChannel[4] = 3;
  rows.playChannel[4] = 9;
  rows.inputChannel[5] = 7;  // no channel of the device: no input
  ASSERT_TRUE(open(0, rows, 127 / 2, 127 * 2 / 3));
  EXPECT_EQ(offline->lastRequest().inputChannels, (std::vector<int>{2, 3}));
  EXPECT_EQ(audioOutput().asioInputFeedCounts[2], 2);
  EXPECT_TRUE(audioOutput().audioInstrumentOpen);
  EXPECT_EQ(audioOutput().inputs[4].playChannel, 9);
  EXPECT_NE(audioOutput().inputs[4].tempo, nullptr);
  EXPECT_EQ(audioOutput().inputs[0].tempo, nullptr);
  EXPECT_EQ(audioOutput().inputs[5].push, nullptr);
  // Both inputs of channel 2 hear it, at ranks 0 and 1 of 3.
  offline->feedInput(2, std::vector<float>(128, 1.0f));
  auto [left, right] = lastFrame(offline->pull(128));
  // The input volume gives 63 / 127 and the output 84 / 127 * 1.5, together about 0.492. That
  // makes about 0.164 on the left and 0.820 on the right, as input 4 is not fed.
  const float gain = (127 / 2) / 127.0f * (127 * 2 / 3) / 127.0f * 1.5f;
  EXPECT_NEAR(left, (0.0f + 1.0f / 3) * gain, 1e-5);
  EXPECT_NEAR(right, (1.0f + 2.0f / 3) * gain, 1e-5);
}

// Asked for 0 ms, the output takes the device's least buffer plus 20, so 15 becomes 35. The other
// delays here are passed on as they are, even 20 where the least is 30. The word follows the
// resulting buffer: 35 is still correcte, 36 and 49 are forte, 50 is trop forte.
TEST_F(AudioTest, TheDefaultDevicesBufferAndItsLatencyWord) {
  struct Case {
    int delayMs;
    double minBufferMs;
    int buffer;
    const char* word;
  };
  const Case cases[] = {{0, 15, 35, "correcte"},   {0, 16, 36, "forte"},       {0, 29, 49, "forte"},
                        {0, 30, 50, "trop forte"}, {80, 15, 80, "trop forte"}, {20, 30, 20, "correcte"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delayMs << " ms asked, " << c.minBufferMs << " ms at least");
    auto owned = std::make_unique<platform::sound::OfflineAudio>(44100, 64, c.minBufferMs);
    owned->addDevice(platform::sound::DeviceRole::systemDefault, "Default");
    // Installing hands over the ownership, so a plain pointer is taken first to read the request
    // later.
    platform::sound::OfflineAudio* backend = owned.get();
    platform::sound::installAudioBackend(std::move(owned));
    LogCapture log;
    ASSERT_TRUE(initAudio(c.delayMs, -1, 0, false, noInputs(), 127, 127));
    EXPECT_EQ(backend->lastRequest().bufferMs, c.buffer);
    EXPECT_EQ(
        log.count(wxLOG_Info, std::string("Latence reelle ") + c.word + " de " + std::to_string(c.buffer) + " ms"), 1);
    closeAudio();
  }
}

TEST_F(AudioTest, TheDefaultDeviceSaysWhatItPlaysThrough) {
  LogCapture log;
  ASSERT_TRUE(open(-1));
  EXPECT_EQ(log.count(wxLOG_Info, "Port audio non Asio Bass joue par Default"), 1);
  closeAudio();
  ASSERT_TRUE(open(0));
  EXPECT_EQ(log.count(wxLOG_Info, "joue par"), 1) << "the low-latency device is named in its own report";
}

TEST_F(AudioTest, AnOutputThatCannotOpenIsReportedAndLeavesNothingOpen) {
  LogCapture log;
  EXPECT_FALSE(open(3));
  EXPECT_EQ(log.count(wxLOG_Error, "Bass Asio : Echec Initialisation du port 3"), 1);
  EXPECT_EQ(audioOutput().outputMixer, nullptr);
  platform::sound::installAudioBackend(nullptr);
  EXPECT_FALSE(open(-1));
  EXPECT_EQ(log.count(wxLOG_Error, "Port audio non Asio Bass init"), 1);
  // The effects the pages apply need the output: its failure is not told again.
  EXPECT_FALSE(applyReverb(0, 0, 1000, 0));
  EXPECT_FALSE(applyChorus(50, 10, 25, 1, 1, 16, 3));
  EXPECT_EQ(log.count(wxLOG_Error, ""), 2);
}

TEST_F(AudioTest, ClosingTwiceIsHarmlessAndTheNameOfTheLowLatencyDevicesIsKnown) {
  std::string name;
  EXPECT_EQ(getAsioDeviceName(0, name), 1);
  EXPECT_EQ(name, "Studio");
  // The string still holds Studio from the call before, so an index past the last device has to
  // empty it.
  EXPECT_EQ(getAsioDeviceName(1, name), 1);
  EXPECT_EQ(name, "");
  ASSERT_TRUE(open(0));
  // Captured from here on, so the one closing message comes from the first close and the second
  // stays silent.
  LogCapture log;
  closeAudio();
  closeAudio();
  EXPECT_EQ(log.count(wxLOG_Info, "Port Bass Asio ferme"), 1);
  EXPECT_FALSE(offline->running());
  EXPECT_TRUE(offline->pull(64).empty());
}

TEST_F(AudioTest, EachEffectIsMadeOnceAndTunedAfterwardsWithItsPlaceInTheChain) {
  EXPECT_FALSE(applyReverb(0, 0, 1000, 0)) << "no output to put it on";
  ASSERT_TRUE(open(-1));
  ASSERT_TRUE(applyReverb(0, 0, 1000, 0));
  platform::sound::MixerHandle reverb = audioOutput().reverbEffect;
  ASSERT_TRUE(applyReverb(-6, -3, 2000, 500));
  EXPECT_EQ(audioOutput().reverbEffect, reverb) << "tuned again, not made again";
  ASSERT_TRUE(applyChorus(50, 10, 25, 1, 1, 16, 3));
  EXPECT_EQ(audioOutput().effectPriorityCounter, 2);

  // An impulse rings on through the reverb; without it, it does not.
  auto tailAfterImpulse = [&] {
    // A constant 1 for 64 frames serves as the impulse. Its source is gone before the tail is
    // pulled, so what sounds there comes from an effect.
    platform::sound::MixerHandle impulse =
        audioOutput().outputMixer->addSource(std::make_unique<ConstantSource>(1.0f, 1.0f));
    offline->pull(64);
    audioOutput().outputMixer->removeSource(impulse);
    std::vector<float> tail = offline->pull(4800);
    float energy = 0;
    // The vector holds 9600 samples for 4800 frames; the sum starts at frame 2400, well after the
    // impulse.
    for (std::size_t i = tail.size() / 2; i < tail.size(); ++i) energy += tail[i] * tail[i];
    return energy;
  };
  removeChorus();
  EXPECT_GT(tailAfterImpulse(), 1e-6);
  removeReverb();
  removeReverb();
  EXPECT_EQ(audioOutput().reverbEffect, 0u);
  offline->pull(9600);  // what is left of the tail
  EXPECT_EQ(tailAfterImpulse(), 0.0f);

  resetAudioOutput();
  EXPECT_EQ(audioOutput().effectPriorityCounter, 0);
}

// The document keeps the high-frequency ratio in thousandths; the rest of
// the reverb's values go over as they are.
TEST_F(AudioTest, TheReverbTakesTheDocumentsValues) {
  const struct {
    int inGain, reverbMix, reverbTime, highFreqRatio;
  } cases[] = {{0, 0, 2000, 100}, {0, 0, 2000, 900}, {-6, -3, 800, 500}};
  constexpr int kImpulseFrames = 64, kTailFrames = 4800;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inGain << " " << c.reverbMix << " " << c.reverbTime << " " << c.highFreqRatio);
    ASSERT_TRUE(open(-1));
    ASSERT_TRUE(applyReverb(c.inGain, c.reverbMix, c.reverbTime, c.highFreqRatio));
    platform::sound::MixerHandle impulse =
        audioOutput().outputMixer->addSource(std::make_unique<ConstantSource>(1.0f, 1.0f));
    std::vector<float> heard = offline->pull(kImpulseFrames);
    audioOutput().outputMixer->removeSource(impulse);
    std::vector<float> tail = offline->pull(kTailFrames);
    heard.insert(heard.end(), tail.begin(), tail.end());

    std::vector<float> expected(2 * (kImpulseFrames + kTailFrames), 0.0f);
    std::fill_n(expected.begin(), 2 * kImpulseFrames, 1.0f);
    // A separate reverb at the output's rate computes the answer. It gets three values unchanged
    // and the ratio divided by 1000, so 900 becomes 0.9.
    auto reverb = platform::sound::makeReverb(audioOutput().audioSampleRate);
    reverb->setSettings({static_cast<float>(c.inGain), static_cast<float>(c.reverbMix),
                         static_cast<float>(c.reverbTime), c.highFreqRatio / 1000.0f});
    // The 4864 frames are 76 blocks of 64, so none are left over at the end.
    for (int at = 0; at < kImpulseFrames + kTailFrames; at += kImpulseFrames)
      reverb->process(expected.data() + 2 * at, kImpulseFrames);
    ASSERT_EQ(heard.size(), expected.size());
    float worst = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) worst = std::max(worst, std::abs(heard[i] - expected[i]));
    EXPECT_LT(worst, 1e-6f);
  }
}

// The settings page tunes the effects without the engine lock, while a
// playback's hand-over may be changing the same output mixer: each change
// of an effect waits for the engine mutex, which every change of the mixer
// holds.
TEST_F(AudioTest, AnEffectChangeWaitsForTheEngineMutex) {
  ASSERT_TRUE(open(-1));
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {{"apply reverb", [] { applyReverb(0, 0, 1000, 500); }},
               {"remove reverb", [] { removeReverb(); }},
               {"apply chorus", [] { applyChorus(50, 10, 25, 1, 1, 16, 3); }},
               {"remove chorus", [] { removeChorus(); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The first promise says that the other thread has the mutex, the second lets it go. Without
    // the first, the change could get to the mutex before the holder.
    std::promise<void> holding, release;
    std::thread holder([&] {
      std::lock_guard engine(engineMutex);
      holding.set_value();
      release.get_future().wait();
    });
    holding.get_future().wait();
    std::future<void> changed = std::async(std::launch::async, c.change);
    // An EXPECT and not an ASSERT: returning here would destroy the holder while it is still
    // joinable, which ends the process.
    EXPECT_EQ(changed.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    release.set_value();
    changed.get();
    holder.join();
  }
  // The cases run in order, an apply followed by its remove, so both handles end at 0.
  EXPECT_EQ(audioOutput().reverbEffect, 0u);
  EXPECT_EQ(audioOutput().chorusEffect, 0u);
}

// The audio output on a private JACK server, through the program's backend
// of both roles: it renders at the server's rate, and closing it while it
// renders, or twice, is harmless.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/audio_output.h"
#include "platform/sound/device_roles.h"
#include "platform/sound/jack_audio_backend.h"
#include "platform/sound/portaudio_backend.h"
#include "tests/support/jack_server.h"

using namespace std::chrono_literals;

namespace {
// Counts its renders; the count outlives the source.
class CountingSource final : public platform::sound::SoundSource {
 public:
  explicit CountingSource(std::shared_ptr<std::atomic<int>> renders) : renders_(std::move(renders)) {}
  int channels() const override { return 2; }
  void render(float* out, int frames) override {
    std::fill(out, out + 2 * frames, 0.0f);
    renders_->fetch_add(1);
  }

 private:
  std::shared_ptr<std::atomic<int>> renders_;
};
}  // namespace

TEST(AudioOutputJackMidi, TheOutputRunsAtTheServersRateAndClosesWhileRendering) {
  if (!JackServer::installed()) GTEST_SKIP() << "jackd is not installed";
  JackServer server(256, 48000);
  ASSERT_TRUE(server.waitReady());
  platform::sound::installAudioBackend(std::make_unique<platform::sound::DeviceRoles>(
      std::make_unique<platform::sound::JackAudioBackend>(), std::make_unique<platform::sound::PortAudioBackend>()));
  std::string name;
  ASSERT_GE(getAsioDeviceName(0, name), 1);
  EXPECT_FALSE(name.empty());

  AudioInputRows rows;
  rows.inputChannel.fill(-1);
  rows.referencePitch.fill(60);
  rows.playChannel.fill(-1);
  rows.referenceChannel.fill(-1);
  ASSERT_TRUE(initAudio(0, 0, 0, false, rows, 127, 127));
  EXPECT_TRUE(audioOutput().asioInUse);
  EXPECT_EQ(audioOutput().audioSampleRate, 48000.0f);

  auto renders = std::make_shared<std::atomic<int>>(0);
  ASSERT_NE(audioOutput().outputMixer->addSource(std::make_unique<CountingSource>(renders)), 0u);
  for (auto until = std::chrono::steady_clock::now() + 5s;
       renders->load() < 20 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(10ms);
  ASSERT_GE(renders->load(), 20) << "the server pulls the output";

  closeAudio();
  int after = renders->load();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(renders->load(), after) << "no render once closed";
  closeAudio();
  EXPECT_EQ(audioOutput().outputMixer, nullptr);
  platform::sound::installAudioBackend(nullptr);
}

// The audio output on a private JACK server, through the program's backend
// of both roles: it renders at the server's rate, closing it while it
// renders, or twice, is harmless, and with no sound card the default device
// plays through the program's one client of the server.

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "engine/audio/audio_output.h"
#include "platform/sound/device_roles.h"
#include "platform/sound/jack_audio_backend.h"
#include "platform/sound/portaudio_backend.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/support/jack_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/server_clients.h"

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

void installBothRoles() {
  platform::sound::installAudioBackend(std::make_unique<platform::sound::DeviceRoles>(
      std::make_unique<platform::sound::JackAudioBackend>(), std::make_unique<platform::sound::PortAudioBackend>()));
}

bool machineHasADefaultOutput() {
  return !platform::sound::PortAudioBackend().deviceNames(platform::sound::DeviceRole::systemDefault).empty();
}
}  // namespace

TEST(AudioOutputJackMidi, TheOutputRunsAtTheServersRateAndClosesWhileRendering) {
  if (!JackServer::installed()) GTEST_SKIP() << "jackd is not installed";
  JackServer server(256, 48000);
  ASSERT_TRUE(server.waitReady());
  installBothRoles();
  std::string name;
  ASSERT_GE(getAsioDeviceName(0, name), 1);
  EXPECT_FALSE(name.empty());

  ASSERT_TRUE(initAudio(0, 0, 0, false, noInputs(), 127, 127));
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

// No sound card opens: the default device plays through the program's one
// client of the server into the server's own output, and says so.
TEST(DefaultOutputOnJackAudio, WithNoCardItPlaysThroughTheProgramsOneClient) {
  if (!JackServer::installed()) GTEST_SKIP() << "jackd is not installed";
  if (machineHasADefaultOutput()) GTEST_SKIP() << "this machine has a sound card, which the default device takes";
  JackServer server(256, 48000);
  ASSERT_TRUE(server.waitReady());
  installBothRoles();
  wxLog::SetVerbose(true);
  LogCapture log;
  ASSERT_TRUE(initAudio(0, -1, 0, false, noInputs(), 127, 127));
  EXPECT_FALSE(audioOutput().asioInUse);
  EXPECT_EQ(audioOutput().audioSampleRate, 48000.0f);
  EXPECT_EQ(log.count(wxLOG_Info, "Port audio non Asio Bass joue par JACK (system:playback_1, system:playback_2)"), 1);
  auto renders = std::make_shared<std::atomic<int>>(0);
  ASSERT_NE(audioOutput().outputMixer->addSource(std::make_unique<CountingSource>(renders)), 0u);
  for (auto until = std::chrono::steady_clock::now() + 5s;
       renders->load() < 20 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(10ms);
  EXPECT_GE(renders->load(), 20) << "the server pulls the output";
  const ServerClients clients = serverClients();
  EXPECT_EQ(clients.withPorts, (std::set<std::string>{"system", "Sorvalinte"}));
  EXPECT_FALSE(clients.portAudio);
  closeAudio();
  wxLog::SetVerbose(false);
  platform::sound::installAudioBackend(nullptr);
}

namespace {
// The default device on the server that then dies, closed, and the
// backends left to the exit. The process's exit code: 0 when all went so.
int playUntilTheServerDies() {
  JackServer server(256, 48000);
  if (!server.waitReady()) return 2;
  installBothRoles();
  if (!initAudio(0, -1, 0, false, noInputs(), 127, 127)) return 3;
  server.crash();
  closeAudio();
  return 0;
}
}  // namespace

// PortAudio's teardown at the exit crashes nothing after the server died.
TEST(DefaultOutputOnJackAudioDeathTest, TheExitAfterTheServerDiedCrashesNothing) {
  if (!JackServer::installed()) GTEST_SKIP() << "jackd is not installed";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child lets the toolkit go first, as the end of main would have:
  // std::exit skips it, and the leak check would find the toolkit's modules.
  EXPECT_EXIT(
      {
        const int code = playUntilTheServerDies();
        wxUninitialize();
        std::exit(code);
      },
      testing::ExitedWithCode(0), "");
}

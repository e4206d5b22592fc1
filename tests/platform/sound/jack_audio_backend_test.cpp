// The JACK audio device against a private JACK server on the dummy driver,
// with another client as the sound card: its input ports take our output
// channels and its output ports feed our input channels.

#include "platform/sound/jack_audio_backend.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/sound/render_clock.h"
#include "tests/support/jack_server.h"
#include "tests/support/returns_within.h"
#include "tests/support/server_stop_notices.h"

using namespace platform::sound;
using namespace std::chrono_literals;

namespace {

struct ServerSetup {
  int period;
  int rate;
};
void PrintTo(const ServerSetup& setup, std::ostream* out) {
  *out << setup.period << " frames at " << setup.rate << " Hz";
}

constexpr int kCardChannels = 4;
constexpr const char* kCardName = "peer-card";
constexpr ServerSetup kServer{256, 48000};

// What the card plays on its output port for `channel`, at `frame` of a
// period, and what we render on the left: distinct for every channel and
// frame, exact in float.
float cardSignal(int channel, int frame) { return static_cast<float>(channel + 1) + static_cast<float>(frame) / 1024; }
float leftSignal(int frame) { return static_cast<float>(frame + 1) / 1024; }

// True once `done` holds, within five seconds.
template <class Condition>
bool eventually(Condition done) {
  for (auto end = std::chrono::steady_clock::now() + 5s; !done(); std::this_thread::sleep_for(5ms))
    if (std::chrono::steady_clock::now() > end) return false;
  return true;
}

// The ports `port` is connected to, as the client `look` sees them.
std::vector<std::string> connectionsOf(jack_client_t* look, const char* port) {
  std::vector<std::string> names;
  if (const char** found = jack_port_get_all_connections(look, jack_port_by_name(look, port))) {
    for (const char** name = found; *name; ++name) names.emplace_back(*name);
    jack_free(found);
  }
  return names;
}

// A JACK client with audio ports in_1.. and out_1..: it plays cardSignal on
// its outputs and, when asked, records whole periods of its inputs.
class AudioCard {
 public:
  static constexpr int kRecordCapacity = 8192;

  AudioCard() {
    client_ = jack_client_open(kCardName, static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), nullptr);
    if (!client_) return;
    bool ports = true;
    for (int c = 0; c < kCardChannels; ++c) {
      std::string number = std::to_string(c + 1);
      ins_[c] = jack_port_register(client_, ("in_" + number).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
      outs_[c] = jack_port_register(client_, ("out_" + number).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
      ports = ports && ins_[c] && outs_[c];
      recorded_[c].resize(kRecordCapacity);
    }
    jack_set_process_callback(client_, &AudioCard::process, this);
    jack_set_xrun_callback(client_, &AudioCard::xrun, this);
    if (!ports || jack_activate(client_) != 0) {
      jack_client_close(client_);
      client_ = nullptr;
    }
  }
  ~AudioCard() {
    if (client_) jack_client_close(client_);
  }
  AudioCard(const AudioCard&) = delete;
  AudioCard& operator=(const AudioCard&) = delete;

  bool ok() const { return client_ != nullptr; }
  long framesProcessed() const { return frames_.load(); }
  // Every xrun of the server's, whoever was late.
  int serverXruns() const { return xruns_.load(); }

  // Records the next `frames` frames of every input, from a period's start;
  // again, a few times at most, while the server has an xrun meanwhile: a
  // cycle the loaded machine made late may miss any client's output.
  std::vector<std::vector<float>> record(int frames) {
    target_.store(std::min(frames, kRecordCapacity));
    for (int attempt = 0; attempt < 5; ++attempt) {
      const int xrunsBefore = xruns_.load();
      recordedFrames_.store(0);
      recording_.store(true);
      eventually([this] { return !recording_.load(); });
      if (xruns_.load() == xrunsBefore) break;
    }
    std::vector<std::vector<float>> result;
    for (auto& channel : recorded_) result.emplace_back(channel.begin(), channel.begin() + recordedFrames_.load());
    return result;
  }

 private:
  static int process(jack_nframes_t frames, void* self) {
    auto& card = *static_cast<AudioCard*>(self);
    // The flag first: record() sets the target and the start before it, so
    // a cycle that sees it raised sees them too.
    const bool raised = card.recording_.load();
    int at = card.recordedFrames_.load();
    const int target = card.target_.load();
    const bool recording = raised && at + static_cast<int>(frames) <= target;
    for (int c = 0; c < kCardChannels; ++c) {
      auto* in = static_cast<const float*>(jack_port_get_buffer(card.ins_[c], frames));
      if (recording) std::copy(in, in + frames, card.recorded_[c].begin() + at);
      auto* out = static_cast<float*>(jack_port_get_buffer(card.outs_[c], frames));
      for (jack_nframes_t i = 0; i < frames; ++i) out[i] = cardSignal(c, static_cast<int>(i));
    }
    if (recording) card.recordedFrames_.store(at += static_cast<int>(frames));
    if (raised && at + static_cast<int>(frames) > target) card.recording_.store(false);
    card.frames_.fetch_add(frames);
    return 0;
  }

  static int xrun(void* self) {
    ++static_cast<AudioCard*>(self)->xruns_;
    return 0;
  }

  jack_client_t* client_ = nullptr;
  std::array<jack_port_t*, kCardChannels> ins_{};
  std::array<jack_port_t*, kCardChannels> outs_{};
  std::array<std::vector<float>, kCardChannels> recorded_;
  std::atomic<int> target_{0};
  std::atomic<int> recordedFrames_{0};
  std::atomic<bool> recording_{false};
  std::atomic<long> frames_{0};
  std::atomic<int> xruns_{0};
};

// What the device thread saw, for the test thread.
struct Seen {
  std::atomic<int> renders{0};
  std::atomic<long> framesRendered{0};
  std::atomic<int> rendersMissingInput{0};
  std::atomic<int> inputsThisBlock{0};
  std::array<std::atomic<int>, kCardChannels + 1> inputCalls{};
  std::array<std::atomic<int>, kCardChannels + 1> exactInputs{};
  int expectedInputs = 0;
  int stallAtRender = -1;  // that render takes far longer than a period
  // The most time a render had left before the deadline its clock gave.
  std::atomic<platform::MicroTime> longestLeadUs{std::numeric_limits<platform::MicroTime>::min()};

  RenderBlock render() {
    return [this](float* stereo, int frames) {
      for (int i = 0; i < frames; ++i) {
        stereo[2 * i] = leftSignal(i);
        stereo[2 * i + 1] = -leftSignal(i);
      }
      if (inputsThisBlock.exchange(0) != expectedInputs) ++rendersMissingInput;
      const platform::MicroTime lead = renderClock().deadlineUs - platform::steadyMicros();
      if (lead > longestLeadUs.load()) longestLeadUs.store(lead);
      framesRendered += frames;
      if (renders++ == stallAtRender) std::this_thread::sleep_for(50ms);
    };
  }
  InputBlock input() {
    return [this](int channel, const float* samples, int frames) {
      bool exact = true;
      for (int i = 0; i < frames; ++i) exact = exact && samples[i] == cardSignal(channel, i);
      int slot = std::min(channel, kCardChannels);
      ++inputCalls[slot];
      if (exact) ++exactInputs[slot];
      ++inputsThisBlock;
    };
  }
  bool waitRenders(int count) const {
    return eventually([&] { return renders.load() >= count; });
  }
};

class JackAudioFixture {
 protected:
  void startAll(ServerSetup setup) {
    if (!JackServer::installed()) GTEST_SKIP() << "jackd is not installed: no JACK server to test against";
    server = std::make_unique<JackServer>(setup.period, setup.rate);
    ASSERT_TRUE(server->waitReady()) << "jackd did not come up";
    card = std::make_unique<AudioCard>();
    ASSERT_TRUE(card->ok());
    backend = std::make_unique<JackAudioBackend>();
  }

  DeviceRequest cardRequest(int firstOutputChannel = 0, std::vector<int> inputChannels = {}) {
    std::vector<std::string> names = backend->deviceNames(DeviceRole::lowLatency);
    auto found = std::find(names.begin(), names.end(), kCardName);
    EXPECT_NE(found, names.end());
    DeviceRequest request;
    request.role = DeviceRole::lowLatency;
    request.device = static_cast<int>(found - names.begin());
    request.firstOutputChannel = firstOutputChannel;
    request.inputChannels = std::move(inputChannels);
    return request;
  }

  std::unique_ptr<AudioDevice> openCard(const DeviceRequest& request, Seen& seen) {
    platform::Problem error;
    auto device = backend->open(request, seen.render(), seen.input(), error);
    EXPECT_TRUE(device) << error;
    if (device) {
      EXPECT_TRUE(device->start(error)) << error;
    }
    return device;
  }

  std::unique_ptr<JackServer> server;
  std::unique_ptr<AudioCard> card;
  std::unique_ptr<JackAudioBackend> backend;
};

class JackAudio : public JackAudioFixture, public testing::Test {
 protected:
  void SetUp() override { startAll(kServer); }
};

TEST_F(JackAudio, LowLatencyDevicesAreTheServersClientsByName) {
  std::vector<std::string> names = backend->deviceNames(DeviceRole::lowLatency);
  EXPECT_NE(std::find(names.begin(), names.end(), "system"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), kCardName), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "Sorvalinte"), names.end()) << "our own client is no device";
}

// A patchbay and the user's saved connections find our ports by their
// names: the pair, and each input channel by its number.
TEST_F(JackAudio, ThePortsHaveStableNamesAndConnectToTheChosenChannels) {
  Seen seen;
  auto device = openCard(cardRequest(2, {3, 0}), seen);
  ASSERT_TRUE(device);
  jack_client_t* look = jack_client_open("look", JackNoStartServer, nullptr);
  ASSERT_TRUE(look);
  using Names = std::vector<std::string>;
  EXPECT_EQ(connectionsOf(look, "Sorvalinte:out_1"), Names{"peer-card:in_3"});
  EXPECT_EQ(connectionsOf(look, "Sorvalinte:out_2"), Names{"peer-card:in_4"});
  EXPECT_EQ(connectionsOf(look, "Sorvalinte:in_1"), Names{"peer-card:out_1"});
  EXPECT_EQ(connectionsOf(look, "Sorvalinte:in_4"), Names{"peer-card:out_4"});
  device.reset();
  EXPECT_EQ(jack_port_by_name(look, "Sorvalinte:out_1"), nullptr) << "the close takes its ports away";
  jack_client_close(look);
}

TEST_F(JackAudio, InputChannelsArriveBeforeEachRender) {
  Seen seen;
  seen.expectedInputs = 2;
  auto device = openCard(cardRequest(0, {3, 1}), seen);
  ASSERT_TRUE(device);
  bool arrived = eventually([&] { return seen.exactInputs[1].load() >= 5 && seen.exactInputs[3].load() >= 5; });
  device->stop();
  EXPECT_TRUE(arrived) << "the card's signal never reached channels 1 and 3";
  EXPECT_EQ(seen.inputCalls[0].load(), 0);
  EXPECT_EQ(seen.inputCalls[2].load(), 0);
  EXPECT_EQ(seen.inputCalls[kCardChannels].load(), 0);
  EXPECT_EQ(seen.rendersMissingInput.load(), 0);
}

TEST_F(JackAudio, ARenderLateForItsPeriodCountsAsAnXrunUntilTheNextStart) {
  Seen seen;
  seen.stallAtRender = 10;
  auto device = openCard(cardRequest(), seen);
  ASSERT_TRUE(device);
  EXPECT_TRUE(eventually([&] { return device->xruns() > 0; }));
  // The server's news of that xrun comes on a thread of its own, now and
  // then a few cycles late: let it all arrive before the restart.
  ASSERT_TRUE(seen.waitRenders(seen.renders.load() + 50));
  device->stop();
  platform::Problem error;
  ASSERT_TRUE(device->start(error)) << error;
  EXPECT_EQ(device->xruns(), 0);
}

TEST_F(JackAudio, StopTwiceLeavesNoCallbackAndTheDeviceRestarts) {
  Seen seen;
  auto device = openCard(cardRequest(), seen);
  ASSERT_TRUE(device);
  ASSERT_TRUE(seen.waitRenders(3));
  device->stop();
  int stoppedAt = seen.renders.load();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(seen.renders.load(), stoppedAt);
  device->stop();
  EXPECT_EQ(seen.renders.load(), stoppedAt);

  platform::Problem error;
  ASSERT_TRUE(device->start(error)) << error;
  EXPECT_TRUE(seen.waitRenders(stoppedAt + 3));
}

TEST_F(JackAudio, ARunningDeviceOutlivesItsBackendAndStopsWhenDestroyed) {
  auto seen = std::make_unique<Seen>();
  auto device = openCard(cardRequest(), *seen);
  ASSERT_TRUE(device);
  ASSERT_TRUE(seen->waitRenders(3));
  backend.reset();
  EXPECT_TRUE(seen->waitRenders(seen->renders.load() + 3)) << "rendering stopped with the backend";

  device.reset();
  int destroyedAt = seen->renders.load();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(seen->renders.load(), destroyedAt);
}

TEST_F(JackAudio, TheDeviceReportsTheServersRatePeriodAndLatency) {
  Seen seen;
  auto device = openCard(cardRequest(), seen);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->sampleRate(), kServer.rate);
  EXPECT_EQ(device->blockFrames(), kServer.period);
  const double periodMs = 1000.0 * kServer.period / kServer.rate;
  EXPECT_DOUBLE_EQ(device->minBufferMs(), periodMs);
  EXPECT_GE(device->latencyMs(), periodMs);
}

TEST_F(JackAudio, RequestsTheDeviceCannotTakeFailWithAnError) {
  DeviceRequest missing = cardRequest();
  missing.device = static_cast<int>(backend->deviceNames(DeviceRole::lowLatency).size());
  DeviceRequest negative = cardRequest();
  negative.device = -1;
  struct Case {
    const char* what;
    DeviceRequest request;
  } cases[] = {
      {"a device past the last", missing},
      {"a negative device", negative},
      {"a pair past the card's channels", cardRequest(kCardChannels - 1)},
      {"an input past the card's channels", cardRequest(0, {kCardChannels})},
      {"a negative input", cardRequest(0, {-1})},
      {"a negative pair", cardRequest(-1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Seen seen;
    platform::Problem error;
    EXPECT_EQ(backend->open(c.request, seen.render(), seen.input(), error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  Seen seen;
  auto device = openCard(cardRequest(0, {1}), seen);
  EXPECT_TRUE(device) << "a refused open left a port behind";
  DeviceRequest pastTheDefault = cardRequest();
  pastTheDefault.role = DeviceRole::systemDefault;
  pastTheDefault.device = 1;
  platform::Problem error;
  EXPECT_EQ(backend->open(pastTheDefault, seen.render(), seen.input(), error), nullptr)
      << "the server has one output of its own";
}

// Where no sound card opens, the default role plays through our client
// into the server's own output, its first two physical ports, and takes
// no input.
TEST_F(JackAudio, TheDefaultDeviceIsTheServersOwnOutput) {
  EXPECT_EQ(backend->deviceNames(DeviceRole::systemDefault), std::vector<std::string>{"system"});
  Seen seen;
  DeviceRequest request;
  request.role = DeviceRole::systemDefault;
  request.firstOutputChannel = 1;  // a low-latency setting, not the default's
  request.inputChannels = {0};
  auto device = openCard(request, seen);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->outputName(), "JACK (system:playback_1, system:playback_2)");
  EXPECT_TRUE(seen.waitRenders(3));
  jack_client_t* look = jack_client_open("look", JackNoStartServer, nullptr);
  ASSERT_TRUE(look);
  using Names = std::vector<std::string>;
  EXPECT_EQ(connectionsOf(look, "Sorvalinte:out_1"), Names{"system:playback_1"});
  EXPECT_EQ(connectionsOf(look, "Sorvalinte:out_2"), Names{"system:playback_2"});
  EXPECT_EQ(jack_port_by_name(look, "Sorvalinte:in_1"), nullptr);
  jack_client_close(look);
  EXPECT_EQ(seen.inputCalls[0].load(), 0);
}

// The rendered pair lands on its two channels of the card, frame for frame,
// and every channel below it is silent.
class JackAudioPair : public JackAudioFixture, public testing::TestWithParam<int> {
 protected:
  void SetUp() override { startAll(kServer); }
};

TEST_P(JackAudioPair, TheRenderedPairArrivesOnItsChannels) {
  const int first = GetParam();
  Seen seen;
  auto device = openCard(cardRequest(first), seen);
  ASSERT_TRUE(device);
  ASSERT_TRUE(seen.waitRenders(3));
  const int period = kServer.period;
  std::vector<std::vector<float>> heard = card->record(8 * period);
  device->stop();
  ASSERT_EQ(heard[0].size(), 8u * period);
  for (int c = 0; c < kCardChannels; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c));
    int wrong = 0;
    for (std::size_t i = 0; i < heard[c].size(); ++i) {
      int frame = static_cast<int>(i % period);
      float expected = c == first ? leftSignal(frame) : c == first + 1 ? -leftSignal(frame) : 0.0f;
      wrong += heard[c][i] != expected;
    }
    EXPECT_EQ(wrong, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(FirstChannel, JackAudioPair, testing::Values(0, 2));

// The output follows the server's rate and period, one render for each of
// its cycles, each due a period after its cycle began. (Whether it runs
// free of xruns depends on the machine as much as on us:
// bench/audio_xrun_bench.cpp counts them beside the server's.)
class JackAudioPeriods : public JackAudioFixture, public testing::TestWithParam<ServerSetup> {
 protected:
  void SetUp() override { startAll(GetParam()); }
};

TEST_P(JackAudioPeriods, RendersEachCycleAtTheServersRateAndPeriod) {
  const ServerSetup setup = GetParam();
  Seen seen;
  auto device = openCard(cardRequest(), seen);
  ASSERT_TRUE(device);
  ASSERT_TRUE(seen.waitRenders(3));
  long rendered = seen.framesRendered.load();
  long processed = card->framesProcessed();
  std::this_thread::sleep_for(1s);
  long renderedSpan = seen.framesRendered.load() - rendered;
  long processedSpan = card->framesProcessed() - processed;
  device->stop();

  EXPECT_EQ(device->sampleRate(), setup.rate);
  EXPECT_EQ(device->blockFrames(), setup.period);
  // A cycle the machine made late is one we may miss with everybody else.
  EXPECT_NEAR(renderedSpan, processedSpan, 2 * setup.period + card->serverXruns() * setup.period)
      << card->serverXruns() << " xruns on the server";
  // Some render came soon after its cycle began, and none had more than the
  // period before it.
  const double periodUs = 1e6 * setup.period / setup.rate;
  EXPECT_GT(seen.longestLeadUs.load(), periodUs / 2);
  EXPECT_LE(seen.longestLeadUs.load(), periodUs + 1);
}

INSTANTIATE_TEST_SUITE_P(Periods, JackAudioPeriods, testing::Values(ServerSetup{64, 48000}, ServerSetup{256, 44100}),
                         [](const testing::TestParamInfo<ServerSetup>& info) {
                           return std::to_string(info.param.period) + "At" + std::to_string(info.param.rate);
                         });

// A death test's exit code, and why.
int failed(int code, const char* why) {
  std::fprintf(stderr, "%s\n", why);
  return code;
}

// The card, as a low-latency device of `backend`.
DeviceRequest cardRequest(JackAudioBackend& backend) {
  std::vector<std::string> names = backend.deviceNames(DeviceRole::lowLatency);
  DeviceRequest request;
  request.role = DeviceRole::lowLatency;
  request.device = static_cast<int>(std::find(names.begin(), names.end(), kCardName) - names.begin());
  return request;
}

// A render that stops returning, as one stuck in a plug-in would: the stop
// lets the device go within a bound instead of waiting, and once the render
// returns after all, what it reaches is still there. The process's exit
// code: 0 when all went so.
int letGoOfAHungRender() {
  JackServer server(kServer.period, kServer.rate);
  if (!server.waitReady()) return failed(2, "jackd did not come up");
  auto card = std::make_unique<AudioCard>();
  auto backend = std::make_unique<JackAudioBackend>();
  if (!card->ok()) return failed(2, "no card");
  const DeviceRequest request = cardRequest(*backend);
  // Reached by the render after the test has let go of everything else.
  static std::atomic<int> renders{0};
  static std::atomic<bool> hang{false}, hung{false}, resume{false};
  RenderBlock render = [buffer = std::vector<float>(2 * 8192)](float* stereo, int frames) mutable {
    if (hang.load()) {
      hung.store(true);
      while (!resume.load()) std::this_thread::sleep_for(1ms);
    }
    std::copy(buffer.begin(), buffer.begin() + 2 * frames, stereo);
    renders.fetch_add(1);
  };
  platform::Problem error;
  std::unique_ptr<AudioDevice> device = backend->open(request, render, nullptr, error);
  if (!device || !device->start(error)) return failed(2, "the card did not play");
  if (!eventually([] { return renders.load() > 3; })) return failed(2, "no render");
  hang.store(true);
  if (!eventually([] { return hung.load(); })) return failed(2, "the render did not hang");

  bool stopped = true;
  if (!returnsWithin(3s, [&] { stopped = device->stop(); })) return failed(3, "the stop waited for the render");
  if (stopped) return failed(4, "the stop said no render runs");
  if (!returnsWithin(3s, [&] {
        device.reset();
        backend.reset();
      }))
    return failed(5, "the close waited for the render");
  // The stuck client is let go of with it: a new one plays.
  Seen seen;
  auto again = std::make_unique<JackAudioBackend>();
  std::unique_ptr<AudioDevice> next = again->open(cardRequest(*again), seen.render(), nullptr, error);
  if (!next || !next->start(error) || !seen.waitRenders(3)) return failed(6, "no device played on a new client");
  next.reset();
  const int before = renders.load();
  resume.store(true);
  if (!eventually([&] { return renders.load() > before; })) return failed(7, "the render did not come back");
  std::this_thread::sleep_for(100ms);  // whatever it does next, on kept memory
  return 0;
}

// A server stuck in its driver answers nothing: the device still stops
// and closes within a bound, letting its client go, and once the server
// runs again a device opens and plays on a new client. The process's exit
// code: 0 when all went so.
int closeOnAServerThatHangs() {
  JackServer server(kServer.period, kServer.rate);
  if (!server.waitReady()) return failed(2, "jackd did not come up");
  auto card = std::make_unique<AudioCard>();
  auto backend = std::make_unique<JackAudioBackend>();
  if (!card->ok()) return failed(2, "no card");
  Seen seen;
  platform::Problem error;
  DeviceRequest request = cardRequest(*backend);
  request.inputChannels = {1};
  std::unique_ptr<AudioDevice> device = backend->open(request, seen.render(), seen.input(), error);
  if (!device || !device->start(error) || !seen.waitRenders(3)) return failed(2, "the card did not play");
  server.freeze();
  const bool closed = returnsWithin(5s, [&] {
    device->stop();
    device.reset();
  });
  server.thaw();
  if (!closed) return failed(3, "the close waited for the server");
  Seen again;
  std::unique_ptr<AudioDevice> back = backend->open(cardRequest(*backend), again.render(), nullptr, error);
  if (!back || !back->start(error) || !again.waitRenders(3)) return failed(4, "nothing plays once the server runs");
  return 0;
}

}  // namespace

// A server killed under a running, an opened or no device: the stop is
// heard once where a device held the client (with none, there is no client
// to hear it), the device renders no more and stops without waiting for
// the server, and once a server runs again a device opens and plays on it,
// while the old one is still to be closed.
TEST_F(JackAudio, AServerThatDiesFreezesNothingAndOneThatComesBackIsJoined) {
  const struct {
    const char* what;
    bool open;
    bool start;
  } cases[] = {
      {"a running device", true, true},
      {"an opened device never started", true, false},
      {"no device", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ServerStopNotices notices;
    Seen seen;
    platform::Problem error;
    std::unique_ptr<AudioDevice> device;
    if (c.open) {
      ASSERT_TRUE(device = backend->open(cardRequest(), seen.render(), seen.input(), error)) << error;
    }
    if (c.start) {
      ASSERT_TRUE(device->start(error) && seen.waitRenders(3)) << error;
    }

    server->crash();
    card.reset();
    if (c.open) {
      ASSERT_TRUE(eventually([&] { return notices.count() > 0; })) << "the stop went unnoticed";
    }
    const int stoppedAt = seen.renders.load();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(seen.renders.load(), stoppedAt);
    EXPECT_TRUE(returnsWithin(5s, [&] {
      if (device) {
        EXPECT_TRUE(device->stop());
      }
    })) << "the stop waited for the stopped server";
    if (device) {
      EXPECT_FALSE(device->start(error)) << "a device started on a server that died";
      EXPECT_FALSE(error.empty());
    }

    server->start();
    ASSERT_TRUE(server->waitReady()) << "jackd did not come back";
    card = std::make_unique<AudioCard>();
    ASSERT_TRUE(card->ok());
    Seen again;
    auto back = openCard(cardRequest(), again);
    ASSERT_TRUE(back);
    EXPECT_TRUE(again.waitRenders(3)) << "nothing renders on the new server";
    // The old device, closed only now, leaves the new one playing.
    EXPECT_TRUE(returnsWithin(5s, [&] { device.reset(); })) << "the close waited for the stopped server";
    EXPECT_TRUE(again.waitRenders(again.renders.load() + 3));
    back.reset();
    EXPECT_EQ(notices.count(), c.open ? 1 : 0);
  }
}

// The render that hangs holds the client's process thread for good, and
// a client let go of keeps its library's threads: each runs in a process
// of its own.
TEST(JackAudioDeathTest, ARenderThatHangsIsLetGoOfWithinABound) {
  if (!JackServer::installed()) GTEST_SKIP() << "jackd is not installed: no JACK server to test against";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(letGoOfAHungRender()), testing::ExitedWithCode(0), "");
}

TEST(JackAudioDeathTest, AServerThatHangsHoldsNoStopOrClose) {
  if (!JackServer::installed()) GTEST_SKIP() << "jackd is not installed: no JACK server to test against";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(closeOnAServerThatHangs()), testing::ExitedWithCode(0), "");
}

#include "platform/sound/jack_audio_backend.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/jack/jack_client.h"
#include "platform/jack/kept_connections.h"
#include "platform/sound/render_clock.h"
#include "platform/thread/call_within.h"
#include "platform/thread/keep_forever.h"

namespace platform::sound {

namespace {

// Longer periods render in pieces, so that the buffer is allocated once.
constexpr int kChunkFrames = 4096;
// A render longer than this many periods, or than the floor, has hung.
constexpr int kPatiencePeriods = 8;
constexpr auto kPatienceFloor = std::chrono::milliseconds(250);

using jack::JackClient;

// The ports of the other clients of `client`'s server, of `flags`, with
// the client's name before each.
std::vector<std::string> audioPorts(const JackClient& client, unsigned long flags) {
  std::vector<std::string> names;
  if (const char** ports = jack_get_ports(client.handle(), nullptr, JACK_DEFAULT_AUDIO_TYPE, flags)) {
    for (const char** name = ports; *name; ++name)
      if (std::string(*name).rfind(client.portPrefix(), 0) != 0) names.emplace_back(*name);
    jack_free(ports);
  }
  return names;
}

std::string clientOf(const std::string& port) { return port.substr(0, port.find(':')); }

// The ports of `device` among `ports`, in the server's order.
std::vector<std::string> portsOf(const std::vector<std::string>& ports, const std::string& device) {
  std::vector<std::string> own;
  for (const std::string& port : ports)
    if (clientOf(port) == device) own.push_back(port);
  return own;
}

// The ports a device of `role` plays into: any other client's for the low
// latency, the server's own output (its physical ports) for the default.
unsigned long playbackFlags(DeviceRole role) {
  return role == DeviceRole::lowLatency ? JackPortIsInput : JackPortIsInput | JackPortIsPhysical;
}

// The clients that take audio into ports of `role`, in the server's order.
std::vector<std::string> devicesOf(const JackClient& client, DeviceRole role) {
  std::vector<std::string> names;
  for (const std::string& port : audioPorts(client, playbackFlags(role)))
    if (std::find(names.begin(), names.end(), clientOf(port)) == names.end()) names.push_back(clientOf(port));
  return names;
}

// What the cycle reaches: let go of for good with the client when a render
// does not return.
struct Stage final : jack::CycleStage {
  std::shared_ptr<JackClient> client;
  RenderBlock render;
  InputBlock input;
  std::vector<std::pair<int, jack_port_t*>> inputs;  // channel, our port
  jack_port_t* left = nullptr;
  jack_port_t* right = nullptr;
  // Each of our ports with the device's port it was opened for; not the
  // cycle's.
  struct Owned {
    jack_port_t* port;
    std::string device;
  };
  std::vector<Owned> owned;
  std::vector<float> stereo = std::vector<float>(2 * kChunkFrames);
  std::atomic<int> lastFrames{0};
  // A stop raises `stopping`, then waits for `rendering` to drop; a cycle
  // raises `rendering`, then gives silence if `stopping` is up. Both store
  // before they load, so that at least one of them sees the other.
  std::atomic<bool> stopping{true};
  std::atomic<bool> rendering{false};

  void runCycle(const jack::Cycle& cycle) override {
    const auto frames = static_cast<int>(cycle.frames);
    auto* outLeft = static_cast<float*>(jack_port_get_buffer(left, cycle.frames));
    auto* outRight = static_cast<float*>(jack_port_get_buffer(right, cycle.frames));
    rendering.store(true);
    if (stopping.load()) {
      rendering.store(false);
      std::fill(outLeft, outLeft + frames, 0.0f);
      std::fill(outRight, outRight + frames, 0.0f);
      return;
    }
    lastFrames.store(frames, std::memory_order_relaxed);
    setRenderClock(
        {cycle.firstFrameUs, client->sampleRate(), frames, cycle.firstFrame, &client->arrivals(), cycle.deadlineUs});
    for (int done = 0; done < frames;) {
      const int count = std::min(frames - done, kChunkFrames);
      for (auto [channel, port] : inputs)
        input(channel, static_cast<const float*>(jack_port_get_buffer(port, cycle.frames)) + done, count);
      render(stereo.data(), count);
      for (int i = 0; i < count; ++i) {
        outLeft[done + i] = stereo[2 * i];
        outRight[done + i] = stereo[2 * i + 1];
      }
      done += count;
      advanceRenderClock(count);
    }
    rendering.store(false);
  }
};

class JackAudioDevice final : public AudioDevice {
 public:
  JackAudioDevice(std::unique_ptr<Stage> stage, std::string name)
      : owned_(std::move(stage)), stage_(owned_.get()), name_(std::move(name)) {
    stage_->client->setStage(jack::StageSlot::audio, stage_);
  }
  ~JackAudioDevice() override {
    if (!stop()) return;
    JackClient& client = *stage_->client;
    if (!client.removeStage(jack::StageSlot::audio, stage_) || client.stopped()) return;
    // A server that does not answer holds the unregisters: the client is
    // left to them.
    if (!callWithin(JackClient::kCallPatience, [joined = stage_->client, owned = stage_->owned] {
          for (const Stage::Owned& own : owned) {
            jack::keepConnections(*joined, own.port, own.device);
            jack_port_unregister(joined->handle(), own.port);
          }
        }))
      client.letGo();
  }

  double sampleRate() const override { return stage_->client->sampleRate(); }
  int blockFrames() const override { return static_cast<int>(period()); }
  double latencyMs() const override {
    if (stage_->client->stopped()) return 0;
    jack_latency_range_t range{};
    jack_port_get_latency_range(stage_->left, JackPlaybackLatency, &range);
    return 1000.0 * (period() + range.max) / sampleRate();
  }
  double minBufferMs() const override { return 1000.0 * period() / sampleRate(); }
  std::string outputName() const override { return name_; }
  bool periodIsTheServers() const override { return true; }
  int xruns() const override { return stage_->client->xruns() - xrunsAtStart_; }

  bool start(Problem& error) override {
    if (letGo_) {
      error = problem("the audio device stopped answering and is no longer used");
      return false;
    }
    if (stage_->client->stopped()) {
      error = problem("the JACK server has stopped");
      return false;
    }
    xrunsAtStart_ = stage_->client->xruns();
    stage_->stopping.store(false);
    return true;
  }

  bool stop() override {
    if (letGo_) return false;
    Stage& stage = *stage_;
    if (stage.stopping.load() || stage.client->stopped()) {
      stage.stopping.store(true);
      return true;
    }
    stage.stopping.store(true);
    const auto giveUp = std::chrono::steady_clock::now() + patience();
    while (stage.rendering.load() && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!stage.rendering.load()) return true;
    // The client's process thread is stuck in the render: the client goes
    // with it, and MIDI with it, until the next join opens another.
    letGo_ = true;
    stage.client->letGo();
    keepForever(std::move(owned_));
    return false;
  }

 private:
  jack_nframes_t period() const {
    const int last = stage_->lastFrames.load(std::memory_order_relaxed);
    return last > 0 ? static_cast<jack_nframes_t>(last) : stage_->client->periodFrames();
  }
  std::chrono::milliseconds patience() const {
    const double periodMs = minBufferMs();
    return std::max(kPatienceFloor, std::chrono::milliseconds(static_cast<long>(kPatiencePeriods * periodMs)));
  }

  std::unique_ptr<Stage> owned_;  // none once let go of
  Stage* stage_;
  const std::string name_;
  int xrunsAtStart_ = 0;
  bool letGo_ = false;
};

// Our port `name` of `stage`, for the device's port `device`; null with
// `error` set.
jack_port_t* registerPort(Stage& stage, const std::string& name, unsigned long flags, const std::string& device,
                          Problem& error) {
  jack_port_t* port = jack_port_register(stage.client->handle(), name.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags, 0);
  if (port)
    stage.owned.push_back({port, device});
  else
    error = problem("JACK refuses a new port %s", name);
  return port;
}

bool connect(JackClient& client, const std::string& from, const std::string& to, Problem& error) {
  const int result = jack_connect(client.handle(), from.c_str(), to.c_str());
  if (result == 0 || result == EEXIST) return true;
  error = problem("JACK cannot connect %s to %s", from, to);
  return false;
}

}  // namespace

std::vector<std::string> JackAudioBackend::deviceNames(DeviceRole role) {
  std::shared_ptr<JackClient> client = JackClient::join();
  return client ? devicesOf(*client, role) : std::vector<std::string>{};
}

std::unique_ptr<AudioDevice> JackAudioBackend::open(const DeviceRequest& request, RenderBlock render, InputBlock input,
                                                    Problem& error) {
  if (!render) {
    error = problem("the audio device was given nothing to play");
    return nullptr;
  }
  std::shared_ptr<JackClient> client = JackClient::join();
  if (!client) {
    error = problem("no JACK server answers");
    return nullptr;
  }
  const bool lowLatency = request.role == DeviceRole::lowLatency;
  const std::vector<std::string> devices = devicesOf(*client, request.role);
  if (request.device < 0 || request.device >= static_cast<int>(devices.size())) {
    error = problem("no JACK audio device %s", std::to_string(request.device));
    return nullptr;
  }
  const std::string& device = devices[static_cast<std::size_t>(request.device)];
  const std::vector<std::string> playback = portsOf(audioPorts(*client, playbackFlags(request.role)), device);
  const std::vector<std::string> capture = portsOf(audioPorts(*client, JackPortIsOutput), device);
  // The default role takes the first pair and no input.
  std::vector<int> channels;
  if (input && lowLatency) channels = request.inputChannels;
  std::sort(channels.begin(), channels.end());
  channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
  const int firstChannel = lowLatency ? request.firstOutputChannel : 0;
  const auto first = static_cast<std::size_t>(firstChannel);
  if (firstChannel < 0 || first + 2 > playback.size()) {
    error = problem("%s has no output channels %s and %s", device, std::to_string(first), std::to_string(first + 1));
    return nullptr;
  }
  if (!channels.empty() && (channels.front() < 0 || static_cast<std::size_t>(channels.back()) >= capture.size())) {
    error = problem("%s has no input channel %s", device,
                    std::to_string(channels.front() < 0 ? channels.front() : channels.back()));
    return nullptr;
  }

  auto stage = std::make_unique<Stage>();
  stage->client = client;
  stage->render = std::move(render);
  stage->input = std::move(input);
  stage->left = registerPort(*stage, "out_1", JackPortIsOutput, playback[first], error);
  stage->right = stage->left ? registerPort(*stage, "out_2", JackPortIsOutput, playback[first + 1], error) : nullptr;
  bool ok = stage->right != nullptr;
  for (int channel : channels) {
    if (!ok) break;
    const std::string& device = capture[static_cast<std::size_t>(channel)];
    jack_port_t* port = registerPort(*stage, "in_" + std::to_string(channel + 1), JackPortIsInput, device, error);
    if (port) stage->inputs.emplace_back(channel, port);
    ok = port != nullptr;
  }
  ok = ok && connect(*client, jack_port_name(stage->left), playback[first], error) &&
       connect(*client, jack_port_name(stage->right), playback[first + 1], error);
  for (auto [channel, port] : stage->inputs)
    ok = ok && connect(*client, capture[static_cast<std::size_t>(channel)], jack_port_name(port), error);
  if (!ok) {
    // An open that fails leaves no port behind.
    for (const Stage::Owned& own : stage->owned) jack_port_unregister(client->handle(), own.port);
    return nullptr;
  }
  for (const Stage::Owned& own : stage->owned) jack::restoreConnections(*client, own.port, own.device);
  return std::make_unique<JackAudioDevice>(std::move(stage),
                                           "JACK (" + playback[first] + ", " + playback[first + 1] + ")");
}

}  // namespace platform::sound

// Ten seconds of our audio output on a private JACK server, at 64 and at
// 256 frames per period: the xruns our device saw
// beside those the server reported to a bare client of its own in the same
// run. On a loaded machine or a server without real-time scheduling the
// server itself runs late; what matters is that we add none of our own.

#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/sound/jack_audio_backend.h"
#include "tests/support/jack_server.h"

namespace {

// A client that only counts the server's xruns.
class XrunWatcher {
 public:
  XrunWatcher()
      : client_(jack_client_open("xrun-watcher", static_cast<jack_options_t>(JackNoStartServer | JackUseExactName),
                                 nullptr)) {
    if (!client_) return;
    jack_set_xrun_callback(
        client_,
        [](void* self) {
          ++static_cast<XrunWatcher*>(self)->xruns;
          return 0;
        },
        this);
    jack_activate(client_);
  }
  ~XrunWatcher() {
    if (client_) jack_client_close(client_);
  }
  bool ok() const { return client_ != nullptr; }
  std::atomic<int> xruns{0};

 private:
  jack_client_t* client_;
};

// Argument: frames per period.
void audioOutputXruns(benchmark::State& state) {
  const int period = static_cast<int>(state.range(0));
  JackServer server(period, 48000);
  if (!server.waitReady()) return state.SkipWithError("the JACK server did not start");
  XrunWatcher watcher;
  platform::sound::JackAudioBackend backend;
  if (!watcher.ok()) return state.SkipWithError("no JACK client");
  platform::Problem error;
  platform::sound::DeviceRequest request;
  request.role = platform::sound::DeviceRole::lowLatency;
  auto device = backend.open(
      request, [](float* stereo, int frames) { std::fill(stereo, stereo + 2 * frames, 0.0f); }, nullptr, error);
  if (!device || !device->start(error)) return state.SkipWithError(error.english().c_str());
  for (auto _ : state) {
    int before = watcher.xruns.load();
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["server_xruns"] = watcher.xruns.load() - before;
  }
  device->stop();
  state.counters["our_xruns"] = device->xruns();
}

BENCHMARK(audioOutputXruns)->Arg(64)->Arg(256)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

// What the engine costs while nothing is played: the share of one core the
// process takes over 30 s with the default documents started and the
// engine's threads running, without an audio output and with one on a
// private JACK server (256 frames at 48 kHz). An idle instrument should
// cost next to nothing.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "bench/default_documents_rig.h"
#include "documents/hardware_document.h"
#include "engine/clock_thread.h"
#include "engine/event_thread.h"
#include "engine/hardware_startup.h"
#include "platform/sound/jack_audio_backend.h"
#include "platform/sound/offline_audio.h"
#include "tests/support/jack_server.h"

namespace {

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Argument: 1 with the audio output on a JACK server.
void idleCost(benchmark::State& state) {
  const bool withAudio = state.range(0) != 0;
  std::optional<JackServer> server;
  if (withAudio) {
    server.emplace(256, 48000);
    if (!server->waitReady()) return state.SkipWithError("the JACK server did not start");
    platform::sound::installAudioBackend(std::make_unique<platform::sound::JackAudioBackend>());
  } else {
    // A machine without any audio device.
    platform::sound::installAudioBackend(std::make_unique<platform::sound::OfflineAudio>(48000, 256, 20));
  }
  DefaultDocumentsRig documents("idle_cost_bench", {"Keys"});
  bool allDevicesFound = false;
  loadMaterielXml(currentSolution->filehardware, allDevicesFound);
  // The JACK server's ports, as a player with a low-latency setup has it.
  if (withAudio) currentSolution->hardware->bassasio = 0;
  const bool started = restartHardware();

  tavuTimer clock;
  tavuThread events;
  clockThread = &clock;
  clock.setClockPeriod(currentSolution->hardware->clockresolution);
  clock.run();
  events.run();
  for (auto _ : state) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(30));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    state.SetIterationTime(wall);
    state.counters["core_percent"] = 100.0 * (processCpuSeconds() - cpuStart) / wall;
  }
  state.counters["all_started"] = started;
  events.stop();
  clock.stop();
  clockThread = nullptr;
}
BENCHMARK(idleCost)->ArgName("audio")->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

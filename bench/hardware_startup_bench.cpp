// How long a restart of the hardware takes with the default documents: the
// MIDI layer reset, the audio output and the synthesiser with the General
// MIDI font opened, every MIDI-in port on a loopback device, in ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/default_documents_rig.h"
#include "engine/hardware_startup.h"
#include "platform/sound/offline_audio.h"

namespace {

void restartWithTheDefaultDocuments(benchmark::State& state) {
  DefaultDocumentsRig documents("hardware_startup_bench", {"Keys", "Pads"});
  auto audio = std::make_unique<platform::sound::OfflineAudio>(48000, 64, 20);
  audio->addDevice(platform::sound::DeviceRole::systemDefault, "Default");
  platform::sound::installAudioBackend(std::move(audio));

  bool started = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    started &= loadHardwareLocked(currentSolution->filehardware);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["started"] = started;
}
BENCHMARK(restartWithTheDefaultDocuments)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

// How long a restart of the hardware takes with the default documents: the
// MIDI layer reset, the audio output and the synthesiser with the General
// MIDI font opened, every MIDI-in port on a loopback device, in ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "documents/user_data_folder.h"
#include "engine/audio/audio_output.h"
#include "engine/document_loads.h"
#include "engine/hardware_startup.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/solution.h"
#include "platform/midi/loopback_midi.h"
#include "platform/midi/midi_ports.h"
#include "platform/sound/offline_audio.h"

namespace {

void restartWithTheDefaultDocuments(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "hardware_startup_bench";
  std::filesystem::remove_all(folder);
  fillUserDataFolder(folder.string(), SORV_RESOURCES_DIR);
  auto midi = std::make_unique<platform::midi::LoopbackMidi>();
  for (const char* name : {"Keys", "Pads"}) midi->addDevice(platform::midi::Direction::input, name);
  platform::midi::installBackend(std::move(midi));
  auto audio = std::make_unique<platform::sound::OfflineAudio>(48000, 64, 20);
  audio->addDevice(platform::sound::DeviceRole::systemDefault, "Default");
  platform::sound::installAudioBackend(std::move(audio));
  setUserDataFolder(folder.string());
  cloneSolution();
  loadUserLocked((folder / "default.tvu").string());
  loadTranslatorLocked((folder / "default.tvt").string());
  currentSolution->filehardware = (folder / "default.tvm").string();

  bool started = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    started &= restartHardware(true);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["started"] = started;

  closeAllPorts();
  TavuSolution* solution = currentSolution;
  currentSolution = nullptr;
  freeSolution(solution);
  platform::sound::installAudioBackend(nullptr);
  platform::midi::installBackend(nullptr);
  std::filesystem::remove_all(folder);
}
BENCHMARK(restartWithTheDefaultDocuments)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

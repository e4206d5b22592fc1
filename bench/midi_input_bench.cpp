// Time from a message handed to the MIDI input to its note leaving an
// output port through direct play, with the engine thread running:
// median and 99th percentile over 100 000 messages.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/event_thread.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/processors.h"
#include "engine/solution.h"
#include "platform/midi/midi_ports.h"

namespace {
namespace pm = platform::midi;
using Clock = std::chrono::steady_clock;

// One keyboard the benchmark plays and one output that notes when a
// message arrives.
class TimingBackend final : public pm::MidiBackend {
 public:
  int deviceCount(pm::Direction) override { return 1; }
  std::string deviceName(pm::Direction, int) override { return "Timing"; }
  pm::MidiResult openInput(int, pm::InputSink& sink, std::unique_ptr<pm::MidiInputDevice>& device) override {
    keyboard = &sink;
    device = std::make_unique<pm::MidiInputDevice>();
    return pm::kMidiOk;
  }
  pm::MidiResult openOutput(int, std::unique_ptr<pm::MidiOutputDevice>& device) override {
    device = std::make_unique<Output>(*this);
    return pm::kMidiOk;
  }

  pm::InputSink* keyboard = nullptr;
  std::atomic<std::uint64_t> arrivals{0};
  std::atomic<Clock::rep> lastArrival{0};

 private:
  struct Output final : pm::MidiOutputDevice {
    explicit Output(TimingBackend& owner) : owner(owner) {}
    pm::MidiResult send(const std::uint8_t*, std::size_t) override {
      owner.lastArrival.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
      owner.arrivals.fetch_add(1, std::memory_order_release);
      return pm::kMidiOk;
    }
    TimingBackend& owner;
  };
};

void inputToDirectPlay(benchmark::State& state) {
  auto owned = std::make_unique<TimingBackend>();
  TimingBackend& backend = *owned;
  pm::installBackend(std::move(owned));
  cloneSolution();
  currentSolution->hardware->thruProcessors.insert(nullptr, -1)->cancel = 1;  // direct play only
  currentSolution->user->zeroalea = 1;
  hardwareReady = true;
  initMidiEngine();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the start-up silence
  openMidiOutPort(0, 0, 0);
  openMidiInPort(0, 0, 0, false, 0);
  tavuThread events;
  events.run();

  std::vector<double> micros;
  micros.reserve(100000);
  std::uint8_t note[3] = {0x80, 60, 100};  // the first message is a note-on
  for (auto _ : state) {
    note[0] = note[0] == 0x90 ? 0x80 : 0x90;
    std::uint64_t before = backend.arrivals.load(std::memory_order_acquire);
    auto start = Clock::now();
    backend.keyboard->receive(note, 3);
    while (backend.arrivals.load(std::memory_order_acquire) == before) {
    }
    auto arrived = Clock::duration(backend.lastArrival.load(std::memory_order_relaxed));
    double elapsed = std::chrono::duration<double>(arrived - start.time_since_epoch()).count();
    micros.push_back(elapsed * 1e6);
    state.SetIterationTime(elapsed);
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];

  events.stop();
  closeAllPorts();
  TavuSolution* solution = currentSolution;
  currentSolution = nullptr;
  freeSolution(solution);
  pm::installBackend(nullptr);
}

BENCHMARK(inputToDirectPlay)->Iterations(100000)->UseManualTime();

}  // namespace

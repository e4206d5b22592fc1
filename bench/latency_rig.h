#pragma once
// The engine as it runs on stage, over the timing backend: a solution root,
// the MIDI layer past its start-up silence, one input and one output port,
// and the engine thread. Latencies are kept to report their median and
// 99th percentile.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "bench/timing_backend.h"
#include "engine/event_thread.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/processors.h"
#include "engine/solution.h"
#include "platform/midi/midi_ports.h"

class LatencyRig {
 public:
  LatencyRig() {
    auto owned = std::make_unique<TimingBackend>();
    backend = owned.get();
    platform::midi::installBackend(std::move(owned));
    cloneSolution();
    // Only the interpreter plays: no echo of the input.
    currentSolution->hardware->thruProcessors.insert(nullptr, -1)->cancel = 1;
    currentSolution->user->zeroalea = 1;
    hardwareReady = true;
  }
  // Once the documents are set up.
  void start() {
    initMidiEngine();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the start-up silence
    openMidiOutPort(0, 0, 0);
    openMidiInPort(0, 0, 0, false, 0);
    events.run();
    latencies.reserve(100000);
  }
  ~LatencyRig() {
    events.stop();
    closeAllPorts();
    hardwareReady = false;
    TavuSolution* solution = currentSolution;
    currentSolution = nullptr;
    freeSolution(solution);
    platform::midi::installBackend(nullptr);
  }
  void record(benchmark::State& state, double seconds) {
    latencies.push_back(seconds * 1e6);
    state.SetIterationTime(seconds);
  }
  void report(benchmark::State& state) {
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
  }

  TimingBackend* backend;
  tavuThread events;
  std::vector<double> latencies;
};

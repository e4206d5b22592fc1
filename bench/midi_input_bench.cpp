// Time from a message handed to the MIDI input to its note leaving an
// output port through direct play, with the engine thread running.

#include "bench/latency_rig.h"

namespace {

void inputToDirectPlay(benchmark::State& state) {
  LatencyRig rig;
  rig.start();
  bool noteOn = true;
  for (auto _ : state) {
    rig.record(state, rig.backend->playAndWait(noteOn ? 0x90 : 0x80, 60, 100, 1));
    noteOn = !noteOn;
  }
  rig.report(state);
}

BENCHMARK(inputToDirectPlay)->Iterations(100000)->UseManualTime();

}  // namespace

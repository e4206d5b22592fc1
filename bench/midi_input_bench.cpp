// Time from a message handed to the MIDI input to its note leaving an
// output port through direct play, with the engine thread running.

#include "bench/latency_rig.h"

namespace {

void inputToDirectPlay(benchmark::State& state, PlayingPattern pattern) {
  LatencyRig rig(pattern);
  rig.start(state);
  bool noteOn = true;
  for (auto _ : state) {
    rig.time(state, noteOn ? 0x90 : 0x80, 60, 100, 1);
    noteOn = !noteOn;
  }
  rig.report(state);
}

BENCHMARK_CAPTURE(inputToDirectPlay, backToBack, kBackToBack)->Iterations(100000)->UseManualTime();
BENCHMARK_CAPTURE(inputToDirectPlay, likeAPlayer, kLikeAPlayer)->Iterations(3000)->UseManualTime();

}  // namespace

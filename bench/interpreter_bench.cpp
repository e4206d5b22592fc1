// Time from a key handed to the MIDI input to the last note of the chord
// it triggers: through a sequence step, and through a cell entered by a
// style change.

#include "bench/latency_rig.h"
#include "engine/records/translateur.h"

namespace {

ChordRecord threeNotes(int root) {
  ChordRecord chord;
  for (int interval : {0, 4, 7}) chord.listenote.insert(nullptr, -1)->pitch = root + interval;
  return chord;
}

// Each press is timed to its chord's third note; its release (three
// note-offs) is waited for but not timed.
void pressAndRelease(LatencyRig& rig, benchmark::State& state, int key) {
  rig.time(state, 0x90, static_cast<std::uint8_t>(key), 100, 3);
  rig.play(0x80, static_cast<std::uint8_t>(key), 0, 3);
}

void sequenceStep(benchmark::State& state, PlayingPattern pattern) {
  LatencyRig rig(pattern);
  SequenceRecord* sequence = currentSolution->user->listesequence.insert(nullptr, -1);
  sequence->selecteur.note.pitch = 36;
  for (int root : {60, 62, 64, 65}) {
    ChordRecord chord = threeNotes(root);
    sequence->listechord.insert(&chord, -1);
  }
  rig.start(state);
  for (auto _ : state) pressAndRelease(rig, state, 36);
  rig.report(state);
}

void cellWithStyleChange(benchmark::State& state, PlayingPattern pattern) {
  LatencyRig rig(pattern);
  for (int s = 0; s < 2; ++s) {
    StyleRecord* style = currentSolution->translator->listestyle.insert(nullptr, -1);
    style->selecteur.note.pitch = 30 + s;
    CellRecord* cell = style->listecellule.insert(nullptr, -1);
    cell->defaut = 1;
    cell->chord = threeNotes(48 + 5 * s);
  }
  rig.start(state);
  int key = 30;
  for (auto _ : state) {
    pressAndRelease(rig, state, key);
    key = key == 30 ? 31 : 30;
  }
  rig.report(state);
}

BENCHMARK_CAPTURE(sequenceStep, backToBack, kBackToBack)->Iterations(100000)->UseManualTime();
BENCHMARK_CAPTURE(sequenceStep, likeAPlayer, kLikeAPlayer)->Iterations(3000)->UseManualTime();
BENCHMARK_CAPTURE(cellWithStyleChange, backToBack, kBackToBack)->Iterations(100000)->UseManualTime();
BENCHMARK_CAPTURE(cellWithStyleChange, likeAPlayer, kLikeAPlayer)->Iterations(3000)->UseManualTime();

}  // namespace

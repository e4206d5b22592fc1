// Time from a voice key handed to the MIDI input to the last note-on of the
// group it plays, with the engine thread running, beside direct play of
// the same key (its selecteur switched off) in the same run.

#include "bench/latency_rig.h"
#include "engine/engine_locks.h"
#include "engine/score/score_compiler.h"
#include "engine/score/score_play.h"

namespace {

constexpr int kVoiceKey = 60;
constexpr int kGroups = 200;
constexpr int kGroupNotes = 3;

// One system of groups of two events at one start: a chord of two notes
// and a single note.
void buildScore() {
  TavuPartition& score = *currentSolution->score;
  insertSystemRecord(score.systems, score.order, nullptr, -1);
  score.order.count = score.systems.count();
  for (int i = 0; i < score.order.count; ++i) score.order.system[i] = i;
  SystemRecord& system = *score.systems.at(0);
  for (int group = 0; group < kGroups; ++group)
    for (auto pitches : {std::initializer_list<int>{60, 64}, std::initializer_list<int>{67}}) {
      ScoreEvent* event = insertScoreEvent(system.events, nullptr, -1, group * 960, 960);
      for (int pitch : pitches) event->chord.listenote.insert(nullptr, -1)->pitch = pitch + group % 12;
    }
  UsedChannels used{};
  compileScore(used);
  chainScoreVoices();
}

// Under engineMutex, untimed: the key plays the score or, with the voice's
// selecteur off, is played directly.
void setVoiceSelecteur(bool on) {
  lockEngineMutex();
  currentSolution->user->voice[0].actif = on ? 1 : 0;
  unlockEngineMutex();
}

void scoreVoiceKey(benchmark::State& state, PlayingPattern pattern) {
  LatencyRig rig(pattern);
  TavuUtilisateur& user = *currentSolution->user;
  user.voice[0].note.pitch = kVoiceKey;
  user.switchMode = 0;
  user.mindelay = 0;
  currentSolution->hardware->thru[0] = 1;
  buildScore();
  rig.start(state);
  int played = 0;
  for (auto _ : state) {
    if (played++ % kGroups == 0) {
      lockEngineMutex();
      placeScoreVoice(0, {});
      unlockEngineMutex();
    }
    rig.time(state, 0x90, kVoiceKey, 100, kGroupNotes);
    rig.play(0x80, kVoiceKey, 0, kGroupNotes);
    setVoiceSelecteur(false);
    rig.timeSecondPath(0x90, kVoiceKey, 100, 1);
    rig.play(0x80, kVoiceKey, 0, 1);
    setVoiceSelecteur(true);
  }
  rig.report(state);
}

BENCHMARK_CAPTURE(scoreVoiceKey, backToBack, kBackToBack)->Iterations(100000)->UseManualTime();
BENCHMARK_CAPTURE(scoreVoiceKey, likeAPlayer, kLikeAPlayer)->Iterations(3000)->UseManualTime();

}  // namespace

// Time from a key handed to the MIDI input to the last note of the chord
// its sequence step plays, when the step's tuning starts a MIDI file on the
// General MIDI font, beside the same step of a sequence without a file in
// the same run. The output renders on a thread of its own at the pace of a
// device, so the files started play and are freed as on stage.

#include <wx/log.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "bench/latency_rig.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/background_playback.h"
#include "engine/audio/synth_port.h"
#include "engine/engine_locks.h"
#include "engine/records/translateur.h"
#include "platform/sound/offline_audio.h"

namespace {

namespace sound = platform::sound;

const std::string kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const std::string kMidiFile = "/usr/share/games/openttd/baseset/openmsx/boogi_marabi_redfarn.mid";
constexpr double kRate = 48000;
constexpr int kBlockFrames = 64;
constexpr int kKeyWithFile = 36;
constexpr int kKeyWithout = 38;

// The offline device with the synthesiser port open on the font, pulled
// block by block by a thread of its own.
class RenderingOutput {
 public:
  RenderingOutput() {
    auto backend = std::make_unique<sound::OfflineAudio>(kRate, kBlockFrames);
    offline_ = backend.get();
    offline_->addDevice(sound::DeviceRole::systemDefault, "Default");
    sound::installAudioBackend(std::move(backend));
  }
  ~RenderingOutput() {
    running_ = false;
    if (renderer_.joinable()) renderer_.join();
    stopBackgroundPlaybackThreads();
    lockEngineMutex();
    resetAudioOutput();
    unlockEngineMutex();
    sound::installAudioBackend(nullptr);
  }
  RenderingOutput(const RenderingOutput&) = delete;
  RenderingOutput& operator=(const RenderingOutput&) = delete;

  // Once the engine has started, as its start-up closes the audio output.
  bool open() {
    AudioInputRows none;
    none.inputChannel.fill(-1);
    lockEngineMutex();
    bool opened = initAudio(0, -1, 0, false, none, 127, 127) && openSynthPort(kFont, 0, 0, 0, 127);
    unlockEngineMutex();
    if (!opened) return false;
    running_ = true;
    renderer_ = std::thread([this] {
      const auto block = std::chrono::microseconds(static_cast<int>(kBlockFrames * 1e6 / kRate));
      auto next = std::chrono::steady_clock::now();
      while (running_) {
        offline_->pull(kBlockFrames);
        next += block;
        std::this_thread::sleep_until(next);
      }
    });
    return true;
  }

 private:
  sound::OfflineAudio* offline_ = nullptr;
  std::atomic<bool> running_{false};
  std::thread renderer_;
};

void addSequence(int key, const std::string& playbackFile) {
  SequenceRecord* sequence = currentSolution->user->listesequence.insert(nullptr, -1);
  sequence->selecteur.note.pitch = key;
  sequence->tuning.playbackFile = playbackFile;
  sequence->tuning.playbackType = playbackFile.empty() ? 0 : 1;
  sequence->tuning.playbackForwardMidi = 0;
  sequence->tuning.playbackUseTempo = 0;
  ChordRecord chord;
  for (int interval : {0, 4, 7}) chord.listenote.insert(nullptr, -1)->pitch = 60 + interval;
  sequence->listechord.insert(&chord, -1);
}

// Each press is timed to its chord's third note; its release (three
// note-offs) is waited for but not timed.
void stepStartingAMidiFile(benchmark::State& state, PlayingPattern pattern) {
  wxLogNull quiet;
  LatencyRig rig(pattern);
  addSequence(kKeyWithFile, kMidiFile);
  addSequence(kKeyWithout, "");
  rig.start(state);
  RenderingOutput output;
  if (!output.open()) {
    state.SkipWithError(("the synthesiser port does not open with " + kFont).c_str());
    return;
  }
  for (auto _ : state) {
    rig.time(state, 0x90, kKeyWithFile, 100, 3);
    rig.play(0x80, kKeyWithFile, 0, 3);
    rig.timeSecondPath(0x90, kKeyWithout, 100, 3);
    rig.play(0x80, kKeyWithout, 0, 3);
  }
  rig.report(state);
}

// Like a player only: keys back to back would start files far faster than
// any performance does.
BENCHMARK_CAPTURE(stepStartingAMidiFile, likeAPlayer, kLikeAPlayer)->Iterations(1000)->UseManualTime();

}  // namespace

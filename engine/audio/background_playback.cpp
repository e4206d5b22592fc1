#include "engine/audio/background_playback.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "engine/audio/audio_output.h"
#include "engine/audio/background_loader.h"
#include "engine/audio/midi_file_forwarding.h"
#include "engine/audio/synth_port.h"
#include "engine/engine_locks.h"
#include "engine/problem_text.h"

namespace sound = platform::sound;

namespace {
// Moves on at every stop: a source asked for before it falls silent. A
// stop may come from any thread, even the MIDI input's, which must not
// touch the mixer.
std::atomic<unsigned> playbackStops{0};

class StoppableSource final : public sound::SoundSource {
 public:
  StoppableSource(std::unique_ptr<sound::SoundSource> inner, unsigned stopsSeen)
      : inner_(std::move(inner)), startedAfter_(stopsSeen) {}
  int channels() const override { return inner_->channels(); }
  void render(float* out, int frames) override {
    if (playbackStops.load(std::memory_order_acquire) == startedAfter_) {
      inner_->render(out, frames);
      return;
    }
    std::fill_n(out, frames * channels(), 0.0f);
  }

 private:
  std::unique_ptr<sound::SoundSource> inner_;
  const unsigned startedAfter_;
};

// The current stream of each kind, and the serial of the last start asked
// for of each kind: a start is handed over only while it is the last. A
// close may free the streams with no engine lock once the engine threads
// have ended, so the hand-over takes this mutex as well. A leaf.
std::mutex streamsMutex;
sound::MixerHandle audioFileStream = 0;
sound::MixerHandle moduleStream = 0;
sound::MixerHandle midiFileStream = 0;
std::array<std::atomic<unsigned>, kBackgroundKinds> startSerials{};

sound::MixerHandle& streamOf(BackgroundKind kind) {
  switch (kind) {
    case BackgroundKind::audioFile:
      return audioFileStream;
    case BackgroundKind::module:
      return moduleStream;
    case BackgroundKind::midiFile:
      break;
  }
  return midiFileStream;
}

std::atomic<unsigned>& serialOf(BackgroundKind kind) { return startSerials[static_cast<std::size_t>(kind)]; }

void freeStream(sound::MixerHandle& stream) {
  if (sound::Mixer* mixer = audioOutput().outputMixer.get(); mixer && stream) mixer->removeSource(stream);
  stream = 0;
}

enum class StreamStart { started, unmixed, untuned };

wxString volumeRefused() { return problemText(platform::problem("the mixer refuses the volume")); }

// Adds a started source in place of the kind's last one, its volume out of
// 128; a source that cannot be mixed or tuned is freed.
StreamStart startStream(const BackgroundStart& start, std::unique_ptr<sound::SoundSource> source) {
  sound::MixerHandle& stream = streamOf(start.kind);
  freeStream(stream);
  sound::Mixer* mixer = audioOutput().outputMixer.get();
  sound::MixerHandle handle =
      mixer ? mixer->addSource(std::make_unique<StoppableSource>(std::move(source), start.stopsSeen)) : 0;
  if (!handle) {
    wxLogError(wxGetTranslation("PlayBassMidi ne peut pas etre mixe (err %s)"),
               problemText(mixer ? platform::problem("the mixer has no room for another sound")
                                 : platform::problem("no audio output is open")));
    return StreamStart::unmixed;
  }
  if (!mixer->setVolume(handle, static_cast<float>(start.volume) / 128.0f)) {
    mixer->removeSource(handle);
    return StreamStart::untuned;
  }
  stream = handle;
  return StreamStart::started;
}

// What the reading thread made of a start: the source ready to play, or
// why there is none.
struct Prepared {
  std::unique_ptr<sound::SoundSource> source;
  platform::Problem error;
  bool tempoRefused = false;
  unsigned forwardedFile = 0;
};

Prepared prepareAudioFile(const BackgroundStart& start) {
  Prepared prepared;
  prepared.source = backgroundFileOpeners().audioFile(start.file, start.sampleRate, prepared.error);
  return prepared;
}

Prepared prepareModule(const BackgroundStart& start) {
  Prepared prepared;
  auto module = backgroundFileOpeners().module(start.file, start.sampleRate, prepared.error);
  if (module && start.tempoMs > 0 && !module->setTempo(60000.0 / start.tempoMs, prepared.error)) {
    prepared.tempoRefused = true;
    return prepared;
  }
  prepared.source = std::move(module);
  return prepared;
}

// The file is parsed and its first events played here, not on the render
// thread.
Prepared prepareMidiFile(const BackgroundStart& start) {
  Prepared prepared;
  auto player = backgroundFileOpeners().midiFile(start.file, start.soundfont, start.sampleRate, prepared.error);
  if (!player) return prepared;
  if (start.tempoMs > 0 && !player->setTempo(start.tempoMs * 1000)) prepared.tempoRefused = true;
  if (start.forward) {
    prepared.forwardedFile = newForwardedFileId();
    player->setEventSink(onSynthMidiEvent,
                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(prepared.forwardedFile)));
  }
  if (player->start(prepared.error)) prepared.source = std::move(player);
  return prepared;
}

void handOverAudioFile(const BackgroundStart& start, Prepared& prepared) {
  if (!prepared.source) {
    freeStream(audioFileStream);
    wxLogMessage(wxGetTranslation("PlayBassStream : %s ne peut etre charge (err %s)"), start.file,
                 problemText(prepared.error));
    return;
  }
  if (startStream(start, std::move(prepared.source)) == StreamStart::untuned)
    wxLogMessage(wxGetTranslation("PlayBassStream : %s ne peut etre regle (err %s)"), start.file, volumeRefused());
}

void handOverModule(const BackgroundStart& start, Prepared& prepared) {
  if (!prepared.source) {
    freeStream(moduleStream);
    if (prepared.tempoRefused)
      wxLogMessage(wxGetTranslation("PlayBassMod : %s, ne peut etre synchronise sur le tempo %d (err %s)"), start.file,
                   static_cast<int>(60000.0 / start.tempoMs), problemText(prepared.error));
    else
      wxLogMessage(wxGetTranslation("PlayBassMod : %s ne peut etre charge (err %s)"), start.file,
                   problemText(prepared.error));
    return;
  }
  if (startStream(start, std::move(prepared.source)) == StreamStart::untuned)
    wxLogMessage(wxGetTranslation("PlayBassMod : %s ne peut etre regle (err %s)"), start.file, volumeRefused());
}

void handOverMidiFile(const BackgroundStart& start, Prepared& prepared) {
  if (prepared.tempoRefused)
    wxLogMessage(wxGetTranslation("PlayBassMidi : %s, ne peut etre synchronise sur le tempo %d (err %s)"), start.file,
                 60000 / start.tempoMs, problemText(platform::problem("the player refuses that tempo")));
  if (!prepared.source) {
    wxLogMessage(wxGetTranslation("PlayBassMidi ne peut etre charge (err %s)"), problemText(prepared.error));
    return;
  }
  // Before the stream starts: its first render hands over the file's start.
  if (start.forward) forwardMidiFile(prepared.forwardedFile, start.transposition);
  StreamStart started = startStream(start, std::move(prepared.source));
  if (started == StreamStart::started) return;
  stopForwardingMidiFile();
  if (started == StreamStart::untuned)
    wxLogMessage(wxGetTranslation("PlayBassMidi ne peut etre regle (err %s)"), volumeRefused());
}

// Neither a newer start of its kind, nor a stop, nor a close since.
bool stillWanted(const BackgroundStart& start) {
  return serialOf(start.kind).load(std::memory_order_acquire) == start.serial &&
         playbackStops.load(std::memory_order_acquire) == start.stopsSeen;
}

// Reading thread: reads the file with no lock held, then hands the source
// over inside the engine mutex, which every change of the mixer holds.
// What is not handed over is freed after the locks are released.
void prepareAndHandOver(const BackgroundStart& start) {
  if (!stillWanted(start)) return;
  Prepared prepared;
  switch (start.kind) {
    case BackgroundKind::audioFile:
      prepared = prepareAudioFile(start);
      break;
    case BackgroundKind::module:
      prepared = prepareModule(start);
      break;
    case BackgroundKind::midiFile:
      prepared = prepareMidiFile(start);
      break;
  }
  std::lock_guard engine(engineMutex);
  std::lock_guard streams(streamsMutex);
  if (!stillWanted(start)) return;
  switch (start.kind) {
    case BackgroundKind::audioFile:
      handOverAudioFile(start, prepared);
      break;
    case BackgroundKind::module:
      handOverModule(start, prepared);
      break;
    case BackgroundKind::midiFile:
      handOverMidiFile(start, prepared);
      break;
  }
}

BackgroundLoader loader(prepareAndHandOver);

// Inside the engine lock.
void askForStart(BackgroundStart& start) {
  start.sampleRate = audioOutput().audioSampleRate;
  start.stopsSeen = playbackStops.load(std::memory_order_acquire);
  start.serial = serialOf(start.kind).fetch_add(1, std::memory_order_acq_rel) + 1;
  loader.queue(start);
}

bool playbackAvailable() { return audioOutput().outputMixer != nullptr; }
}  // namespace

bool playAudioFile(const std::string& file, int volume) {
  if (!playbackAvailable()) {
    wxLogMessage(wxGetTranslation("PlayBassStream : %s ne peut etre charge (err %s)"), file, "no audio output");
    return false;
  }
  BackgroundStart start;
  start.kind = BackgroundKind::audioFile;
  start.file = file;
  start.volume = volume;
  askForStart(start);
  return true;
}

bool playModuleFile(const std::string& file, int volume, int tempoMs) {
  if (!playbackAvailable()) {
    wxLogMessage(wxGetTranslation("PlayBassMod : %s ne peut etre charge (err %s)"), file, "no audio output");
    return false;
  }
  BackgroundStart start;
  start.kind = BackgroundKind::module;
  start.file = file;
  start.volume = volume;
  start.tempoMs = tempoMs;
  askForStart(start);
  return true;
}

bool playMidiFileThroughSynth(const std::string& file, int volume, bool forwardEvents, int tempoMs, int transposition) {
  if (!synthOpen()) {
    wxLogMessage(wxGetTranslation("PlayBassMidi ne peut etre joue si le port MIDI Bass n'est pas actif"));
    return false;
  }
  {
    std::lock_guard lock(streamsMutex);
    freeStream(midiFileStream);
  }
  stopForwardingMidiFile();
  BackgroundStart start;
  start.kind = BackgroundKind::midiFile;
  start.file = file;
  start.soundfont = currentSoundfontFile();
  start.volume = volume;
  start.tempoMs = tempoMs;
  start.forward = forwardEvents;
  start.transposition = transposition;
  askForStart(start);
  return true;
}

void waitForBackgroundStarts() { loader.waitIdle(); }

void stopBackgroundPlayers() {
  playbackStops.fetch_add(1, std::memory_order_acq_rel);
  stopForwardingMidiFile();
}

void freeBackgroundStreams() {
  std::lock_guard lock(streamsMutex);
  for (std::atomic<unsigned>& serial : startSerials) serial.fetch_add(1, std::memory_order_acq_rel);
  stopForwardingMidiFile();
  freeStream(audioFileStream);
  freeStream(moduleStream);
  freeStream(midiFileStream);
}

void stopBackgroundPlaybackThreads() {
  loader.stop();
  stopMidiFileForwarding();
}

BackgroundFileOpeners& backgroundFileOpeners() {
  static BackgroundFileOpeners openers;
  return openers;
}

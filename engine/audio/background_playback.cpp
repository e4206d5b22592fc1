#include "engine/audio/background_playback.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <utility>

#include "engine/audio/audio_output.h"
#include "engine/audio/synth_port.h"
#include "engine/midi/channel_messages.h"
#include "engine/midi/output_dispatch.h"
#include "engine/midi/port_numbers.h"
#include "engine/numeric_helpers.h"
#include "engine/worker_thread.h"
#include "platform/sound/audio_file_source.h"
#include "platform/sound/midi_file_player.h"
#include "platform/sound/module_source.h"
#include "platform/sound/spsc_ring.h"

namespace sound = platform::sound;

namespace {
// Moves on at every stop: a source started before it falls silent. A
// stop may come from any thread, even the MIDI input's, which must not
// touch the mixer.
std::atomic<unsigned> playbackStops{0};

class StoppableSource final : public sound::SoundSource {
 public:
  explicit StoppableSource(std::unique_ptr<sound::SoundSource> inner)
      : inner_(std::move(inner)), startedAfter_(playbackStops.load(std::memory_order_acquire)) {}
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

// The current stream of each kind, inside the engine lock.
sound::MixerHandle audioFileStream = 0;
sound::MixerHandle moduleStream = 0;
sound::MixerHandle midiFileStream = 0;

void freeStream(sound::MixerHandle& stream) {
  if (sound::Mixer* mixer = audioOutput().outputMixer.get(); mixer && stream) mixer->removeSource(stream);
  stream = 0;
}

enum class StreamStart { started, unmixed, untuned };

// Adds a started source in place of the kind's last one, its volume out of
// 128; a source that cannot be mixed or tuned is freed.
StreamStart startStream(sound::MixerHandle& stream, std::unique_ptr<sound::SoundSource> source, int volume) {
  freeStream(stream);
  sound::Mixer* mixer = audioOutput().outputMixer.get();
  sound::MixerHandle handle = mixer ? mixer->addSource(std::make_unique<StoppableSource>(std::move(source))) : 0;
  if (!handle) {
    wxLogError(wxGetTranslation("PlayBassMidi ne peut pas etre mixe (err %s)"), mixer ? "mixer full" : "no output");
    return StreamStart::unmixed;
  }
  if (!mixer->setVolume(handle, static_cast<float>(volume) / 128.0f)) {
    mixer->removeSource(handle);
    return StreamStart::untuned;
  }
  stream = handle;
  return StreamStart::started;
}

// Forwarding: the file's events leave the render thread through a ring to
// a thread of their own, since the send path takes the processors' mutex,
// which every engine lock holds.
struct ForwardedEvent {
  unsigned file = 0;
  sound::MidiFileEvent event;
};

constexpr std::size_t kForwardCapacity = 4096;
sound::SpscRing<ForwardedEvent> forwardRing(kForwardCapacity);
std::counting_semaphore<> forwardWake(0);
std::atomic<bool> forwardWakePending{false};
// The file whose events go out, 0 none; a new file or a stop changes it.
std::atomic<unsigned> forwardedFile{0};
unsigned forwardedFileCounter = 0;  // inside the engine lock
std::atomic<int> midiFileTranspose{0};

// Render thread.
void onSynthMidiEvent(void* context, const sound::MidiFileEvent& event) {
  auto file = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(context));
  forwardRing.push({file, event});
  if (!forwardWakePending.exchange(true)) forwardWake.release();
}

// Every port but the synthesiser, which already plays the file.
void forward(MidiMsg msg) { sendMidi(msg, 0, kAllPortsButSynth); }

MidiMsg controllerForwarded(int channel, int number, int value) {
  switch (number) {
    case 0:
    case 1:
    case 5:
    case 7:
    case 10:
    case 11:
    case 64:
    case 65:
    case 84:
    case 91:
    case 93:
    case 126:
    case 127:
      return makeMidiMsg(0xB0 | channel, number, value);
    default:
      return 0;
  }
}

class Forwarder {
 public:
  // Forwarding thread.
  void drain() {
    ForwardedEvent item;
    while (forwardRing.pop(item)) {
      releaseIfStale();
      if (item.file != forwardedFile.load(std::memory_order_acquire)) continue;
      if (item.file != file_) {
        file_ = item.file;
        rpn_.fill({127, 127});
      }
      send(item.event);
      // A stop between the check and the send: what this note-on started
      // would outlive the silence the stop sent.
      releaseIfStale();
    }
    releaseIfStale();
  }

 private:
  void send(const sound::MidiFileEvent& event) {
    const int channel = event.status & 15;
    switch (event.status >> 4) {
      case 8:
      case 9: {
        int pitch = clampInt(event.data1 + midiFileTranspose.load(std::memory_order_relaxed), 1, 127);
        bool on = event.status >> 4 == 9 && event.data2 > 0;
        int& held = sounding_[channel][pitch];
        if (on) {
          ++held;
          forward(makeMidiMsg(0x90 | channel, pitch, event.data2));
        } else {
          if (held > 0) --held;
          forward(makeMidiMsg(0x80 | channel, pitch, 0));
        }
        break;
      }
      case 0xB:
        control(channel, event.data1, event.data2);
        break;
      case 0xC:
        forward(makeMidiMsg(0xC0 | channel, event.data1, 0));
        break;
      case 0xD:
        forward(makeMidiMsg(0xD0 | channel, event.data1, 0));
        break;
      case 0xE:
        forward(makeMidiMsg(0xE0 | channel, event.data1 & 127, (event.data1 >> 7) & 127));
        break;
      default:
        break;
    }
  }

  void control(int channel, int number, int value) {
    if (number == 101 || number == 100) {
      (number == 101 ? rpn_[channel].first : rpn_[channel].second) = value;
      return;
    }
    if (number == 6 && rpn_[channel] == std::pair{0, 0}) {
      sendPitchBendRange(channel, value);
      return;
    }
    if (MidiMsg msg = controllerForwarded(channel, number, value)) forward(msg);
  }

  // Ends the notes a stopped or replaced file left sounding on the ports.
  void releaseIfStale() {
    if (file_ == 0 || file_ == forwardedFile.load(std::memory_order_acquire)) return;
    for (int channel = 0; channel < 16; ++channel)
      for (int pitch = 0; pitch < 128; ++pitch)
        for (int& held = sounding_[channel][pitch]; held > 0; --held) forward(makeMidiMsg(0x80 | channel, pitch, 0));
    file_ = 0;
  }

  unsigned file_ = 0;
  std::array<std::array<int, 128>, 16> sounding_{};
  std::array<std::pair<int, int>, 16> rpn_{};
};

WorkerThread forwardingThread;

void startForwarding() {
  if (forwardingThread.running()) return;
  forwardingThread.run([](const platform::StopFlag& stop) {
    Forwarder forwarder;
    while (!stop.requested()) {
      forwardWake.try_acquire_for(std::chrono::milliseconds(20));
      forwardWakePending = false;
      forwarder.drain();
    }
  });
}

bool playbackAvailable() { return audioOutput().outputMixer != nullptr; }
}  // namespace

bool playAudioFile(const std::string& file, int volume) {
  std::string error = "no audio output";
  auto source =
      playbackAvailable() ? sound::AudioFileSource::open(file, audioOutput().audioSampleRate, error) : nullptr;
  if (!source) {
    freeStream(audioFileStream);
    wxLogMessage(wxGetTranslation("PlayBassStream : %s ne peut etre charge (err %s)"), file, error);
    return false;
  }
  StreamStart start = startStream(audioFileStream, std::move(source), volume);
  if (start == StreamStart::untuned)
    wxLogMessage(wxGetTranslation("PlayBassStream : %s ne peut etre regle (err %s)"), file, "volume");
  return start == StreamStart::started;
}

bool playModuleFile(const std::string& file, int volume, int tempoMs) {
  std::string error = "no audio output";
  auto source = playbackAvailable() ? sound::ModuleSource::open(file, audioOutput().audioSampleRate, error) : nullptr;
  if (!source) {
    freeStream(moduleStream);
    wxLogMessage(wxGetTranslation("PlayBassMod : %s ne peut etre charge (err %s)"), file, error);
    return false;
  }
  if (tempoMs > 0) {
    double beatsPerMinute = 60000.0 / tempoMs;
    if (!source->setTempo(beatsPerMinute, error)) {
      freeStream(moduleStream);
      wxLogMessage(wxGetTranslation("PlayBassMod : %s, ne peut etre synchronise sur le tempo %d (err %s)"), file,
                   static_cast<int>(beatsPerMinute), error);
      return false;
    }
  }
  StreamStart start = startStream(moduleStream, std::move(source), volume);
  if (start == StreamStart::untuned)
    wxLogMessage(wxGetTranslation("PlayBassMod : %s ne peut etre regle (err %s)"), file, "volume");
  return start == StreamStart::started;
}

bool playMidiFileThroughSynth(const std::string& file, int volume, bool forwardEvents, int tempoMs, int transposition) {
  if (!synthOpen()) {
    wxLogMessage(wxGetTranslation("PlayBassMidi ne peut etre joue si le port MIDI Bass n'est pas actif"));
    return false;
  }
  freeStream(midiFileStream);
  forwardedFile = 0;
  std::string error;
  auto player = sound::MidiFilePlayer::open(file, currentSoundfontFile(), audioOutput().audioSampleRate, error);
  if (!player) {
    wxLogMessage(wxGetTranslation("PlayBassMidi ne peut etre charge (err %s)"), error);
    return false;
  }
  if (tempoMs > 0 && !player->setTempo(tempoMs * 1000))
    wxLogMessage(wxGetTranslation("PlayBassMidi : %s, ne peut etre synchronise sur le tempo %d (err %s)"), file,
                 60000 / tempoMs, "refused");
  unsigned id = 0;
  if (forwardEvents) {
    midiFileTranspose = transposition;
    id = ++forwardedFileCounter == 0 ? ++forwardedFileCounter : forwardedFileCounter;
    player->setEventSink(onSynthMidiEvent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    startForwarding();
  }
  if (!player->start(error)) {
    wxLogMessage(wxGetTranslation("PlayBassMidi ne peut etre charge (err %s)"), error);
    return false;
  }
  // Before the stream starts: its first render hands over the file's start.
  forwardedFile = id;
  StreamStart start = startStream(midiFileStream, std::move(player), volume);
  if (start == StreamStart::started) return true;
  forwardedFile = 0;
  if (start == StreamStart::untuned)
    wxLogMessage(wxGetTranslation("PlayBassMidi ne peut etre regle (err %s)"), "volume");
  return false;
}

void stopBackgroundPlayers() {
  playbackStops.fetch_add(1, std::memory_order_acq_rel);
  forwardedFile = 0;
}

void freeBackgroundStreams() {
  forwardedFile = 0;
  freeStream(audioFileStream);
  freeStream(moduleStream);
  freeStream(midiFileStream);
}

void stopMidiFileForwarding() { forwardingThread.stop(); }

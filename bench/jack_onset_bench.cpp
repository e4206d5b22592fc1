// Frames from a keyboard client's note-on to the first sound it sets off at
// a JACK audio output, over a private JACK server: the engine playing the
// note on its synthesiser port or on a plug-in instrument, its output on
// the low-latency device of its own JACK client; and, in the same run, a bare
// client that plays the same notes at their own frames as the floor. The
// notes come at random frames of their periods, far enough apart that each
// is heard before the next comes and the synthesiser's tail has died.

#include <benchmark/benchmark.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bare_fluid.h"
#include "bench/bare_instrument.h"
#include "bench/installed_backend.h"
#include "bench/jack_keyboard.h"
#include "bench/percentiles.h"
#include "bench/raw_jack_client.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/synth_port.h"
#include "engine/audio/vst_slots.h"
#include "engine/engine_locks.h"
#include "platform/midi/jack_midi_backend.h"
#include "platform/sound/jack_audio_backend.h"
#include "tests/support/jack_server.h"
#include "tests/support/stage_engine.h"

namespace {

const std::string kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr const char* kInstrument = SORV_TINY_INSTRUMENT;
// Woodblock: full level within its first frames, and gone within a tenth
// of a second of its release.
constexpr int kProgramme = 115;
constexpr int kKey = 72;
// Louder than any release tail a tenth of a second on. The tiny
// instrument's sine starts at phase 0: it is heard a frame after its note.
constexpr float kThreshold = 1e-3f;
// Frames of silence an onset needs before it, 10 ms at 48 kHz: a tail that
// wavers about the threshold as it dies sets off no onset.
constexpr int kQuietFrames = 480;
constexpr std::size_t kOnsets = 4096;

enum Instrument { synthesiser, plugIn };

// Keeps the first frame of each sound that rises out of silence at each of
// its audio inputs, the engine's and the floor's.
class Capture {
 public:
  enum Path { engine, floor };
  Capture() {
    ports_[engine].port = client_.addPort("engine", JackPortIsInput, JACK_DEFAULT_AUDIO_TYPE);
    ports_[floor].port = client_.addPort("floor", JackPortIsInput, JACK_DEFAULT_AUDIO_TYPE);
    // The engine's MIDI output goes here, unheard.
    sink_ = client_.addPort("sink", JackPortIsInput);
    ok_ = ports_[engine].port && ports_[floor].port && sink_ && client_.activate(*this);
  }
  bool ok() const { return ok_; }
  bool connect(const std::string& from, Path to) {
    return client_.connect(from, to == engine ? "bench-capture:engine" : "bench-capture:floor");
  }
  std::vector<std::string> ports(const char* pattern) const { return client_.ports(pattern, JACK_DEFAULT_AUDIO_TYPE); }
  std::size_t count(Path path) const { return ports_[path].count.load(std::memory_order_acquire); }
  jack_nframes_t onset(Path path, std::size_t i) const { return ports_[path].onsets[i]; }
  // Only while nothing sounds.
  void clear() {
    for (Port& port : ports_) port.count.store(0, std::memory_order_release);
  }

  // JACK's process thread; never waits.
  void process(jack_nframes_t frames, jack_nframes_t cycleStart) {
    for (Port& port : ports_) {
      const auto* samples = static_cast<const float*>(jack_port_get_buffer(port.port, frames));
      for (jack_nframes_t i = 0; i < frames; ++i) {
        if (std::fabs(samples[i]) <= kThreshold) {
          ++port.quiet;
          continue;
        }
        std::size_t at = port.count.load(std::memory_order_relaxed);
        if (port.quiet >= kQuietFrames && at < kOnsets) {
          port.onsets[at] = cycleStart + i;
          port.count.store(at + 1, std::memory_order_release);
        }
        port.quiet = 0;
      }
    }
  }

 private:
  struct Port {
    jack_port_t* port = nullptr;
    std::array<jack_nframes_t, kOnsets> onsets{};
    std::atomic<std::size_t> count{0};
    int quiet = 0;  // the process callback's
  };
  std::array<Port, 2> ports_;
  jack_port_t* sink_ = nullptr;
  bool ok_ = false;
  RawClient client_{"bench-capture"};
};

// The floor: a bare synthesiser or plug-in that takes the keyboard's events
// at their frames and plays to an audio output of its own.
class Floor {
 public:
  Floor(Instrument instrument, double sampleRate, int period)
      : instrument_(instrument),
        stereo_(2 * static_cast<std::size_t>(period)),
        fluid_(kFont, sampleRate, period),
        plugIn_(kInstrument, sampleRate, period) {
    fluid_.send(makeMidiMsg(0xC0, kProgramme, 0));
    in_ = client_.addPort("in", JackPortIsInput);
    out_ = client_.addPort("out", JackPortIsOutput, JACK_DEFAULT_AUDIO_TYPE);
    ok_ = fluid_.ready() && plugIn_.ready() && in_ && out_ && client_.activate(*this);
  }
  bool ok() const { return ok_; }

  // JACK's process thread; never waits.
  void process(jack_nframes_t frames, jack_nframes_t) {
    void* in = jack_port_get_buffer(in_, frames);
    auto* out = static_cast<float*>(jack_port_get_buffer(out_, frames));
    const std::uint32_t events = jack_midi_get_event_count(in);
    if (instrument_ == plugIn) {
      // The plug-in starts each event at its offset itself.
      for (std::uint32_t i = 0; i < events; ++i)
        if (jack_midi_event_t event; jack_midi_event_get(&event, in, i) == 0 && event.size == 3)
          plugIn_.send(message(event), static_cast<int>(event.time));
      plugIn_.render();
      std::copy_n(plugIn_.left(), frames, out);
      return;
    }
    // FluidSynth takes an event at the start of what it renders next:
    // rendered up to each event's frame first.
    jack_nframes_t done = 0;
    for (std::uint32_t i = 0; i <= events; ++i) {
      jack_midi_event_t event{};
      const bool last = i == events;
      if (!last && (jack_midi_event_get(&event, in, i) != 0 || event.size != 3)) continue;
      const jack_nframes_t until = last ? frames : std::min(event.time, frames);
      if (until > done) fluid_.render(stereo_.data() + 2 * done, static_cast<int>(until - done));
      done = std::max(done, until);
      if (!last) fluid_.send(message(event));
    }
    for (jack_nframes_t i = 0; i < frames; ++i) out[i] = stereo_[2 * i];
  }

 private:
  static std::uint32_t message(const jack_midi_event_t& event) {
    return makeMidiMsg(event.buffer[0], event.buffer[1], event.buffer[2]);
  }

  Instrument instrument_;
  std::vector<float> stereo_;
  BareFluid fluid_;
  BareInstrument plugIn_;
  jack_port_t* in_ = nullptr;
  jack_port_t* out_ = nullptr;
  bool ok_ = false;
  RawClient client_{"bench-floor"};
};

// The engine's output on the first low-latency device, the one named
// "system"; closed before the server stops.
class EngineOutput {
 public:
  EngineOutput() { platform::sound::installAudioBackend(std::make_unique<platform::sound::JackAudioBackend>()); }
  ~EngineOutput() {
    closeAudio();
    platform::sound::installAudioBackend(nullptr);
  }
  EngineOutput(const EngineOutput&) = delete;
  EngineOutput& operator=(const EngineOutput&) = delete;

  bool open(Instrument instrument) {
    std::lock_guard lock(engineMutex);
    AudioInputRows none{};
    none.inputChannel.fill(-1);
    if (!initAudio(0, 0, 0, false, none, 127, 127)) return false;
    if (instrument == plugIn) return openVstInstrument(0, kInstrument, 0, true, 127, 0);
    // Harmonics level 0: one voice a note, as the floor plays it.
    if (!openSynthPort(kFont, 0, 0, 0, 127)) return false;
    sendToSynthPort(makeMidiMsg(0xC0, kProgramme, 0));
    return true;
  }
  int xruns() const { return audioOutput().device ? audioOutput().device->xruns() : 0; }
};

// Note-ons of one key, each released 5-30 ms after it and followed 5-30 ms
// after its release, and `restFrames` more, by the next.
std::vector<Note> performance(std::size_t notes, jack_nframes_t sampleRate, jack_nframes_t restFrames,
                              std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<jack_nframes_t> gap(sampleRate / 200, sampleRate * 3 / 100);
  std::vector<Note> played;
  for (std::size_t i = 0; i < notes; ++i) {
    played.push_back({gap(random) + (i == 0 ? 0 : restFrames), {0x90, kKey, 100}});
    played.push_back({gap(random), {0x80, kKey, 0}});
  }
  return played;
}

struct PathResult {
  std::vector<std::int64_t> sortedDelays;  // frames
  std::size_t unmatched = 0;               // note-ons no onset was paired with
  std::size_t strays = 0;                  // onsets paired with no note-on
};

// Each note-on is paired with the first onset at most `window` frames
// after it, which no other note-on comes within.
PathResult compare(const Sender& keyboard, std::size_t played, const Capture& capture, Capture::Path path,
                   jack_nframes_t window) {
  PathResult result;
  std::size_t next = 0, paired = 0;
  const std::size_t onsets = capture.count(path);
  for (std::size_t i = 0; i < played; ++i) {
    if (keyboard.note(i).bytes[0] != 0x90) continue;
    const jack_nframes_t note = keyboard.note(i).frame;
    auto delayOf = [&](std::size_t onset) { return static_cast<std::int32_t>(capture.onset(path, onset) - note); };
    while (next < onsets && delayOf(next) < 0) ++next;
    if (next < onsets && delayOf(next) < static_cast<std::int32_t>(window)) {
      result.sortedDelays.push_back(delayOf(next++));
      ++paired;
    } else {
      ++result.unmatched;
    }
  }
  result.strays = onsets - paired;
  std::sort(result.sortedDelays.begin(), result.sortedDelays.end());
  return result;
}

void reportPath(benchmark::State& state, const std::string& prefix, const PathResult& result) {
  const auto& delays = result.sortedDelays;
  state.counters[prefix + "p50_frames"] = static_cast<double>(percentile(delays, 0.5));
  state.counters[prefix + "p1_p99_frames"] = static_cast<double>(percentile(delays, 0.99) - percentile(delays, 0.01));
  state.counters[prefix + "max_min_frames"] = static_cast<double>(delays.back() - delays.front());
  state.counters[prefix + "matched"] = static_cast<double>(delays.size());
  state.counters[prefix + "unmatched"] = static_cast<double>(result.unmatched);
  state.counters[prefix + "strays"] = static_cast<double>(result.strays);
}

// A connection carries events only some cycles after it is made: plays a
// note until both paths have sounded it.
bool warmUp(Sender& keyboard, Capture& capture, jack_nframes_t rate) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    while (!keyboard.done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    keyboard.play(performance(1, rate, 0, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (capture.count(Capture::engine) > 0 && capture.count(Capture::floor) > 0) {
      capture.clear();
      return true;
    }
  }
  return false;
}

// One iteration plays state.range(0) notes on the instrument state.range(2)
// (0 synthesiser, 1 plug-in) over a server of state.range(1) frames a
// period; its time is the engine's median delay.
void noteOnsetOverJack(benchmark::State& state) {
  if (!JackServer::installed()) return state.SkipWithError("jackd is not installed");
  const int period = static_cast<int>(state.range(1));
  const auto instrument = static_cast<Instrument>(state.range(2));
  JackServer server(period);
  if (!server.waitReady()) return state.SkipWithError("jackd did not come up");
  InstalledBackend<platform::midi::JackMidiBackend> backend;
  Capture capture;
  Sender keyboard;
  if (!backend->ok() || !capture.ok() || !keyboard.ok()) return state.SkipWithError("a JACK client did not open");
  const jack_nframes_t rate = keyboard.sampleRate();
  Floor floor(instrument, rate, period);
  if (!floor.ok()) return state.SkipWithError("the floor client did not open");
  if (!keyboard.connect("bench-sender:out", "bench-floor:in") || !capture.connect("bench-floor:out", Capture::floor))
    return state.SkipWithError("the floor did not connect");
  StageEngine engine;
  if (!engine.start(findMidiDevice(platform::midi::Direction::input, "bench-sender:out"),
                    findMidiDevice(platform::midi::Direction::output, "bench-capture:sink")))
    return state.SkipWithError("the engine did not start on the JACK devices");
  EngineOutput output;
  if (!output.open(instrument)) return state.SkipWithError("the engine's audio output or instrument did not open");
  std::vector<std::string> outputs = capture.ports("^Sorvalinte:out_1$");
  if (outputs.size() != 1 || !capture.connect(outputs[0], Capture::engine))
    return state.SkipWithError("the engine's audio output port is not there");
  if (!warmUp(keyboard, capture, rate)) return state.SkipWithError("the keyboard's notes were never heard");

  // Past any delay a live instrument may have.
  const jack_nframes_t window = 4 * static_cast<jack_nframes_t>(period);
  const std::size_t notes = static_cast<std::size_t>(state.range(0));
  // No two note-ons within a window, and the synthesiser's release tails
  // gone before the next.
  const jack_nframes_t rest = std::max(window, instrument == synthesiser ? rate * 3 / 20 : 0);
  std::uint32_t seed = 20240601;
  for (auto _ : state) {
    capture.clear();
    const std::uint32_t serverXruns = keyboard.xruns();
    const int engineXruns = output.xruns();
    keyboard.play(performance(notes, rate, rest, seed++));
    while (!keyboard.done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last note's way through
    PathResult ours = compare(keyboard, 2 * notes, capture, Capture::engine, window);
    PathResult bare = compare(keyboard, 2 * notes, capture, Capture::floor, window);
    if (ours.sortedDelays.empty() || bare.sortedDelays.empty()) return state.SkipWithError("no note was heard");
    state.SetIterationTime(static_cast<double>(percentile(ours.sortedDelays, 0.5)) / rate);
    reportPath(state, "", ours);
    reportPath(state, "floor_", bare);
    state.counters["server_xruns"] = keyboard.xruns() - serverXruns;
    state.counters["engine_xruns"] = output.xruns() - engineXruns;
  }
  state.counters["period_frames"] = period;
}

BENCHMARK(noteOnsetOverJack)
    ->ArgNames({"notes", "period", "plugin"})
    ->Args({200, 256, synthesiser})
    ->Args({200, 1024, synthesiser})
    ->Args({200, 256, plugIn})
    ->Args({200, 1024, plugIn})
    ->Iterations(1)
    ->UseManualTime();

}  // namespace

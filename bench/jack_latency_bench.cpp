// Frames from a keyboard client's note to a synthesiser client's, over a
// private JACK server: through the engine's direct play on the JACK
// backend, and through a bare thru client as the floor. The keyboard plays
// both at once, at random 1-10 ms intervals and at any frame of a period,
// with the engine's MIDI clock output on or off, and the audio device
// running on the same client.

#include <benchmark/benchmark.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/installed_backend.h"
#include "bench/jack_keyboard.h"
#include "bench/percentiles.h"
#include "bench/raw_jack_client.h"
#include "engine/clock_thread.h"
#include "engine/midi/midi_clock_output.h"
#include "platform/midi/jack_midi_backend.h"
#include "platform/sound/jack_audio_backend.h"
#include "tests/support/jack_server.h"
#include "tests/support/stage_engine.h"

namespace {

// The synthesiser: keeps the frame of each note that reaches one of its
// ports, one port for each path.
class Receiver {
 public:
  enum Path { engine, thru };
  Receiver() {
    ok_ = (ports_[engine].port = client_.addPort("engine", JackPortIsInput)) &&
          (ports_[thru].port = client_.addPort("thru", JackPortIsInput)) && client_.activate(*this);
  }
  bool ok() const { return ok_; }
  static std::string portName(Path path) { return path == engine ? "bench-receiver:engine" : "bench-receiver:thru"; }
  std::size_t count(Path path) const { return ports_[path].count.load(std::memory_order_acquire); }
  const Note& note(Path path, std::size_t i) const { return ports_[path].notes[i]; }
  // Only while nothing is on its way.
  void clear() {
    for (Port& port : ports_) port.count.store(0, std::memory_order_release);
  }

  // JACK's process thread; never waits.
  void process(jack_nframes_t frames, jack_nframes_t cycleStart) {
    for (Port& port : ports_) {
      void* buffer = jack_port_get_buffer(port.port, frames);
      std::uint32_t events = jack_midi_get_event_count(buffer);
      for (std::uint32_t i = 0; i < events; ++i) {
        jack_midi_event_t event;
        std::size_t at = port.count.load(std::memory_order_relaxed);
        // Notes only: the engine also sends its start-up controllers.
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size != 3 || (event.buffer[0] & 0xE0) != 0x80 ||
            at >= kNotes)
          continue;
        port.notes[at] = {cycleStart + event.time, {event.buffer[0], event.buffer[1], event.buffer[2]}};
        port.count.store(at + 1, std::memory_order_release);
      }
    }
  }

 private:
  struct Port {
    jack_port_t* port = nullptr;
    std::array<Note, kNotes> notes{};
    std::atomic<std::size_t> count{0};
  };
  std::array<Port, 2> ports_;
  bool ok_ = false;
  RawClient client_{"bench-receiver"};
};

// The floor: every event from its input to its output in the same cycle,
// at the same frame.
class Thru {
 public:
  Thru() {
    in_ = client_.addPort("in", JackPortIsInput);
    out_ = client_.addPort("out", JackPortIsOutput);
    ok_ = in_ && out_ && client_.activate(*this);
  }
  bool ok() const { return ok_; }

  // JACK's process thread; never waits.
  void process(jack_nframes_t frames, jack_nframes_t) {
    void* in = jack_port_get_buffer(in_, frames);
    void* out = jack_port_get_buffer(out_, frames);
    jack_midi_clear_buffer(out);
    std::uint32_t events = jack_midi_get_event_count(in);
    for (std::uint32_t i = 0; i < events; ++i) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, in, i) == 0) jack_midi_event_write(out, event.time, event.buffer, event.size);
    }
  }

 private:
  jack_port_t* in_ = nullptr;
  jack_port_t* out_ = nullptr;
  bool ok_ = false;
  RawClient client_{"bench-thru"};
};

bool waitFor(const Receiver& receiver, std::size_t count, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (receiver.count(Receiver::engine) < count || receiver.count(Receiver::thru) < count) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Note-on and note-off pairs of changing pitch, each message 1-10 ms after
// the one before.
std::vector<Note> performance(std::size_t pairs, jack_nframes_t sampleRate) {
  std::mt19937 random(20240601);
  std::uniform_int_distribution<jack_nframes_t> gap(sampleRate / 1000, sampleRate / 100);
  std::vector<Note> notes;
  for (std::size_t i = 0; i < pairs; ++i) {
    auto pitch = static_cast<std::uint8_t>(36 + i % 48);
    notes.push_back({gap(random), {0x90, pitch, 100}});
    notes.push_back({gap(random), {0x80, pitch, 0}});
  }
  return notes;
}

// A connection carries events only some cycles after it is made: plays a
// note until both paths have carried it, then forgets it.
bool warmUp(Sender& sender, Receiver& receiver) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    while (!sender.done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sender.play({{0, {0x90, 1, 100}}, {1, {0x80, 1, 0}}});
    if (waitFor(receiver, 2, std::chrono::milliseconds(200))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      receiver.clear();
      return true;
    }
  }
  return false;
}

// What reached one port of the receiver, against what the keyboard played.
struct PathResult {
  std::vector<std::int64_t> sortedDelays;  // frames
  std::size_t lost = 0;                    // played, never received
  std::size_t implausible = 0;             // received, no note played a plausible time before
};

// Each received note is paired with the earliest note of the same key and
// kind played at most `window` frames before it and not paired yet; the
// played ones older than that were lost. A note of a key comes again only
// after 95 others, a tenth of a second at least: the pairing finds its way
// again after any loss.
PathResult compare(const Sender& sender, std::size_t played, const Receiver& receiver, Receiver::Path path,
                   jack_nframes_t window) {
  auto keyOf = [](const Note& note) {
    bool on = (note.bytes[0] & 0xF0) == 0x90 && note.bytes[2] != 0;
    return note.bytes[1] * 2 + (on ? 1 : 0);
  };
  std::map<int, std::deque<std::size_t>> unpaired;  // played notes by key, in order
  for (std::size_t i = 0; i < played; ++i) unpaired[keyOf(sender.note(i))].push_back(i);
  PathResult result;
  for (std::size_t i = 0; i < receiver.count(path); ++i) {
    const Note& got = receiver.note(path, i);
    std::deque<std::size_t>& candidates = unpaired[keyOf(got)];
    auto delayOf = [&](std::size_t sent) { return static_cast<std::int32_t>(got.frame - sender.note(sent).frame); };
    for (; !candidates.empty() && delayOf(candidates.front()) > static_cast<std::int32_t>(window);
         candidates.pop_front())
      ++result.lost;
    if (candidates.empty() || delayOf(candidates.front()) < 0) {
      ++result.implausible;
      continue;
    }
    result.sortedDelays.push_back(delayOf(candidates.front()));
    candidates.pop_front();
  }
  for (const auto& [key, candidates] : unpaired) result.lost += candidates.size();
  std::sort(result.sortedDelays.begin(), result.sortedDelays.end());
  return result;
}

void reportPath(benchmark::State& state, const std::string& prefix, const PathResult& result) {
  const auto& delays = result.sortedDelays;
  state.counters[prefix + "p50_frames"] = static_cast<double>(percentile(delays, 0.5));
  state.counters[prefix + "p99_frames"] = static_cast<double>(percentile(delays, 0.99));
  state.counters[prefix + "spread_frames"] = static_cast<double>(percentile(delays, 0.99) - percentile(delays, 0.01));
  state.counters[prefix + "max_spread_frames"] = static_cast<double>(delays.back() - delays.front());
  // Later than the median by more than rounding: a cycle missed.
  auto late = delays.end() - std::upper_bound(delays.begin(), delays.end(), percentile(delays, 0.5) + 2);
  state.counters[prefix + "late_notes"] = static_cast<double>(late);
  state.counters[prefix + "lost_notes"] = static_cast<double>(result.lost);
  state.counters[prefix + "implausible_notes"] = static_cast<double>(result.implausible);
}

// The engine's clock thread, sending the MIDI clock to the open outputs
// once a tempo is set.
class ClockOutput {
 public:
  ClockOutput() {
    clockThread = &clock_;
    clock_.setClockPeriod(currentSolution->hardware->clockresolution);
    running_ = clock_.run();
  }
  // 120 beats a minute. The thread stops the clock as it starts: called
  // some time after, as a player sets a tempo.
  void setTempo() { setMidiClock(false, true, 500); }
  ~ClockOutput() {
    clock_.stop();
    clockThread = nullptr;
  }
  ClockOutput(const ClockOutput&) = delete;
  ClockOutput& operator=(const ClockOutput&) = delete;
  bool running() const { return running_ && clockOutputEnabled.load(); }

 private:
  tavuTimer clock_;
  bool running_ = false;
};

// One iteration plays the whole performance of state.range(0) pairs over a
// server of state.range(1) frames a period, the clock output on when
// state.range(2) is 1; its time is the engine's median delay.
void directPlayOverJack(benchmark::State& state) {
  if (!JackServer::installed()) return state.SkipWithError("jackd is not installed");
  JackServer server(static_cast<int>(state.range(1)));
  if (!server.waitReady()) return state.SkipWithError("jackd did not come up");
  InstalledBackend<platform::midi::JackMidiBackend> backend;
  Receiver receiver;
  Thru thru;
  Sender sender;
  if (!backend->ok() || !receiver.ok() || !thru.ok() || !sender.ok())
    return state.SkipWithError("a JACK client did not open");
  if (!sender.connect("bench-sender:out", "bench-thru:in") ||
      !sender.connect("bench-thru:out", Receiver::portName(Receiver::thru)))
    return state.SkipWithError("the thru client did not connect");
  StageEngine engine;
  if (!engine.start(findMidiDevice(platform::midi::Direction::input, "bench-sender:out"),
                    findMidiDevice(platform::midi::Direction::output, Receiver::portName(Receiver::engine))))
    return state.SkipWithError("the engine did not start on the JACK devices");
  // The audio device plays in the same client's cycles, as a player has it.
  platform::sound::JackAudioBackend audio;
  platform::sound::DeviceRequest speakers;
  speakers.role = platform::sound::DeviceRole::lowLatency;
  platform::Problem error;
  auto output = audio.open(
      speakers, [](float* stereo, int frames) { std::fill(stereo, stereo + 2 * frames, 0.0f); }, nullptr, error);
  if (!output || !output->start(error)) return state.SkipWithError(error.english().c_str());
  std::unique_ptr<ClockOutput> clock;
  if (state.range(2) != 0) clock = std::make_unique<ClockOutput>();
  if (!warmUp(sender, receiver)) return state.SkipWithError("the keyboard's notes never arrived");
  if (clock) {
    clock->setTempo();
    if (!clock->running()) return state.SkipWithError("the clock output did not start");
  }

  const jack_nframes_t rate = sender.sampleRate();
  // Longer than any answer of a live instrument, shorter than a key's
  // return.
  const jack_nframes_t window = rate / 20;
  const std::size_t played = 2 * static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    receiver.clear();
    std::uint32_t xrunsBefore = sender.xruns();
    sender.play(performance(played / 2, rate));
    while (!sender.done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the last notes' way through
    PathResult engineResult = compare(sender, played, receiver, Receiver::engine, window);
    PathResult floorResult = compare(sender, played, receiver, Receiver::thru, window);
    if (engineResult.sortedDelays.empty() || floorResult.sortedDelays.empty())
      return state.SkipWithError("no note came through");
    state.SetIterationTime(static_cast<double>(percentile(engineResult.sortedDelays, 0.5)) / rate);
    reportPath(state, "", engineResult);
    reportPath(state, "floor_", floorResult);
    state.counters["xruns"] = sender.xruns() - xrunsBefore;
    // The floor passes a note on in its own cycle: the engine's delay
    // beyond it, in periods.
    state.counters["p50_beyond_floor_periods"] =
        static_cast<double>(percentile(engineResult.sortedDelays, 0.5) - percentile(floorResult.sortedDelays, 0.5)) /
        static_cast<double>(backend->periodFrames());
  }
  state.counters["period_frames"] = backend->periodFrames();
  state.counters["longest_cycle_us"] = backend->takeLongestCycleMicros();
}

BENCHMARK(directPlayOverJack)
    ->ArgNames({"pairs", "period", "clock"})
    ->ArgsProduct({{2000}, {256, 1024}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime();

}  // namespace

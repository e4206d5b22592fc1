// Cost of sending one note (on and off) through the output dispatch to one
// and to five loopback MIDI-out ports, at once and through the delayed-send
// table with its drain.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/midi/delayed_send_table.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/output_dispatch.h"
#include "engine/midi/output_ports.h"
#include "platform/clock/fake_clock.h"
#include "platform/midi/loopback_midi.h"
#include "platform/midi/midi_ports.h"

namespace {

struct Ports {
  explicit Ports(int count) {
    auto backend = std::make_unique<platform::midi::LoopbackMidi>();
    loopback = backend.get();
    for (int i = 0; i < count; ++i) loopback->addDevice(platform::midi::Direction::output, "Out");
    platform::midi::installBackend(std::move(backend));
    resetOutputPorts();
    for (int port = 0; port < count; ++port) openMidiOutPort(port, port, 0);
    drain();
  }
  ~Ports() {
    closeAllPorts();
    platform::midi::installBackend(nullptr);
  }
  // Keeps the recorder and the window ring from growing without end.
  void drain() {
    loopback->clearSent();
    GuiMessage message;
    while (popGuiMessage(message)) {
    }
  }
  platform::midi::LoopbackMidi* loopback;
};

constexpr MidiMsg kNoteOn = makeMidiMsg(0x90, 60, 100);
constexpr MidiMsg kNoteOff = makeMidiMsg(0x80, 60, 0);

void atOnce(benchmark::State& state) {
  Ports ports(static_cast<int>(state.range(0)));
  int sent = 0;
  for (auto _ : state) {
    sendMidi(kNoteOn, 0, kAllPorts);
    sendMidi(kNoteOff, 0, kAllPorts);
    if (++sent % 64 == 0) {
      state.PauseTiming();
      ports.drain();
      state.ResumeTiming();
    }
  }
}

void throughTheTable(benchmark::State& state) {
  platform::ScopedFakeClock fake;
  Ports ports(static_cast<int>(state.range(0)));
  int sent = 0;
  for (auto _ : state) {
    sendMidi(kNoteOn, 1, kAllPorts);
    sendMidi(kNoteOff, 2, kAllPorts);
    fake->advance(2);
    processTimerTick();
    if (++sent % 64 == 0) {
      state.PauseTiming();
      ports.drain();
      state.ResumeTiming();
    }
  }
}

BENCHMARK(atOnce)->Arg(1)->Arg(5);
BENCHMARK(throughTheTable)->Arg(1)->Arg(5);

}  // namespace

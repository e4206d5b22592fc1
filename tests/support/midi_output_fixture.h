#pragma once
// Five loopback MIDI-out devices on output ports 0-4, an optional recording
// stand-in for the audio ports 5-11, and the fake clock, with the output
// state of the engine reset around each test.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/engine_steps.h"
#include "engine/interpreter/pending_notes.h"
#include "engine/midi/channel_extensions.h"
#include "engine/midi/delayed_send_table.h"
#include "engine/midi/midi_clock_output.h"
#include "engine/midi/midi_in_ring.h"
#include "engine/midi/midi_options.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/output_dispatch.h"
#include "engine/midi/output_ports.h"
#include "platform/clock/fake_clock.h"
#include "platform/midi/loopback_midi.h"
#include "platform/midi/midi_bytes.h"
#include "platform/midi/midi_ports.h"
#include "tests/support/ring_helpers.h"
#include "tests/support/sounding.h"

class MidiOutputTest : public testing::Test {
 protected:
  struct Sent {
    int port;
    platform::TimeMs time;
    MidiMsg msg;
    bool operator==(const Sent&) const = default;
  };

  MidiOutputTest() {
    auto backend = std::make_unique<platform::midi::LoopbackMidi>();
    loopback = backend.get();
    for (int i = 0; i < kMidiOutDevices; ++i)
      loopback->addDevice(platform::midi::Direction::output, "Out " + std::to_string(i + 1));
    platform::midi::installBackend(std::move(backend));
    resetEngineOutput();
    audioPorts().clear();
  }

  ~MidiOutputTest() override {
    closeAllPorts();
    resetEngineOutput();
    engineSteps() = EngineSteps{};
    platform::midi::installBackend(nullptr);
  }

  static void resetEngineOutput() {
    resetOutputPorts();
    resetMidiOptions();
    generalMidiMode = false;
    legatoDelay = 0;
    doubleNoteOff = false;
    resetChannelExtensions();
    resetMidiClockOutput();
    delayedSendTable.clear();
    pendingNoteTable.reset();
    midiInRing.clearHeldInputKeys();
    keyMarkTable.clear();
    drainGuiMessages();
  }

  // Opens ports 0..n-1 on devices 0..n-1 with these latencies, then forgets
  // what the openings sent.
  void openPorts(std::vector<int> latencies) {
    for (int port = 0; port < static_cast<int>(latencies.size()); ++port)
      ASSERT_TRUE(openMidiOutPort(port, port, latencies[port]));
    settle();
  }

  // Lets everything waiting go out, then clears the records.
  void settle() {
    step(5000);
    loopback->clearSent();
    audioPorts().clear();
    drainGuiMessages();
  }

  // Advances the clock and runs one clock cycle.
  void step(std::uint32_t ms) {
    fake->advance(ms);
    processTimerTick();
  }
  // Advances in 1 ms cycles.
  void run(std::uint32_t ms) {
    for (std::uint32_t i = 0; i < ms; ++i) step(1);
  }

  // Ports 5-11 that a test makes available record what they are sent.
  static std::vector<std::pair<int, MidiMsg>>& audioPorts() {
    static std::vector<std::pair<int, MidiMsg>> sent;
    return sent;
  }
  static inline std::array<bool, kOutputPorts> audioAvailable{};
  void makeAudioPortsAvailable(std::initializer_list<int> ports) {
    audioAvailable = {};
    for (int port : ports) audioAvailable[port] = true;
    engineSteps().audioPortAvailable = [](int port) { return audioAvailable[port]; };
    engineSteps().sendToAudioPort = [](MidiMsg msg, int port) {
      audioPorts().emplace_back(port, msg);
      return msg;
    };
  }

  std::vector<Sent> sent() const {
    std::vector<Sent> all;
    for (const auto& message : loopback->sent())
      all.push_back({message.device, message.timeMs,
                     platform::midi::packShortMessage(message.bytes.data(), message.bytes.size())});
    return all;
  }
  std::vector<MidiMsg> sentTo(int port) const {
    std::vector<MidiMsg> messages;
    for (const Sent& s : sent())
      if (s.port == port) messages.push_back(s.msg);
    return messages;
  }
  platform::TimeMs start() const { return startTime; }

  // Everything the MIDI-out devices and the audio ports were sent.
  std::vector<PortMessage> portMessages() const {
    std::vector<PortMessage> all;
    for (const auto& message : loopback->sent()) all.push_back({message.device, message.bytes});
    for (const auto& [port, msg] : audioPorts()) {
      std::uint8_t bytes[3];
      all.push_back({port, std::vector<std::uint8_t>(bytes, bytes + platform::midi::unpackShortMessage(msg, bytes))});
    }
    return all;
  }
  std::vector<std::string> sounding() const { return soundingNotes(portMessages()); }

  platform::ScopedFakeClock fake;
  platform::midi::LoopbackMidi* loopback;
  platform::TimeMs startTime = fake->now();
};

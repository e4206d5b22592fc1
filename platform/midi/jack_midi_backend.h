#pragma once
// The machine's MIDI through a JACK server: one client "Sorvalinte" with a
// port of its own for each opened device. The devices are the other
// clients' MIDI ports, numbered in the order they were first seen: a port
// that leaves keeps its number and name, and finds them again when it
// comes back.
//
// Timing is constant. Input reaches the sink from a delivery thread of the
// backend's (JACK's own thread never waits for the sink), stamped with the
// moment of its frame. Output leaves exactly one period after it was sent,
// or, for an answer to an input, one period after that input's frame:
// every note has the same delay and keeps the spacing it was played with,
// however long the engine took to answer, within the period. A clock tick
// keeps its own frame among the other messages, which keep their order.
//
// A port that leaves is listed but not present, and the server's news of
// it is handed over at once.
//
// A port of ours that a restart of the hardware opens again for the same
// device keeps what other clients connected it to (kept_connections.h).
//
// A server that stops (or drops the client) is let go: its devices send
// nowhere and close without a call to it, and the next listing or open
// joins the default server again when one answers, each device keeping
// its number.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/midi/midi_backend.h"

namespace platform::midi {

class JackMidiBackend final : public MidiBackend {
 public:
  // Connects to the default server (JACK_DEFAULT_SERVER); never starts one.
  JackMidiBackend();
  ~JackMidiBackend() override;
  bool ok() const;  // false when no server answered

  // Of the server joined last, 0 once it has stopped.
  std::uint32_t periodFrames() const;
  std::uint32_t sampleRate() const;
  // Any thread: the longest run of the process callback since the last
  // call. (What a full queue drops is counted by the port layer.)
  std::uint32_t takeLongestCycleMicros();

  int deviceCount(Direction direction) override;
  std::string deviceName(Direction direction, int index) override;
  bool devicePresent(Direction direction, int index) override;
  bool takeDeparture() override;
  MidiResult openInput(int index, InputSink& sink, std::unique_ptr<MidiInputDevice>& device) override;
  MidiResult openOutput(int index, std::unique_ptr<MidiOutputDevice>& device) override;

  struct Connection;
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::midi

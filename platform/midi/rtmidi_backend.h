#pragma once
// The machine's MIDI devices through RtMidi on the ALSA sequencer (JACK has
// a backend of its own).

#include <memory>
#include <string>

#include "platform/midi/midi_backend.h"

namespace platform::midi {

class RtMidiBackend final : public MidiBackend {
 public:
  RtMidiBackend();  // ok() is false when the sequencer cannot be opened
  ~RtMidiBackend() override;
  bool ok() const;

  int deviceCount(Direction direction) override;
  std::string deviceName(Direction direction, int index) override;
  MidiResult openInput(int index, InputSink& sink, std::unique_ptr<MidiInputDevice>& device) override;
  MidiResult openOutput(int index, std::unique_ptr<MidiOutputDevice>& device) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// An ALSA device name without the client:port numbers that the system hands
// out anew at each boot, so that a name stored in a document finds its
// device again.
std::string stableDeviceName(const std::string& name);

}  // namespace platform::midi

#pragma once
// The machine's MIDI devices through RtMidi: the ALSA sequencer first, JACK
// when ALSA cannot be opened.

#include <memory>
#include <string>
#include <vector>

#include "platform/midi/midi_backend.h"

namespace platform::midi {

enum class RtMidiApi { alsa, jack };

class RtMidiBackend final : public MidiBackend {
 public:
  // Takes the first API of the list that opens; ok() is false when none did.
  explicit RtMidiBackend(const std::vector<RtMidiApi>& apis = {RtMidiApi::alsa, RtMidiApi::jack});
  ~RtMidiBackend() override;
  bool ok() const;
  RtMidiApi api() const;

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

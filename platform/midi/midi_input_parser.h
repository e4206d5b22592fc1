#pragma once
// Splits what an input port delivers into whole messages: short messages
// with running status and real-time bytes anywhere between, and
// system-exclusive bytes in pieces of at most 4 bytes. A truncated message
// or a data byte without a status is dropped; a status byte ends an open
// system-exclusive message unfinished.

#include <cstddef>
#include <cstdint>

#include "platform/midi/midi_ports.h"

namespace platform::midi {

class MidiInputParser {
 public:
  // The port's delivery thread. Short messages do not span deliveries; a
  // system-exclusive message may.
  void parse(const std::uint8_t* bytes, std::size_t length, TimeMs time, MicroTime arrivedUs, MidiInCallback callback,
             void* context);
  void reset();

 private:
  void appendSysex(std::uint8_t byte, const MidiInput& stamp, MidiInCallback callback, void* context);
  void flushSysex(const MidiInput& stamp, MidiInCallback callback, void* context);

  bool inSysex_ = false;
  std::uint8_t piece_[4] = {};
  std::uint8_t pieceLength_ = 0;
};

}  // namespace platform::midi

#pragma once
// What one MIDI-in device holds down, counted from what it sent: its keys
// and its sustain pedals, so that a device that leaves the machine while
// they are down can still let go of them.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/midi/midi_msg.h"

class HeldInputKeys {
 public:
  // The device's callback thread; never blocks.
  void count(MidiMsg msg);
  // The note-offs and pedal releases that let go of everything held, as
  // the device would have sent them; the count starts again from nothing.
  // Any ordinary thread; allocates.
  std::vector<MidiMsg> releases();
  void clear();

 private:
  std::array<std::atomic<std::uint8_t>, 16 * 128> keys_{};
  std::array<std::atomic<bool>, 16> pedals_{};
};

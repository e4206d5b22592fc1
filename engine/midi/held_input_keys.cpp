/*
 * Counts note-ons and note-offs per channel and key, and the sustain pedal per channel, so that
 * releases can turn what is still down into the messages that let go of it.
 */
#include "engine/midi/held_input_keys.h"

namespace {
constexpr int kSustain = 64;
}  // namespace

void HeldInputKeys::count(MidiMsg msg) {
  const int status = static_cast<int>(msg & 0xFF);
  const int channel = status & 0x0F;
  const int data1 = static_cast<int>(msg >> 8 & 0x7F);
  const int data2 = static_cast<int>(msg >> 16 & 0x7F);
  switch (status & 0xF0) {
    case 0x90:
      // A note-on with velocity 0 is a note-off and falls through to that case.
      if (data2 > 0) {
        std::atomic<std::uint8_t>& held = keys_[channel * 128 + data1];
        // Stops at 255: one more would wrap the byte to 0 and forget the key.
        if (held.load() < 255) ++held;
        return;
      }
      [[fallthrough]];
    case 0x80: {
      std::atomic<std::uint8_t>& held = keys_[channel * 128 + data1];
      if (held.load() > 0) --held;
      return;
    }
    case 0xB0:
      if (data1 == kSustain) pedals_[channel] = data2 >= 64;
      return;
    default:
      return;
  }
}

// A key counted twice gives two note-offs; each channel's pedal release follows its notes.
std::vector<MidiMsg> HeldInputKeys::releases() {
  std::vector<MidiMsg> released;
  for (int channel = 0; channel < 16; ++channel) {
    for (int key = 0; key < 128; ++key)
      for (std::uint8_t n = keys_[channel * 128 + key].exchange(0); n > 0; --n)
        released.push_back(makeMidiMsg(0x80 | channel, key, 0));
    if (pedals_[channel].exchange(false)) released.push_back(makeMidiMsg(0xB0 | channel, kSustain, 0));
  }
  return released;
}

void HeldInputKeys::clear() {
  for (auto& key : keys_) key = 0;
  for (auto& pedal : pedals_) pedal = false;
}

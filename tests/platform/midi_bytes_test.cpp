/*
 * Checks the helpers that size, pack and unpack short MIDI messages, and the one that strips
 * trailing numbers from a port name. The table tests label a failure with the input that caused
 * it.
 */
#include "platform/midi/midi_bytes.h"

#include <gtest/gtest.h>

#include "platform/midi/rtmidi_backend.h"

using namespace platform::midi;

TEST(MidiBytes, ShortMessageLengthsByStatus) {
  struct Case {
    std::uint8_t status;
    std::size_t length;
  } cases[] = {
      {0x3C, 0}, {0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3}, {0xC0, 2}, {0xD9, 2}, {0xE0, 3},
      {0xF0, 0}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF6, 1}, {0xF7, 0}, {0xF8, 1}, {0xFE, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(shortMessageLength(c.status), c.length) << int(c.status);
}

TEST(MidiBytes, PackAndUnpackRoundTrip) {
  std::uint8_t bytes[3];
  // The status sits in the lowest byte and the data follow upwards, so 0x643C90 unpacks to 90 3C
  // 64.
  ASSERT_EQ(unpackShortMessage(0x643C90, bytes), 3u);
  EXPECT_EQ(packShortMessage(bytes, 3), 0x643C90u);
  // A programme change keeps no stray third byte.
  ASSERT_EQ(unpackShortMessage(0x7705C0, bytes), 2u);
  EXPECT_EQ(packShortMessage(bytes, 2), 0x05C0u);
  EXPECT_EQ(unpackShortMessage(0, bytes), 0u);
}

TEST(StableDeviceName, DropsOnlyTheTrailingClientAndPortNumbers) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0"},
      {"USB Keyboard:USB Keyboard MIDI 1 20:0", "USB Keyboard:USB Keyboard MIDI 1"},
      {"system:midi_capture_1", "system:midi_capture_1"},
      {"Synth 24", "Synth 24"},
      {"Port 1:2", "Port"},
      {" 14:0", ""},
      {"14:0", "14:0"},
      {"", ""},
  };
  // The number pair goes only when a space stands before it: "Port 1:2" becomes "Port", but "14:0"
  // stays whole.
  for (const Case& c : cases) EXPECT_EQ(stableDeviceName(c.in), c.out) << c.in;
}

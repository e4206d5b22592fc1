/*
 * Converts short messages between bytes and the packed form. The length follows from the status
 * byte alone, and both the data check and the unpacking take their bounds from it.
 */
#include "platform/midi/midi_bytes.h"

namespace platform::midi {

std::size_t shortMessageLength(std::uint8_t status) {
  if (status < 0x80) return 0;
  switch (status >> 4) {
    case 0xC:
    case 0xD:
      return 2;
    case 0xF:
      break;
    default:
      return 3;
  }
  switch (status) {
    case 0xF1:
    case 0xF3:
      return 2;
    case 0xF2:
      return 3;
    case 0xF0:
    case 0xF7:
      return 0;
    default:
      return 1;
  }
}

std::uint32_t packShortMessage(const std::uint8_t* bytes, std::size_t length) {
  std::uint32_t message = 0;
  for (std::size_t i = 0; i < length && i < 3; ++i) message |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return message;
}

std::uint32_t wholeShortMessage(std::uint32_t message) {
  std::size_t length = shortMessageLength(static_cast<std::uint8_t>(message));
  if (length == 0) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((message >> (8 * i)) & 0x80) return 0;
  // The length is 1 to 3 here, so the shift is at most 24 and stays defined. For 0x007F05C0 the
  // status C0 gives length 2 and mask 0xFFFF, which leaves 0x05C0.
  return message & ((1u << (8 * length)) - 1);
}

std::size_t unpackShortMessage(std::uint32_t message, std::uint8_t bytes[3]) {
  std::size_t length = shortMessageLength(static_cast<std::uint8_t>(message));
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(message >> (8 * i));
  return length;
}

}  // namespace platform::midi

#pragma once
// Short MIDI messages as bytes and as the packed 32-bit form (status in the
// lowest byte, then data 1, then data 2).

#include <cstddef>
#include <cstdint>

namespace platform::midi {

// Bytes of the short message that starts with `status`: 1 to 3; 0 for a
// byte that starts no short message (data, F0, F7).
std::size_t shortMessageLength(std::uint8_t status);

std::uint32_t packShortMessage(const std::uint8_t* bytes, std::size_t length);

// The packed message cut to its own length; 0 when its first byte starts no
// short message or one of its data bytes is above 127.
std::uint32_t wholeShortMessage(std::uint32_t message);

// Writes the message's bytes and returns their count (0 when the status
// byte starts no short message).
std::size_t unpackShortMessage(std::uint32_t message, std::uint8_t bytes[3]);

}  // namespace platform::midi

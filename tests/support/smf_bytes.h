#pragma once
// Standard MIDI file bytes put together by a test byte for byte: any format
// and division, and broken wherever the test wants.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using SmfBytes = std::vector<std::uint8_t>;

inline SmfBytes smfJoined(std::initializer_list<SmfBytes> parts) {
  SmfBytes joined;
  for (const SmfBytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

inline SmfBytes smfBigEndian(std::uint32_t value, int bytes) {
  SmfBytes out;
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
  return out;
}

inline SmfBytes smfVariableLength(std::uint32_t value) {
  SmfBytes out{static_cast<std::uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0) out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  return out;
}

// A tag of four characters, the body's length and the body.
inline SmfBytes smfChunk(const std::string& tag, const SmfBytes& body) {
  return smfJoined({SmfBytes(tag.begin(), tag.end()), smfBigEndian(static_cast<std::uint32_t>(body.size()), 4), body});
}

inline SmfBytes smfHeader(int format, int tracks, int division) {
  return smfChunk("MThd", smfJoined({smfBigEndian(format, 2), smfBigEndian(tracks, 2), smfBigEndian(division, 2)}));
}

// The header declaring as many tracks as given, then each as a chunk.
inline SmfBytes smfFile(int format, int division, const std::vector<SmfBytes>& tracks) {
  SmfBytes file = smfHeader(format, static_cast<int>(tracks.size()), division);
  for (const SmfBytes& track : tracks) file = smfJoined({file, smfChunk("MTrk", track)});
  return file;
}

// One event of a track: its delta, then its bytes as they stand (a status
// may be left out for the running status).
inline SmfBytes smfEvent(std::uint32_t delta, const SmfBytes& bytes) {
  return smfJoined({smfVariableLength(delta), bytes});
}

inline SmfBytes smfMeta(std::uint32_t delta, int type, const SmfBytes& data) {
  return smfJoined({smfVariableLength(delta),
                    {0xFF, static_cast<std::uint8_t>(type)},
                    smfVariableLength(static_cast<std::uint32_t>(data.size())),
                    data});
}

inline SmfBytes smfText(std::uint32_t delta, int type, const std::string& text) {
  return smfMeta(delta, type, SmfBytes(text.begin(), text.end()));
}

inline SmfBytes smfNoteOn(std::uint32_t delta, int pitch, int velocity = 100, int channel = 0) {
  return smfEvent(delta, {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(pitch),
                          static_cast<std::uint8_t>(velocity)});
}

inline SmfBytes smfNoteOff(std::uint32_t delta, int pitch, int channel = 0) {
  return smfEvent(delta, {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(pitch), 0});
}

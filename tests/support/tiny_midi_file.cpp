/*
 * Builds a whole MIDI file in memory, then writes it in one call. Events at absolute ticks are
 * sorted, turned into deltas and wrapped in one track chunk after the header; the helpers append
 * big-endian values to the caller's buffer.
 */
#include "tests/support/tiny_midi_file.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/byte_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kDivision = 480;

void put16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void put32(Bytes& out, std::uint32_t value) {
  put16(out, static_cast<std::uint16_t>(value >> 16));
  put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
}

void putVariableLength(Bytes& out, std::uint32_t value) {
  // Groups of seven bits, lowest first, then appended in reverse: 480 is 3 * 128 + 96, giving 60
  // then 83, so the file gets 83 60.
  Bytes groups{static_cast<std::uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0) groups.push_back(static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  out.insert(out.end(), groups.rbegin(), groups.rend());
}

void putChunk(Bytes& out, const char (&tag)[5], const Bytes& body) {
  out.insert(out.end(), tag, tag + 4);
  put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

bool isTempoAtStart(const TinyMidiEvent& e) {
  return e.tick == 0 && e.bytes.size() >= 2 && e.bytes[0] == 0xFF && e.bytes[1] == 0x51;
}

}  // namespace

void writeTinyMidiFile(const std::string& path, const std::vector<TinyMidiEvent>& events) {
  std::vector<TinyMidiEvent> track;
  // A tempo at a later tick does not count: the default still covers the start.
  if (std::none_of(events.begin(), events.end(), isTempoAtStart)) {
    track.push_back({0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}});  // 500000 us a quarter note
  }
  track.insert(track.end(), events.begin(), events.end());
  // Being stable, the sort keeps the default tempo ahead of other events at tick 0.
  std::stable_sort(track.begin(), track.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });
  // Once sorted, the front has the smallest tick. A negative one would wrap to a huge unsigned
  // delta.
  if (!track.empty() && track.front().tick < 0) throw std::invalid_argument("negative tick in " + path);

  Bytes body;
  int previous = 0;
  for (const TinyMidiEvent& e : track) {
    putVariableLength(body, static_cast<std::uint32_t>(e.tick - previous));
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    previous = e.tick;
  }
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});

  Bytes header;
  put16(header, 0);  // format
  put16(header, 1);  // tracks
  put16(header, kDivision);
  Bytes file;
  putChunk(file, "MThd", header);
  putChunk(file, "MTrk", body);
  writeByteFile(path, file);
}

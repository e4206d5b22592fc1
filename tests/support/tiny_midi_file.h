#pragma once
// A standard MIDI file written by the test: format 0, one track, 480 ticks
// per quarter note, a tempo of 500000 microseconds per quarter unless the
// events set another.

#include <cstdint>
#include <string>
#include <vector>

struct TinyMidiEvent {
  int tick = 0;                     // absolute, in ticks
  std::vector<std::uint8_t> bytes;  // one channel message, or FF 51 03 tt tt tt for a tempo
};

// The events in tick order (stable for equal ticks), then the end of track.
void writeTinyMidiFile(const std::string& path, const std::vector<TinyMidiEvent>& events);

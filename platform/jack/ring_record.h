#pragma once
// Records in a JACK ring buffer: a header whose `length` counts the bytes
// that follow it.

#include <jack/ringbuffer.h>

#include <cstddef>

namespace platform::jack {

// True when `ring` holds a whole record behind a header of type Header:
// the writer writes the bytes after the header, the reader takes a record
// only once it is whole. Any thread; never blocks.
template <typename Header>
bool peekRecord(jack_ringbuffer_t* ring, Header& header) {
  std::size_t available = jack_ringbuffer_read_space(ring);
  if (available < sizeof header) return false;
  jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&header), sizeof header);
  return available >= sizeof header + header.length;
}

}  // namespace platform::jack

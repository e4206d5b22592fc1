/*
 * Moves MIDI messages from push through ring_ into arrays that belong to the process thread alone,
 * and from there into JACK's port buffer once they are due. Each writeCycle first takes what the
 * arrays have room for, then writes what dueInFrameOrder picks, then closes the gaps this leaves.
 * Nothing is locked: the sending and process threads share just the ring and some atomics.
 */
#include "platform/midi/jack_output_queue.h"

#include <jack/midiport.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/jack/ring_record.h"
#include "platform/midi/midi_ports.h"

namespace platform::midi {

namespace {

struct Header {
  jack_nframes_t frame;
  std::uint32_t length;
};

// Longest wait of a system-exclusive send for room in a full ring.
constexpr auto kLongSendPatience = std::chrono::milliseconds(200);
// A cycle taken as starting this long after it does: every stamp is past.
constexpr jack_nframes_t kLongAfter = 1u << 30;

}  // namespace

JackOutputQueue::JackOutputQueue() : ring_(jack_ringbuffer_create(kRingBytes)) { jack_ringbuffer_mlock(ring_); }

JackOutputQueue::~JackOutputQueue() { jack_ringbuffer_free(ring_); }

MidiResult JackOutputQueue::push(jack_nframes_t frame, const std::uint8_t* bytes, std::size_t length) {
  Header header{frame, static_cast<std::uint32_t>(length)};
  std::size_t needed = sizeof header + length;
  // A JACK ring holds one byte less than its size, so a record of 65536 bytes would wait for room
  // that never comes. With the 8-byte header, the longest message accepted is 65527 bytes.
  if (length == 0 || needed >= kRingBytes) return kMidiError;
  auto giveUp = std::chrono::steady_clock::now() + kLongSendPatience;
  while (jack_ringbuffer_write_space(ring_) < needed) {
    if (length <= 3 || std::chrono::steady_clock::now() > giveUp) {
      countDroppedMessages();
      return kMidiError;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Counted before the bytes enter the ring, so the process thread cannot count a message as
  // written that pushed_ still lacks.
  pushed_.fetch_add(1, std::memory_order_release);
  jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&header), sizeof header);
  jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(bytes), length);
  return kMidiOk;
}

bool JackOutputQueue::empty() const {
  return written_.load(std::memory_order_acquire) == pushed_.load(std::memory_order_acquire);
}

void JackOutputQueue::takeFromRing() {
  Header header;
  // What finds no room stays in the ring, header included, for a later cycle, which keeps the
  // order sent.
  while (waiting_ < kMaxWaiting && jack::peekRecord(ring_, header) && used_ + header.length <= bytes_.size()) {
    jack_ringbuffer_read_advance(ring_, sizeof header);
    jack_ringbuffer_read(ring_, reinterpret_cast<char*>(bytes_.data() + used_), header.length);
    stamps_[waiting_] = header.frame;
    places_[waiting_] = {static_cast<std::uint32_t>(used_), header.length};
    used_ += header.length;
    ++waiting_;
  }
}

void JackOutputQueue::writeCycle(void* buffer, jack_nframes_t cycleStart, jack_nframes_t frames) {
  cycles_.fetch_add(1, std::memory_order_release);
  takeFromRing();
  const jack_nframes_t taken = hurried_.load(std::memory_order_relaxed) ? cycleStart + kLongAfter : cycleStart;
  std::size_t due = dueInFrameOrder({stamps_.data(), waiting_}, taken, frames, due_);
  // Asked before an event is reserved, since the answer shrinks as the buffer fills. It tells a
  // message that must wait for an emptier buffer from one that is too long even for this one.
  std::size_t capacity = jack_midi_max_event_size(buffer);
  std::uint64_t done = 0;
  for (std::size_t i = 0; i < due; ++i) {
    const Place& place = places_[due_[i].index];
    jack_midi_data_t* data = jack_midi_event_reserve(buffer, due_[i].offset, place.length);
    if (data) {
      std::memcpy(data, bytes_.data() + place.start, place.length);
    } else if (place.length <= capacity) {
      // No room left in this cycle's buffer: the next cycle takes the rest.
      break;
    } else {
      countDroppedMessages();  // no cycle ever could
    }
    gone_[due_[i].index] = true;
    ++done;
  }
  if (done == 0) return;
  forgetWritten();
  written_.fetch_add(done, std::memory_order_release);
}

// Packs the messages still waiting to the front, in the order sent. With lengths 3, 3 and 2 at
// starts 0, 3 and 6 and the middle one gone, the last moves to start 3, waiting_ becomes 2 and
// used_ 5. Old and new places can overlap, hence memmove.
void JackOutputQueue::forgetWritten() {
  std::size_t kept = 0, used = 0;
  for (std::size_t i = 0; i < waiting_; ++i) {
    if (gone_[i]) {
      gone_[i] = false;
      continue;
    }
    std::memmove(bytes_.data() + used, bytes_.data() + places_[i].start, places_[i].length);
    stamps_[kept] = stamps_[i];
    places_[kept] = {static_cast<std::uint32_t>(used), places_[i].length};
    used += places_[i].length;
    ++kept;
  }
  waiting_ = kept;
  used_ = used;
}

}  // namespace platform::midi

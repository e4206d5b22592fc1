#pragma once
// One JACK output port's messages on their way from the port's sending
// thread to JACK's process thread: a lock-free ring, then the process
// thread's own list of those not due yet, from which each cycle writes its
// due ones in frame order.

#include <jack/ringbuffer.h>
#include <jack/types.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/midi/midi_backend.h"
#include "platform/midi/output_frame_order.h"

namespace platform::midi {

class JackOutputQueue {
 public:
  JackOutputQueue();  // takes all the memory it will use
  ~JackOutputQueue();
  JackOutputQueue(const JackOutputQueue&) = delete;
  JackOutputQueue& operator=(const JackOutputQueue&) = delete;

  // The port's sending thread, one call at a time: `bytes` leave one
  // period after `frame`. Waits only for room for a long message.
  MidiResult push(jack_nframes_t frame, const std::uint8_t* bytes, std::size_t length);
  // JACK's process thread; never waits, allocates nothing. Writes the
  // messages due in the cycle into `buffer`, the port's cleared buffer.
  void writeCycle(void* buffer, jack_nframes_t cycleStart, jack_nframes_t frames);
  // Any thread: everything pushed has been written (or dropped).
  bool empty() const;
  // Any thread, as the port closes: from the next cycle on, everything
  // waiting leaves at the cycle's start, in the order sent, however late it
  // was due. A closing port has no later cycle to wait for.
  void hurry() { hurried_.store(true, std::memory_order_relaxed); }
  // Any thread: the cycles begun so far, each with the port's buffer cleared.
  std::uint64_t cycles() const { return cycles_.load(std::memory_order_acquire); }

  static constexpr std::size_t kRingBytes = 64 * 1024;

 private:
  void takeFromRing();
  void forgetWritten();

  static constexpr std::size_t kMaxWaiting = 4096;
  struct Place {
    std::uint32_t start;
    std::uint32_t length;
  };

  jack_ringbuffer_t* ring_;
  std::atomic<std::uint64_t> pushed_{0};
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> cycles_{0};
  std::atomic<bool> hurried_{false};
  // The process thread's: the messages taken from the ring and not written
  // yet, in the order sent, their bytes packed in that order.
  std::array<std::uint32_t, kMaxWaiting> stamps_{};
  std::array<Place, kMaxWaiting> places_{};
  std::array<bool, kMaxWaiting> gone_{};
  std::array<DueMessage, kMaxWaiting> due_{};
  std::array<std::uint8_t, kRingBytes> bytes_{};
  std::size_t waiting_ = 0;
  std::size_t used_ = 0;
};

}  // namespace platform::midi

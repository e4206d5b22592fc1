#pragma once
// JACK's frames against the steady clock: a cycle's first frame with the
// moment it is placed at, published in one word so that any thread reads
// the two together.

#include <jack/types.h>

#include <atomic>
#include <cstdint>

#include "platform/clock/clock.h"

namespace platform::jack {

class CycleAnchor {
 public:
  // The client's process thread; never blocks.
  void set(jack_nframes_t frame, MicroTime at);

  struct Anchor {
    jack_nframes_t frame;
    MicroTime at;
    // Along JACK's nominal rate, which over a few periods is exact enough.
    MicroTime momentOf(jack_nframes_t other, double framesPerMicro) const;
    jack_nframes_t frameAt(MicroTime steady, double framesPerMicro) const;
  };

  // Any thread; never blocks. The anchor keeps its moment modulo 2^32 µs,
  // some 71 minutes: it must have been set within half of that.
  bool published() const { return published_.load(std::memory_order_acquire); }
  Anchor last() const;

 private:
  std::atomic<std::uint64_t> packed_{0};  // frame << 32 | low half of the moment
  std::atomic<bool> published_{false};
};

}  // namespace platform::jack

#pragma once
// JACK's frames against the steady clock: a cycle's first frame with the
// moment it is placed at, published in one word so that any thread reads
// the two together.
//
// One estimate serves every client of the process. Each client placing its
// cycles by its own least wake-up gap places the same frame a few frames
// apart from another, differently as their windows slide (they wake at
// different points of the graph): an input stamped through one and rendered
// through the other would land off its frame. The JACK MIDI client, which
// stamps the inputs, publishes its placement of each cycle; the audio device
// places its blocks by it, so that whatever error it has cancels.

#include <jack/types.h>

#include <atomic>
#include <cstdint>

#include "platform/clock/clock.h"
#include "platform/clock/cycle_moment.h"

namespace platform::jack {

class CycleAnchor {
 public:
  // A client's process thread (the shared one: our JACK MIDI client's);
  // never blocks.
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

// The process's, set by the JACK MIDI client each cycle.
CycleAnchor& sharedCycleAnchor();

// The moment of `frame`, the first of an audio cycle whose callback woke at
// `wokeUs`: through `shared` when it was set within four periods of that
// frame (on the same server, by a client that still runs), so that the
// block and the inputs map through one estimate; through `own` otherwise.
// `own` sees every cycle, to be ready when it is needed. The callback's
// thread; allocates nothing, never blocks.
MicroTime placeAudioCycle(const CycleAnchor& shared, CycleMoment& own, jack_nframes_t frame, MicroTime wokeUs,
                          double sampleRate, jack_nframes_t periodFrames);

}  // namespace platform::jack

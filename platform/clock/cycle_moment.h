#pragma once
// The steady-clock moment of an audio cycle's first frame. A callback that
// reads the clock as it starts reads it late by as long as its thread took
// to wake, which differs from cycle to cycle but is never negative: the
// least gap between the wake-up and the frame's own time over the last two
// seconds is the two clocks' offset, and each cycle is placed at its frame by
// it. The window slides, so a drift between the clocks is followed (an
// audio clock slower than the steady one by as long as the window lags it:
// an offset, the same for every cycle). A shorter window changes its least
// gap more often, and each change moves the cycles against their frames: at
// half a second and a period of 1024, notes placed by it wandered by 1-4
// frames. Frames skipped in an xrun keep the offset, so need nothing.

#include <array>
#include <cstdint>
#include <limits>

#include "platform/clock/clock.h"

namespace platform {

class CycleMoment {
 public:
  explicit CycleMoment(double sampleRate);

  // The moment of `frame`, the first of a cycle whose callback woke at
  // `wokeUs` on the steady clock. The callback's thread; allocates nothing,
  // never blocks. Frames wrap at 2^32 as JACK's do.
  MicroTime place(std::uint32_t frame, MicroTime wokeUs);

 private:
  // The window in spans, each keeping its least gap: the oldest span drops
  // out as a new one starts.
  static constexpr int kSpans = 32;
  static constexpr MicroTime kSpanUs = 62'500;
  struct Span {
    std::int64_t index = std::numeric_limits<std::int64_t>::min();  // none yet
    MicroTime leastGap = 0;
  };

  MicroTime frameTime() const;

  std::array<Span, kSpans> spans_{};
  double microsPerFrame_;
  bool started_ = false;
  std::uint32_t lastFrame_ = 0;
  std::int64_t frames_ = 0;  // since the first cycle, across the wrap
};

}  // namespace platform

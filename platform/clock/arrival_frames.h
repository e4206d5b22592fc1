#pragma once
// The device frames of the latest inputs, by the moment they were handed
// over with: what answers an input is placed on that input's own frame, as
// a conversion of its moment back through the clock would miss by a few
// frames whenever the clocks' estimate moved in between.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/clock/clock.h"

namespace platform {

class ArrivalFrames {
 public:
  // Any thread; never blocks, allocates nothing.
  void remember(MicroTime arrivedUs, std::uint32_t frame);
  // Any thread; never blocks. False when `arrivedUs` is none of the latest
  // inputs' moments.
  bool frameOf(MicroTime arrivedUs, std::uint32_t& frame) const;

 private:
  // Each entry is the low half of a moment above its frame, in one word so
  // that a reader never sees the two halves of different inputs.
  std::array<std::atomic<std::uint64_t>, 64> entries_{};
  std::atomic<std::size_t> next_{0};
};

}  // namespace platform

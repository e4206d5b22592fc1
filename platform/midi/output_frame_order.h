#pragma once
// The order in which an output port's waiting messages leave in one JACK
// cycle. A message leaves one period after the frame it was stamped with,
// or at the cycle's start once that is past. JACK takes a cycle's events
// only in non-decreasing frame order: they are merged by frame, so one due
// later never holds back one due earlier.

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::midi {

struct DueMessage {
  std::uint32_t index;   // among the waiting messages
  std::uint32_t offset;  // its frame within the cycle
};

// JACK's process thread; allocates nothing. `stamps` are the waiting
// messages' frames (which wrap), in the order they were sent; `due` has
// room for as many. Fills `due` with the messages of the cycle of `period`
// frames starting at `cycleStart`, by offset, those of one offset in the
// order sent, and returns how many.
std::size_t dueInFrameOrder(std::span<const std::uint32_t> stamps, std::uint32_t cycleStart, std::uint32_t period,
                            std::span<DueMessage> due);

}  // namespace platform::midi

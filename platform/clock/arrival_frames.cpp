/*
 * A lock-free ring of 64 slots: writers take turns through a shared counter, and readers scan the
 * whole ring for a matching moment.
 */
#include "platform/clock/arrival_frames.h"

namespace platform {

namespace {
std::uint64_t packed(MicroTime arrivedUs, std::uint32_t frame) {
  return std::uint64_t{static_cast<std::uint32_t>(arrivedUs)} << 32 | frame;
}
}  // namespace

void ArrivalFrames::remember(MicroTime arrivedUs, std::uint32_t frame) {
  // The atomic counter gives concurrent callers different slots; the 65th input overwrites the
  // first.
  entries_[next_.fetch_add(1, std::memory_order_relaxed) % entries_.size()].store(packed(arrivedUs, frame),
                                                                                  std::memory_order_release);
}

bool ArrivalFrames::frameOf(MicroTime arrivedUs, std::uint32_t& frame) const {
  if (arrivedUs == 0) return false;
  // Moments match by their low 32 bits, which repeat every 2^32 microseconds, about 71 minutes.
  const auto moment = static_cast<std::uint32_t>(arrivedUs);
  for (const auto& entry : entries_) {
    const std::uint64_t seen = entry.load(std::memory_order_acquire);
    if (seen != 0 && static_cast<std::uint32_t>(seen >> 32) == moment) {
      frame = static_cast<std::uint32_t>(seen);
      return true;
    }
  }
  return false;
}

}  // namespace platform

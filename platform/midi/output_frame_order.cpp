/*
 * Picks the waiting messages due in one cycle and sorts them by their frame in it.
 */
#include "platform/midi/output_frame_order.h"

#include <algorithm>

namespace platform::midi {

std::size_t dueInFrameOrder(std::span<const std::uint32_t> stamps, std::uint32_t cycleStart, std::uint32_t period,
                            std::span<DueMessage> due) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < stamps.size() && count < due.size(); ++i) {
    // Wrapping subtraction read as signed survives the frame counter's wrap. With period 256 and
    // cycle start 1100, stamp 1000 gives 156; stamp 800 gives -44, raised to 0.
    auto offset = static_cast<std::int32_t>(stamps[i] + period - cycleStart);
    if (offset >= static_cast<std::int32_t>(period)) continue;
    due[count++] = {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(std::max(offset, 0))};
  }
  // The index breaks ties: the sort needs no stability, and so no buffer.
  std::sort(due.begin(), due.begin() + static_cast<std::ptrdiff_t>(count),
            [](DueMessage a, DueMessage b) { return a.offset != b.offset ? a.offset < b.offset : a.index < b.index; });
  return count;
}

}  // namespace platform::midi

// Which waiting messages a JACK cycle writes, and in what order.

#include "platform/midi/output_frame_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using platform::midi::dueInFrameOrder;
using platform::midi::DueMessage;

namespace {

// "index@offset" of each message the cycle writes, in the order written.
std::string dueIn(const std::vector<std::uint32_t>& stamps, std::uint32_t cycleStart, std::uint32_t period) {
  // Room for every stamp, since all of them may be due; only the first count entries are filled in
  // and read.
  std::vector<DueMessage> due(stamps.size());
  std::size_t count = dueInFrameOrder(stamps, cycleStart, period, due);
  std::string written;
  for (std::size_t i = 0; i < count; ++i)
    written += (i ? " " : "") + std::to_string(due[i].index) + "@" + std::to_string(due[i].offset);
  return written;
}

}  // namespace

// A message is written one period after its stamp, at offset stamp + period - cycleStart: 1010 +
// 256 - 1256 = 10. An offset of 256 or more waits for a later cycle, so 1256 stays behind while
// 1255 goes at 255. A negative one becomes 0, and equal offsets keep the order sent. The sum wraps
// at 32 bits: 0xFFFFFFF0 + 0x100 is 0xF0, less 0x20 gives 208, while 0xFFFFFF00 comes to 32 frames
// before the start and is late.
TEST(OutputFrameOrder, ACycleWritesItsDueMessagesByFrameWhateverTheOrderSent) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> stamps;
    std::uint32_t cycleStart;
    std::string written;
  } cases[] = {
      {"in order, one period after each stamp", {1000, 1010, 1200}, 1256, "0@0 1@10 2@200"},
      {"the last frame of the cycle, not the next", {1255, 1256}, 1256, "0@255"},
      {"a tick due later holds back no answer", {1250, 1100}, 1256, "1@100 0@250"},
      {"one not due yet stays, those behind it go", {1300, 1010, 1600, 1020}, 1256, "1@10 3@20"},
      {"those of one frame in the order sent", {1050, 1040, 1050, 1040}, 1256, "1@40 3@40 0@50 2@50"},
      {"late ones at the start, in the order sent", {900, 1100, 700, 1010}, 1256, "0@0 2@0 3@10 1@100"},
      {"nothing due", {1600, 2000}, 1256, ""},
      {"across the wrap of the frame counter", {0xFFFFFFF0u, 0x10, 0xFFFFFF00u}, 0x20, "2@0 0@208 1@240"},
  };
  for (const Case& c : cases) EXPECT_EQ(dueIn(c.stamps, c.cycleStart, 256), c.written) << c.what;
}

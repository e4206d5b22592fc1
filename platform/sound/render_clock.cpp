/*
 * Keeps one clock per thread, so answerFrame measures against what setRenderClock and
 * advanceRenderClock left on the calling thread.
 */
#include "platform/sound/render_clock.h"

#include <cmath>

namespace platform::sound {

namespace {
thread_local RenderClock current;
}

void setRenderClock(const RenderClock& clock) { current = clock; }

void advanceRenderClock(int frames) {
  current.frame += static_cast<std::uint32_t>(frames);
  if (current.frameUs != 0 && current.sampleRate > 0)
    current.frameUs += std::llround(frames * 1e6 / current.sampleRate);
}

const RenderClock& renderClock() { return current; }

std::int64_t answerFrame(MicroTime arrivedUs) {
  if (arrivedUs == 0 || current.frameUs == 0 || current.sampleRate <= 0) return 0;
  // Subtracting unsigned and reading the result as signed survives the counter's wrap: frame 5
  // against a current 4294967290 gives 11, to which the period is added.
  if (std::uint32_t frame; current.arrivals && current.arrivals->frameOf(arrivedUs, frame))
    return static_cast<std::int32_t>(frame - current.frame) + current.periodFrames;
  // To the nearest frame: moments are whole microseconds, frames at 48 kHz
  // about 21 of them.
  return std::llround(static_cast<double>(arrivedUs - current.frameUs) * current.sampleRate / 1e6) +
         current.periodFrames;
}

}  // namespace platform::sound

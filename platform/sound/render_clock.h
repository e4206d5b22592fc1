#pragma once
// Where the render thread stands in time: the steady-clock moment of the
// frame it renders next, the rate and the device's period. The device sets
// it before each block it renders; a source that plays what answers an
// input places it a period after the input's own frame, as the MIDI output
// does, so that the delay is the same wherever in its period the input came.
// A device that counts the frames its MIDI inputs were stamped on gives
// that count too: an answer then lands on its input's frame itself. A
// device that plays in real time says by when it needs the block.

#include <cstdint>

#include "platform/clock/arrival_frames.h"
#include "platform/clock/clock.h"

namespace platform::sound {

struct RenderClock {
  MicroTime frameUs = 0;  // 0: the device keeps no time, and nothing is placed
  double sampleRate = 0;
  int periodFrames = 0;
  std::uint32_t frame = 0;                  // of the frame rendered next, where
  const ArrivalFrames* arrivals = nullptr;  // inputs' frames are counted alike
  MicroTime deadlineUs = 0;                 // steady clock; 0: none, as offline
};

// Render thread; never blocks.
void setRenderClock(const RenderClock& clock);
// Moves the moment `frames` frames on, as a render split in pieces does
// before each piece after the first.
void advanceRenderClock(int frames);
const RenderClock& renderClock();

// Render thread: the frame, counted from the next one rendered, at which
// what answers an input that arrived at `arrivedUs` is due; negative when
// due before it. 0 when there is no moment (`arrivedUs` 0) or no clock.
std::int64_t answerFrame(MicroTime arrivedUs);

}  // namespace platform::sound

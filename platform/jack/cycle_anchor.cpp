/*
 * Converts between JACK frames and steady microseconds from one stored pair, reading 32-bit
 * differences as signed so that a wrap does not upset them.
 */
#include "platform/jack/cycle_anchor.h"

#include <cmath>

namespace platform::jack {

void CycleAnchor::set(jack_nframes_t frame, MicroTime at) {
  packed_.store(std::uint64_t{frame} << 32 | static_cast<std::uint32_t>(at), std::memory_order_release);
  published_.store(true, std::memory_order_release);
}

CycleAnchor::Anchor CycleAnchor::last() const {
  const std::uint64_t packed = packed_.load(std::memory_order_acquire);
  const MicroTime now = steadyMicros();
  // With a stored low half of 0xFFFFFFF0 and a current one of 0x10, this is -32: the anchor lies
  // 32 µs ago.
  const auto fromNow = static_cast<std::int32_t>(static_cast<std::uint32_t>(packed) - static_cast<std::uint32_t>(now));
  return {static_cast<jack_nframes_t>(packed >> 32), now + fromNow};
}

MicroTime CycleAnchor::Anchor::momentOf(jack_nframes_t other, double framesPerMicro) const {
  // At 0.048 frames per microsecond, 480 frames later is 10000 µs later.
  return at + std::llround(static_cast<std::int32_t>(other - frame) / framesPerMicro);
}

jack_nframes_t CycleAnchor::Anchor::frameAt(MicroTime steady, double framesPerMicro) const {
  return frame + static_cast<jack_nframes_t>(std::llround(static_cast<double>(steady - at) * framesPerMicro));
}

}  // namespace platform::jack

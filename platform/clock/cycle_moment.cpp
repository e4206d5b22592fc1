/*
 * Extends a wrapping frame counter to 64 bits, converts it to microseconds and adds the least
 * recent wake-up gap, kept in a ring of spans.
 */
#include "platform/clock/cycle_moment.h"

#include <algorithm>
#include <cmath>

namespace platform {

CycleMoment::CycleMoment(double sampleRate) : microsPerFrame_(1e6 / sampleRate) {}

MicroTime CycleMoment::frameTime() const { return std::llround(static_cast<double>(frames_) * microsPerFrame_); }

MicroTime CycleMoment::place(std::uint32_t frame, MicroTime wokeUs) {
  // The signed difference carries the count across the wrap: from 4294967290 to 6 adds 12.
  if (started_) frames_ += static_cast<std::int32_t>(frame - lastFrame_);
  started_ = true;
  lastFrame_ = frame;
  const MicroTime gap = wokeUs - frameTime();
  const std::int64_t index = wokeUs / kSpanUs;
  Span& span = spans_[static_cast<std::size_t>(index % kSpans)];
  // Another index means the slot is left from an earlier lap, so it starts afresh.
  if (span.index != index)
    span = {index, gap};
  else
    span.leastGap = std::min(span.leastGap, gap);
  // Spans older than the window, a pause's above all, count no more.
  MicroTime least = gap;
  for (const Span& kept : spans_)
    if (kept.index > index - kSpans) least = std::min(least, kept.leastGap);
  return frameTime() + least;
}

}  // namespace platform

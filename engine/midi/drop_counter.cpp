/*
 * Logs the drops since the last report, zeroing their count in one atomic step.
 */
#include "engine/midi/drop_counter.h"

#include <wx/log.h>

void DropCounter::reportBurst() {
  std::uint32_t count = burst_.exchange(0, std::memory_order_relaxed);
  if (count != 0) wxLogWarning("%s full: %u %s", what_, static_cast<unsigned>(count), dropped_);
}

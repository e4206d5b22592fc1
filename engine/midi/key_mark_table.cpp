/*
 * Holds one look per side, channel and pitch in atomics; writers bump a version that tells take
 * whether to scan.
 */
#include "engine/midi/key_mark_table.h"

KeyMarkTable keyMarkTable;

namespace {
// Side 1, channel 2, pitch 60 gives (16 + 2) * 128 + 60 = 2364.
int indexOf(KeyMarkTable::Side side, int channel, int pitch) { return (side * 16 + (channel & 15)) * 128 + (pitch & 127); }
}  // namespace

void KeyMarkTable::set(Side side, int channel, int pitch, int look) {
  looks_[indexOf(side, channel, pitch)].store(static_cast<std::uint8_t>(look & 0x7F), std::memory_order_relaxed);
  // Raised after the store, so a reader seeing the new version also sees the look.
  version_.fetch_add(1);
}

void KeyMarkTable::clear() {
  for (auto& look : looks_) look.store(0, std::memory_order_relaxed);
  version_.fetch_add(1);
}

int KeyMarkTable::look(Side side, int channel, int pitch) const {
  return looks_[indexOf(side, channel, pitch)].load(std::memory_order_relaxed);
}

bool KeyMarkTable::claimMessage() { return !messagePending_.exchange(true); }

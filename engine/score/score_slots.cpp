/*
 * Keeps, for each measure of the layout, a table of tick keys in ascending order with widths and
 * running offsets. Recording inserts or narrows an entry, then rebuilds the offsets from there on,
 * so a lookup is a binary search that reads ready sums. Both share one slot and key computation,
 * so a tick past its measure is found again with the same arguments.
 */
#include "engine/score/score_slots.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/records/utilisateur.h"
#include "engine/score/note_value_pieces.h"
#include "engine/solution.h"

namespace {

constexpr int kSlotPositions = 128;

int clampToInt(std::int64_t value) {
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The slot that holds `unitTick` of `measure`, with the tick's key in it;
// none outside the layout tables.
CompiledSlot* slotAt(const TavuPartition& score, int systemIndex, int measure, int unitTick, int measureLength,
                     int& key) {
  if (!score.order.layout || measureLength <= 0 || unitTick < 0 || systemIndex < 0 || systemIndex >= kMaxSystems)
    return nullptr;
  // With a measure length of 3840, tick 4800 of measure 2 lands in measure 3 at key 960.
  std::int64_t slotMeasure = std::int64_t{measure} + unitTick / measureLength;
  if (measure < 0 || slotMeasure >= kMaxMeasures) return nullptr;
  key = unitTick % measureLength;
  return score.order.layout->slots[systemIndex][slotMeasure].get();
}

// The position of `key` in the slot, or where it would go.
int lowerBound(const CompiledSlot& slot, int key) {
  return static_cast<int>(std::lower_bound(slot.tickKey.begin(), slot.tickKey.begin() + slot.count, key) -
                          slot.tickKey.begin());
}

void recomputeOffsets(CompiledSlot& slot, int from) {
  // Offsets before `from` must already be right, as the sum resumes from the last of them. It runs
  // in 64 bits and is clamped only when stored.
  std::int64_t offset = from > 0 ? std::int64_t{slot.offset[from - 1]} + slot.width[from - 1] : 0;
  for (int i = from; i < slot.count; ++i) {
    slot.offset[i] = clampToInt(offset);
    offset += slot.width[i];
  }
  slot.totalWidth = clampToInt(offset);
}

}  // namespace

void recordSlotEntry(int unitTick, int valueCode, int systemIndex, int measure, int measureLength,
                     TavuPartition& score) {
  int key = 0;
  CompiledSlot* slot = slotAt(score, systemIndex, measure, unitTick, measureLength, key);
  if (!slot) return;
  const TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  std::int64_t value = noteValueTicks(valueCode);
  // Only positive values are stretched: 240 ticks with a proportionality of 2 give a width of 440.
  std::int64_t width = value > 0 && user ? value + std::int64_t{100} * user->proportionality : value;
  int index = lowerBound(*slot, key);
  if (index < slot->count && slot->tickKey[index] == key) {
    // Simultaneous values take the spacing of the shortest.
    if (width >= slot->width[index]) return;
  } else {
    if (slot->count >= kSlotPositions) return;
    // Keys and widths shift together to stay paired; offsets need no shift, because
    // recomputeOffsets rewrites them from `index` on.
    std::copy_backward(slot->tickKey.begin() + index, slot->tickKey.begin() + slot->count,
                       slot->tickKey.begin() + slot->count + 1);
    std::copy_backward(slot->width.begin() + index, slot->width.begin() + slot->count,
                       slot->width.begin() + slot->count + 1);
    slot->tickKey[index] = key;
    ++slot->count;
  }
  slot->width[index] = clampToInt(width);
  recomputeOffsets(*slot, index);
}

int findScoreEventInGroup(int unitTick, int systemIndex, int measure, SlotPosition& where, int measureLength,
                          const TavuPartition& score) {
  where = SlotPosition{};
  int key = 0;
  const CompiledSlot* slot = slotAt(score, systemIndex, measure, unitTick, measureLength, key);
  if (!slot) return 0;
  int index = lowerBound(*slot, key);
  // The search gives the next key when the tick is absent: with keys 0 and 960, key 480 yields
  // index 1, which must not count as a match.
  if (index >= slot->count || slot->tickKey[index] != key) return 0;
  where = {slot->offset[index], index, slot->count, slot->totalWidth};
  return slot->width[index];
}

/*
 * Finds the highest used channel, counts the free ones above it and sets an extension for each
 * used channel. Without loaded hardware it sets nothing.
 */
#include "engine/score/channel_distribution.h"

#include <algorithm>

#include "engine/midi/channel_extensions.h"
#include "engine/records/materiel.h"
#include "engine/solution.h"

namespace {
constexpr int kDrums = 9;
}

void distributeChannelExtensions(const UsedChannels& used) {
  const TavuMateriel* hardware = currentSolution ? currentSolution->hardware.get() : nullptr;
  if (!hardware) return;
  const int most = std::max(hardware->maxextensioncanal, 0);
  auto counts = [&](int channel) { return !(hardware->setgeneralmidi && channel == kDrums); };
  int highest = -1, usedCount = 0;
  for (int channel = 0; channel < 16; ++channel) {
    if (!used[channel] || !counts(channel)) continue;
    highest = channel;
    ++usedCount;
  }
  if (usedCount == 0) {
    setChannelExtension(0, most);
    return;
  }
  int free = 0;
  // Unused channels below the highest used one are not counted as free.
  for (int channel = highest + 1; channel < 16; ++channel) free += counts(channel) ? 1 : 0;
  // Channels 0 to 2 used, without General MIDI: 13 are free, the share is 4 and channel 0 gets 13
  // - 2 * 4 = 5, before the cap.
  const int share = free / usedCount;
  bool first = true;
  for (int channel = 0; channel < 16; ++channel) {
    if (!used[channel] || !counts(channel)) continue;
    setChannelExtension(channel, std::min(first ? free - (usedCount - 1) * share : share, most));
    first = false;
  }
}

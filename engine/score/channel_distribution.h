#pragma once
// The MIDI channels above the highest one the documents use, shared out
// among the used channels as channel extensions, so that every used
// channel can sound a repeated pitch on several physical channels.
//
// The thread that holds the engine lock pair (the recompile).

#include "engine/score/item_inheritance.h"

// Each used channel, in channel order, gets its share of the free ones
// (the first used channel the remainder), at most the hardware's
// maxextensioncanal; without a used channel, channel 0 gets that many.
// In General MIDI, channel 9 is neither free nor extended.
void distributeChannelExtensions(const UsedChannels& used);

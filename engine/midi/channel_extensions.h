#pragma once
// A logical channel extended over consecutive physical channels, so that
// the same pitch can sound several times at once on modules that cut a
// repeated note.

#include <array>

struct ChannelRange {
  int base;
  int limit;  // physical channels base..limit-1
};

// Each channel alone again.
void resetChannelExtensions();
// `extra` more physical channels for `channel`; recomputes every range.
void setChannelExtension(int channel, int extra);
std::array<ChannelRange, 16> getChannelExtensionRanges();

// The physical channels of a logical channel, skipping 9 in General MIDI
// mode unless the channel is 9 itself. Calls `each(physical)`.
template <typename Each>
void forEachPhysicalChannel(int channel, Each&& each);

// A note-on on the first physical channel of the range where the pitch is
// not sounding; the channel used, or -1 when the range is empty.
int sendNoteOnExtended(int pitch, int velocity, int channel, int delayMs, int a, int b);
// Without delay also cancels the key's notes still waiting to sound.
bool sendNoteOff(int pitch, int velocity, int physicalChannel, int delayMs, int a, int b);

// ---

ChannelRange channelExtensionRange(int channel);
bool skipsPhysicalChannel(int channel, int physical);

template <typename Each>
void forEachPhysicalChannel(int channel, Each&& each) {
  ChannelRange range = channelExtensionRange(channel);
  for (int physical = range.base; physical < range.limit; ++physical)
    if (!skipsPhysicalChannel(channel, physical)) each(physical);
}

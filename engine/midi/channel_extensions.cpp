/*
 * Spreads the notes of 16 logical channels over physical channels, so that one pitch can sound
 * several times at once. setChannelExtension records how many extra channels a logical channel
 * wants, and recomputeRanges then lays all the ranges end to end, each from its base up to but not
 * including its limit. sendNoteOnExtended picks a channel in the range where the pitch is not held
 * and returns it. The caller needs that number for sendNoteOff, because the choice is not stored
 * here.
 */
#include "engine/midi/channel_extensions.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <atomic>

#include "engine/midi/midi_msg.h"
#include "engine/midi/midi_options.h"
#include "engine/midi/midi_trace.h"
#include "engine/midi/output_dispatch.h"
#include "engine/midi/output_ports.h"
#include "engine/midi/port_numbers.h"
#include "engine/numeric_helpers.h"

namespace {
// Written inside the engine lock or on the engine thread, read by every
// sender: one atomic int each.
std::array<std::atomic<int>, 16> channelExtraCount{};
std::array<std::atomic<int>, 16> rangeBase{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
std::array<std::atomic<int>, 16> rangeLimit{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
std::atomic<bool> channelOverflowReported{false};

constexpr int kDrums = 9;

// Every range is laid out again, since one channel's extras push the later ones up. With 2 extras
// on channel 0 it gets 0-2, and channel 1 starts at 3.
void recomputeRanges() {
  int next = 0;
  for (int channel = 0; channel < 16; ++channel) {
    // In General Midi mode the drum channel always keeps its own physical channel and takes no
    // extras.
    if (generalMidiMode && channel == kDrums) {
      rangeBase[channel] = kDrums;
      rangeLimit[channel] = kDrums + 1;
      continue;
    }
    int base = next;
    int limit = next + channelExtraCount[channel] + 1;
    // A range that reaches the drum channel gets one more place, as that channel is passed over
    // within it. Starting at 7 with 2 extras, the limit goes from 10 to 11 and the usable channels
    // are 7, 8 and 10. A range ending at 8 likewise makes the next one start at 10.
    if (generalMidiMode && next < kDrums && limit >= kDrums) ++limit;
    limit = std::min(limit, 16);
    // Once the 16 channels are used up, the remaining logical channels get the empty range 16-16,
    // which sendNoteOnExtended recognises by its base.
    rangeBase[channel] = std::min(base, 16);
    rangeLimit[channel] = std::max(limit, rangeBase[channel].load());
    next = limit;
  }
  // A new layout may overflow for another channel, so the message may appear once more.
  channelOverflowReported = false;
}
}  // namespace

void resetChannelExtensions() {
  for (int channel = 0; channel < 16; ++channel) {
    channelExtraCount[channel] = 0;
    rangeBase[channel] = channel;
    rangeLimit[channel] = channel + 1;
  }
  channelOverflowReported = false;
}

void setChannelExtension(int channel, int extra) {
  if (channel < 0 || channel > 15) return;
  channelExtraCount[channel] = std::max(0, extra);
  recomputeRanges();
}

std::array<ChannelRange, 16> getChannelExtensionRanges() {
  std::array<ChannelRange, 16> ranges;
  for (int channel = 0; channel < 16; ++channel) ranges[channel] = channelExtensionRange(channel);
  return ranges;
}

ChannelRange channelExtensionRange(int channel) {
  // The same empty range as for an overflow, so loops over it do nothing and the array is not
  // indexed out of bounds.
  if (channel < 0 || channel > 15) return {16, 16};
  return {rangeBase[channel], rangeLimit[channel]};
}

bool skipsPhysicalChannel(int channel, int physical) {
  return generalMidiMode && physical == kDrums && channel != kDrums;
}

int sendNoteOnExtended(int pitch, int velocity, int channel, int delayMs, int a, int b) {
  // A refused note returns -1 instead of a channel, as does one without a range; neither sends
  // anything.
  if (pitch < 0 || pitch > 127 || velocity < 0 || velocity > 127) {
    if (midiTraceEnabled())
      wxLogVerbose("MidiOut note refused: pitch %d velocity %d channel %d", pitch, velocity, channel);
    return -1;
  }
  ChannelRange range = channelExtensionRange(channel);
  if (range.base >= 16) {
    if (!channelOverflowReported.exchange(true))
      wxLogMessage(
          wxGetTranslation("Plus de canal Midi disponible pour le canal %d (a cause des extensions demandees)"),
          addClamped(channel, 1));
    return -1;
  }
  int physical = -1;
  forEachPhysicalChannel(channel, [&](int candidate) {
    // The test on physical keeps the first free candidate and ignores those that follow.
    if (physical < 0 && heldNotes(pitch, candidate) == 0) physical = candidate;
  });
  bool saturated = physical < 0;
  if (saturated) {
    // Every channel of the range sounds this pitch: no more room for legato
    // tricks until the next start-up.
    legatoDelay = 0;
    doubleNoteOff = false;
    // The pitch is struck again on the base channel, where it is already held, rather than being
    // dropped.
    physical = range.base;
  }
  sendMidiOut(makeMidiMsg(0x90 | physical, pitch, velocity), delayMs, kAllPorts, a, b);
  // Traced only for channels that asked for extras: without any, striking a held pitch again is
  // ordinary.
  if (saturated && channelExtraCount[channel] > 0 && !(generalMidiMode && channel == kDrums) && midiTraceEnabled())
    wxLogVerbose("%s .%d/%d/ %s", wxGetTranslation("Saturation Midi overflow. Plus de place pour la note "), channel,
                 pitch, wxGetTranslation("Il faut augmenter les extensions sur ce canal."));
  return physical;
}

// The channel goes straight into the status byte, so it must be the physical one that
// sendNoteOnExtended returned, and not the -1 of a refused note.
bool sendNoteOff(int pitch, int velocity, int physicalChannel, int delayMs, int a, int b) {
  // First: on a delayed port the note-off would otherwise wait behind a
  // note-on that never sounds, and cut the key's next strike.
  if (delayMs == 0) dropPendingNote(physicalChannel, pitch);
  sendMidiOut(makeMidiMsg(0x80 | physicalChannel, pitch, velocity), delayMs, kAllPorts, a, b);
  return true;
}

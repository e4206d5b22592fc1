#pragma once
// State of the twelve output ports that every sender reads without a lock:
// extra delays (latency equalisation), enabled channels, mute flags, and
// the count of notes sounding per pitch and physical channel.

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/midi/midi_msg.h"
#include "engine/midi/port_numbers.h"

extern std::array<std::atomic<int>, kOutputPorts> portExtraDelay;
extern std::array<std::array<std::atomic<bool>, 16>, kOutputPorts> portChannelEnabled;
extern std::array<std::atomic<bool>, kOutputPorts> portMuted;
// Index pitch * 16 + physical channel: note-ons sent minus note-offs
// released. A note-off releases its count only after the legato delay, so
// that a quick re-strike of the pitch takes another physical channel.
extern std::array<std::atomic<int>, 128 * 16> heldNoteCount;
// The same keys: note-ons sent minus note-offs asked for, at once. A
// note-off goes out only when it ends the last holder; counting that with
// heldNoteCount would swallow both note-offs of two holders released within
// the legato delay, and the note would hang.
extern std::array<std::atomic<int>, 128 * 16> noteHolders;

// Index pitch * 16 + the thru echo's input channel: the physical channels
// (bit c for channel c) where the echo sounds that key, so that its
// note-off reaches each of them whatever the ranges became meanwhile.
extern std::array<std::atomic<std::uint16_t>, 128 * 16> thruEchoChannels;

// No extra delay, nothing muted, every channel enabled, no note held.
void resetOutputPorts();
void clearHeldNoteCounts();
int heldNotes(int pitch, int channel);

// Per port: -1 leaves the flag, 1 mutes, anything else unmutes.
void setPortMuteFlags(const std::array<int, kOutputPorts>& flags);
void setPortChannelEnabled(int channel, int port, bool enabled);

// Sets the ports' extra delays when a port opens with `latencyMs`, so that a
// message sent to several ports sounds at the same moment on each.
void equalizePortLatency(int port, int latencyMs);

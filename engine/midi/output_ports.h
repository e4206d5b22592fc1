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

// Where the thru echo of each key held on a source sounds, so that the
// key's release ends it whatever the processors and the ranges became
// meanwhile. Index (source * 16 + channel) * 128 + pitch as the source
// played it, source 0 the program's own and 1 + d input device d; 0, or
// bit 16 set with the echo's pitch in bits 17-23 and its physical channels
// in bits 0-15 (bit c for channel c).
constexpr int kThruEchoSources = 6;
extern std::array<std::atomic<std::uint32_t>, kThruEchoSources * 16 * 128> thruEchoes;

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

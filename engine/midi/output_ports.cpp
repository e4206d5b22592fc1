/*
 * Holds the per-port and per-note state that sendMidiOut consults for every message, and sets it
 * to a known start before main runs. Each entry is atomic by itself, but a loop over several is
 * not one atomic step, so a concurrent sender may see some entries changed and others not.
 */
#include "engine/midi/output_ports.h"

#include <algorithm>

std::array<std::atomic<int>, kOutputPorts> portExtraDelay{};
std::array<std::array<std::atomic<bool>, 16>, kOutputPorts> portChannelEnabled{};
std::array<std::atomic<bool>, kOutputPorts> portMuted{};
std::array<std::atomic<int>, 128 * 16> heldNoteCount{};
std::array<std::atomic<int>, 128 * 16> noteHolders{};
std::array<std::atomic<std::uint32_t>, kThruEchoSources * 16 * 128> thruEchoes{};

namespace {
// Before any start-up: every channel of every port enabled.
const bool portsInitialised = [] {
  // The zeroed arrays would read as every channel disabled, and sendMidiOut would then pass on
  // only silencing messages.
  resetOutputPorts();
  return true;
}();
}  // namespace

void resetOutputPorts() {
  for (int port = 0; port < kOutputPorts; ++port) {
    portExtraDelay[port] = 0;
    portMuted[port] = false;
    for (auto& enabled : portChannelEnabled[port]) enabled = true;
  }
  clearHeldNoteCounts();
}

void clearHeldNoteCounts() {
  for (auto& count : heldNoteCount) count.store(0, std::memory_order_relaxed);
  // A note-off that comes after this still goes out, since it is held back only when the count
  // before it was above 1.
  for (auto& count : noteHolders) count.store(0, std::memory_order_relaxed);
  for (auto& echo : thruEchoes) echo.store(0, std::memory_order_relaxed);
}

int heldNotes(int pitch, int channel) {
  if (pitch < 0 || pitch > 127 || channel < 0 || channel > 15) return 0;
  // Pitch 60 on channel 2 is entry 60 * 16 + 2 = 962.
  return heldNoteCount[pitch * 16 + channel].load(std::memory_order_relaxed);
}

void setPortMuteFlags(const std::array<int, kOutputPorts>& flags) {
  for (int port = 0; port < kOutputPorts; ++port)
    if (flags[port] != -1) portMuted[port] = flags[port] == 1;
}

void setPortChannelEnabled(int channel, int port, bool enabled) {
  if (channel >= 0 && channel < 16 && port >= 0 && port < kOutputPorts) portChannelEnabled[port][channel] = enabled;
}

void equalizePortLatency(int port, int latencyMs) {
  if (port < 0 || port >= kOutputPorts) return;
  latencyMs = std::max(0, latencyMs);
  int largest = 0;
  // The largest delay stands for the slowest latency so far, as a port not yet opened carries all
  // of it.
  for (const auto& delay : portExtraDelay) largest = std::max(largest, delay.load());
  if (latencyMs < largest) {
    portExtraDelay[port] = largest - latencyMs;
    return;
  }
  // The slowest port so far: every other port waits the difference more.
  int more = latencyMs - largest;
  // From all zeros, port 0 opening with 20 ms puts the others at 20; port 1 with 5 ms then gets
  // 15. Port 2 with 50 ms adds 30: port 0 waits 30 and port 1 waits 45, so each totals 50.
  for (int other = 0; other < kOutputPorts; ++other)
    if (other != port) portExtraDelay[other] += more;
  portExtraDelay[port] = 0;
}

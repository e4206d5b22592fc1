#pragma once
// The hardware document's MIDI processors: filter-and-rewrite rules on the
// input, on the thru path and before each output port's sender. Any thread;
// each processor runs under processorMutex.

#include <atomic>

#include "engine/midi/midi_msg.h"
#include "engine/records/processor_balance.h"

// Set by the hardware start-up once it is done; until then every message
// passes unchanged.
extern std::atomic<bool> hardwareReady;

// A result whose command nibble is 0 is cancelled.
MidiMsg applyProcessor(MidiMsg msg, ProcessorRecord& processor, int port);
// Device 0-5. A note-on then goes through the device's balances and the
// input curves; it stays a note-on (velocity 1..127).
MidiMsg applyInputProcessors(MidiMsg msg, int device);
MidiMsg applyThruProcessors(MidiMsg msg, int device);
// Port 0-11. A note-on then goes through the output curves.
MidiMsg applyOutputProcessors(MidiMsg msg, int port);
// What a port sender sends: the output processors applied, or 0, traced,
// when they cancel the message.
MidiMsg processedForPort(MidiMsg msg, int port);

// The mixer slider's new position for value v (auto-adjust keeps the
// slider where it is for the first value and both ends at 0 and 127).
int adjustSliderValue(int current, int v, ProcessorRecord& processor);
// Clears the per-channel minimum and maximum tracking.
void resetProcessorState();

#pragma once
// The five MIDI-out devices of output ports 0-4: opening with the port's
// latency, closing, the raw sender with the output processors, and
// system-exclusive output.

#include <string>

#include "engine/midi/midi_msg.h"

bool openMidiOutPort(int port, int device, int latencyMs);
void closeMidiOutPort(int port);
bool isMidiOutPortOpen(int port);
// Without waiting: every open port gets its silence (pedal up, all notes
// off on each channel) as the last it sends; nothing else reaches it until
// it closes and opens again.
void silenceMidiOutPorts();
// Silences every output port, then closes them and puts their extra delays
// back to 0.
void closeAllPorts();

// The number of MIDI-out devices; `name` gets device `index`'s name (empty
// past the end).
int getMidiOutDeviceName(int index, std::string& name);

// Applies the output processors, then sends to the device of an open port
// what they leave. Returns what was sent, or 0.
MidiMsg sendToMidiOutDevice(MidiMsg msg, int port);
// Sends directly, without processors, to every open device; a failure is
// reported with `context`. False when no device is open.
bool sendToOpenMidiOutDevices(MidiMsg msg, const char* context);
void reportMidiError(int code, const char* context);
// The error log line of a port that did not open.
void reportPortOpenError(bool input, int port, int result);
// The error log line of a port whose device failed: `message` is a
// catalogue format with the port's number, then why.
void reportPortError(const char* message, int port, int result);

// General MIDI System On to an open port; sets General MIDI mode.
bool sendGeneralMidiOn(int port);
// A file of system-exclusive bytes sent as one message to port 0-4 (other
// ports: nothing, true). False when the port is closed or the file cannot
// be opened or read whole.
bool sendSysexFile(const std::string& fileName, int port);

#pragma once
// Output port numbers: 0-4 the MIDI-out devices, 5 the soundfont
// synthesiser, 6 the audio instrument, 7-11 the plug-in instruments.

constexpr int kMidiOutDevices = 5;
constexpr int kOutputPorts = 12;
constexpr int kSynthPort = 5;
constexpr int kAudioInstrumentPort = 6;
constexpr int kFirstVstPort = 7;
constexpr int kVstInstruments = 5;
constexpr int kAllPorts = -1;
// What the synthesiser already plays itself goes to every other port.
constexpr int kAllPortsButSynth = -2;

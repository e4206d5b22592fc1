#pragma once
// The plug-ins of the audio output: five instruments on output ports 7-11,
// an effect on the live inputs' mixer and one on the output mixer, each
// with an editor that the windows embed, and the settings file a programme
// attaches to an output port.

#include <string>

#include "engine/midi/midi_msg.h"
#include "engine/midi/port_numbers.h"

namespace platform::plugins {
class Plugin;
}

// Slots 0-4 the instruments of ports 7-11, 5 the inputs' effect, 6 the
// output's.
using VstSlot = int;
constexpr VstSlot kInputVstEffectSlot = 5;
constexpr VstSlot kOutputVstEffectSlot = 6;
constexpr int kVstSlots = 7;

// Inside the engine lock, after the audio output opened. The start delay
// is not slept here: every instrument opens first, then
// waitForVstInstruments waits once for the longest.
bool openVstInstrument(VstSlot slot, const std::string& file, int latencyMs, bool passPanVolume, int volume,
                       int startDelayMs);
void waitForVstInstruments();
// Inside the engine lock; harmless on a closed slot.
void freeVstInstrument(VstSlot slot);
// Inside the engine lock. The inputs' effect "opens" without anything to
// sit on when the audio instrument is off.
bool openInputVstEffect(const std::string& file, const std::string& settings);
bool openOutputVstEffect(const std::string& file, const std::string& settings);
// Inside the engine lock, before the mixers go: they take the plug-ins with
// them. Every slot is empty afterwards, as a start of the MIDI layer wants.
void closeVstPlugins();

// Any thread.
bool vstInstrumentOpen(VstSlot slot);
// The sender of port 7 + slot: the output processors, then the plug-in (or
// the stream's volume and pan). Returns what reached it, 0 for nothing.
MidiMsg sendToVstInstrument(MidiMsg msg, VstSlot slot);

// Inside the engine lock or on the GUI thread: the plug-in of a slot, null
// when it has none.
platform::plugins::Plugin* vstHandleOfSlot(VstSlot slot);
// Inside the engine lock or on the GUI thread: an error for each plug-in of
// a slot that has thrown or hung since the last call; one that hung is no
// longer allowed to open. The render thread only marks a plug-in failed;
// this is where the user hears of it.
void reportFailedVstPlugins();
// Inside the engine lock, before the plug-ins close: a block still under way
// is given the time a hang takes, then the failures are reported, so that a
// plug-in hung in it is named and not opened again by the restart after.
void settleVstPlugins();
// GUI thread: the slot's editor opened into an X11 window (none, 0, fails
// as a refused embedding does), and closed again before that window goes.
bool embedVstEditor(unsigned long parent, VstSlot slot, int& width, int& height, std::string& name);
void closeVstEditor(VstSlot slot);
bool loadVstSettingsFromEditor(const std::string& file, VstSlot slot);
bool saveVstSettingsFromEditor(const std::string& file, VstSlot slot);

// The settings file of a programme for an output port: system exclusive
// for a MIDI-out device, a font for the synthesiser, plug-in settings for
// the inputs' effect (port 6) and the instruments.
bool loadPortPresetFile(const std::string& file, int port);

#pragma once
// The hardware start-up: the hardware document's devices opened in order
// (audio output and effects, MIDI-in and MIDI-out ports, plug-in
// instruments, the synthesiser, joysticks), each output port set up as soon
// as it opens. A device that fails is reported and counted, and the rest
// still start.

#include "engine/records/materiel.h"

// GUI thread: the start-up inside the engine lock. True when every step
// succeeded.
bool restartHardware();
// Inside the engine lock.
bool initHardware();
// Set before the first start-up when the machine has no MIDI system: each
// start-up then says so among the devices that did not start.
void setMidiSystemMissing(bool missing);
// GUI thread, after a run that did not end cleanly: the next start opens
// none of the plug-in slots and names the plug-ins it left closed, in case
// one of them brought that run down. The slots keep their settings, and the
// starts after it open them again.
void skipVstPluginsAtNextStart();
// A port that has just opened: its tuning, its fine tuning and its channels.
void initOutputChannels(int port);

// The standard font of a hardware document that names none (the
// high-quality one is chosen by defaultBankFor).
constexpr const char* kDefaultSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

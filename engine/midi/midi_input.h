#pragma once
// Every input enters the engine here: the MIDI-in ports 0-4 from their
// callback threads and the program's own sources as device 5. The handler
// applies the start-up silence, the port's direct rule, system-exclusive
// messages, the incoming MIDI clock, the thru echo and the input
// processors, then hands notes, programme changes and pedals to the engine
// thread.

#include <array>
#include <atomic>
#include <string>

#include "engine/midi/midi_msg.h"
#include "engine/records/live_value.h"
#include "platform/midi/midi_ports.h"

constexpr int kMidiInDevices = 5;
constexpr int kOwnSourcesDevice = 5;

// After a start-up the MIDI layer ends its silence with an all-notes-off,
// which also drops the notes still waiting to sound.
inline constexpr std::uint32_t kStartupSilenceMs = 500;
extern std::atomic<bool> midiInputEnabled;
extern std::atomic<bool> masterVolumeSysexEnabled;
extern std::atomic<bool> masterAutoAdjust;

// The last note-on each MIDI-in device played, as its processors left it
// and before its balances and curves: what a balance is learnt from.
// Written by the input callbacks, read by the GUI thread without a lock;
// the pitch is -1 until a note came. The count, written last, tells a new
// note from the one seen before.
extern std::array<LiveInt, kMidiInDevices> lastInputNotePitch;
extern std::array<LiveInt, kMidiInDevices> lastInputNoteVelocity;
extern std::array<LiveInt, kMidiInDevices> lastInputNoteChannel;
extern std::array<LiveInt, kMidiInDevices> inputNoteCount;

// Any thread; device 0-5.
void onMidiIn(int device, const platform::midi::MidiInput& input);
// A message the program generates itself (device 5), stamped now.
void injectMidiMessage(MidiMsg msg);

// `mask` and `value` as the hardware document stores them (data 1 in the
// lowest byte); a mask of 0 is no rule.
bool openMidiInPort(int port, int device, int mask, bool thru, int value);
void closeMidiInPort(int port);
// GUI thread, outside the engine lock: each open port whose device has
// left the machine lets go of the keys and pedals the device held, then
// closes, with a warning. A restart of the hardware opens it again.
void releaseVanishedMidiInputs();
void closeMidiInPorts();
// The name of the device MIDI-in `port` has open; empty when it is closed.
// GUI thread, which alone opens and closes the ports.
std::string openMidiInDeviceName(int port);
// The number of MIDI-in devices; `name` gets device `index`'s name.
int getMidiInDeviceName(int index, std::string& name);

// Closes everything and starts the MIDI layer afresh, with 500 ms of
// silence before input is taken; the status texts that gestures show are
// translated for the catalogues installed by then, and the score marks'
// words are in place before the first score is compiled.
void initMidiEngine();
void onStartupSilenceTimer();
// On a termination signal: every port closed.
void onConsoleCtrl();

// The tempo of an incoming MIDI clock, from the time of each clock tick.
void measureClockTempo(platform::TimeMs time);
void sendGeneralMidiOnAll();
void setMasterVolumeSysex(bool on, bool autoAdjust);

#pragma once
// Channel-wide messages spread over a logical channel's physical channels,
// the tuning and local-control messages of a port, the three resets and
// the note wrappers.

#include <string>

#include "engine/midi/midi_msg.h"

bool sendProgramChange(int programme, int channel, int delayMs);
bool sendBankSelect(int bank, int channel, int delayMs);
bool sendChannelVolume(int value, int channel, int delayMs);
bool sendChannelPan(int value, int channel, int delayMs);
bool sendChorusLevel(int value, int channel, int delayMs);
bool sendReverbLevel(int value, int channel, int delayMs);
// A controller 0-127, or NRPN |number| for a negative number (sent at once).
// False, with nothing sent, when a number or value is out of range.
bool sendControlOrNrpn(int number, int channel, int value, int delayMs);

// Fine tuning (RPN 1) of port 0-4 on its 16 channels, at once: the user's
// and the port's fine tuning around the centre 8192. False out of range.
bool sendFineTuning(int port, int userFine, int portFine);
void sendPitchBendRange(int channel, int semitones);
void sendLocalOff(int port);

// Both send nothing while their once-flag says nothing changed since.
void resetAllControllers();
void allNotesOff();
// Always sends: all notes off, controllers, then bank, programme, volume,
// pan, chorus and reverb back to their defaults on channels 0-15.
void resetAllChannels();

int sendNoteOnEntry(int pitch, int velocity, int channel, int delayMs);
void sendNoteOffEntry(int pitch, int velocity, int channel, int delayMs);
// Kind 2 plays a note-on and returns its physical channel (-1 none); any
// other kind stops the note on `channel`.
int sendNoteEvent(int kind, int pitch, int velocity, int channel, int delayMs);

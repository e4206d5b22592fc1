/*
 * Builds controller, programme change and tuning messages and hands them to sendMidi for all
 * ports, or to the sender of one open port. Channel-wide settings go once to each physical channel
 * that forEachPhysicalChannel yields, while the resets and the tuning messages address channels by
 * number. The resets share two once-flags, allNotesOffSent and controllersResetSent, which
 * resetAllChannels clears first so that its own calls get through. The note wrappers at the end
 * pass straight on to the extended note functions.
 */
#include "engine/midi/channel_messages.h"

#include <wx/log.h>

#include <cstdlib>

#include "engine/audio/synth_port.h"
#include "engine/engine_steps.h"
#include "engine/midi/channel_extensions.h"
#include "engine/midi/delayed_send_table.h"
#include "engine/midi/midi_in_ring.h"
#include "engine/midi/midi_options.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/output_dispatch.h"
#include "engine/midi/output_ports.h"
#include "engine/midi/port_numbers.h"

namespace {
MidiMsg controlChange(int channel, int number, int value) { return makeMidiMsg(0xB0 | channel, number, value); }

// Returns true even when the range is empty and nothing was sent. The value is not checked here,
// so callers must keep it within 0-127.
bool spreadControl(int number, int value, int channel, int delayMs) {
  forEachPhysicalChannel(channel,
                         [&](int physical) { sendMidi(controlChange(physical, number, value), delayMs, kAllPorts); });
  return true;
}

// Also applied to a quotient by 128: when v / 128 passes, v is at most 16383 and fits two
// seven-bit bytes.
bool sevenBit(int value) { return value >= 0 && value <= 127; }

// Sends to one MIDI-out port at once, through its sender.
void sendToOnePort(MidiMsg msg, int port) {
  if (isMidiOutPortOpen(port)) sendToPort(msg, port);
}
}  // namespace

bool sendProgramChange(int programme, int channel, int delayMs) {
  forEachPhysicalChannel(
      channel, [&](int physical) { sendMidi(makeMidiMsg(0xC0 | physical, programme, 0), delayMs, kAllPorts); });
  return true;
}

bool sendBankSelect(int bank, int channel, int delayMs) { return spreadControl(0, bank, channel, delayMs); }
bool sendChannelVolume(int value, int channel, int delayMs) { return spreadControl(7, value, channel, delayMs); }
bool sendChannelPan(int value, int channel, int delayMs) { return spreadControl(10, value, channel, delayMs); }
bool sendChorusLevel(int value, int channel, int delayMs) { return spreadControl(93, value, channel, delayMs); }
bool sendReverbLevel(int value, int channel, int delayMs) { return spreadControl(91, value, channel, delayMs); }

bool sendControlOrNrpn(int number, int channel, int value, int delayMs) {
  if (number >= 0) {
    if (number > 127 || !sevenBit(value)) return false;
    return spreadControl(number, value, channel, delayMs);
  }
  // The sign only marks the number as an NRPN. For -300 the parameter is 300 = 2 * 128 + 44, so
  // 0x63 carries 2 and 0x62 carries 44.
  int nrpn = std::abs(number);
  if (!sevenBit(nrpn / 128)) {
    wxLogError("CC NRPN erreur , numero %d hors limite=[0,-16384 ]", number);
    return false;
  }
  // The sign of the value is dropped too: 1000 and -1000 both go out as 7 and 104.
  int v = std::abs(value);
  if (!sevenBit(v / 128)) {
    wxLogError("CC NRPN erreur , valeur %d hors limite=[0,-16384 ]", value);
    return false;
  }
  // The parameter must be selected (0x63, 0x62) before data entry (0x06, 0x26) sets it, and the
  // four must stay together on each channel. They go with a delay of -1; delayMs plays no part in
  // this branch.
  forEachPhysicalChannel(channel, [&](int physical) {
    sendMidi(controlChange(physical, 0x63, nrpn / 128), -1, kAllPorts);
    sendMidi(controlChange(physical, 0x62, nrpn % 128), -1, kAllPorts);
    sendMidi(controlChange(physical, 0x06, v / 128), -1, kAllPorts);
    sendMidi(controlChange(physical, 0x26, v % 128), -1, kAllPorts);
  });
  return true;
}

bool sendFineTuning(int port, int userFine, int portFine) {
  // The sum is a 14-bit value around 8192: a user tuning of 100 and a port tuning of -50 give
  // 8242, sent as 64 and 50.
  int v = userFine + portFine + 8192;
  if (v < 0 || v > 16383) {
    wxLogError("Fine tuning error port %d , value %d+%d limite=[-8000,+8000 ]", port, userFine, portFine);
    return false;
  }
  // A closed or unknown port is skipped and the result is still true: it tells that the value was
  // in range, not that something was sent.
  if (port >= 0 && port < kMidiOutDevices && isMidiOutPortOpen(port)) {
    for (int channel = 0; channel < 16; ++channel) {
      sendToOnePort(controlChange(channel, 0x65, 0), port);
      sendToOnePort(controlChange(channel, 0x64, 1), port);
      sendToOnePort(controlChange(channel, 0x06, v / 128), port);
      sendToOnePort(controlChange(channel, 0x26, v % 128), port);
    }
  } else if (port == kSynthPort && synthOpen()) {
    // The synth takes the whole 14-bit value in one call instead of four controllers per channel.
    sendSynthFineTuning(v);
  }
  return true;
}

void sendPitchBendRange(int channel, int semitones) {
  // Keeps the channel within the low four bits of the status byte and bounds the pitchBendRange
  // index below.
  if (channel < 0 || channel > 15) return;
  // RPN 0 is selected first, then data entry gives whole semitones in 0x06 and no cents in 0x26.
  sendMidi(controlChange(channel, 0x65, 0), -1, kAllPorts);
  sendMidi(controlChange(channel, 0x64, 0), -1, kAllPorts);
  sendMidi(controlChange(channel, 0x06, semitones), -1, kAllPorts);
  sendMidi(controlChange(channel, 0x26, 0), -1, kAllPorts);
  if (synthOpen()) sendSynthPitchBendRange(channel, semitones);
  pitchBendRange[channel] = semitones;
}

void sendLocalOff(int port) {
  for (int channel = 0; channel < 16; ++channel) sendToOnePort(controlChange(channel, 0x7A, 0), port);
}

// Each flag is set before the sends, so that what leaves meanwhile from
// another thread re-arms it.
void resetAllControllers() {
  // exchange sets the flag and tells its earlier state in one step, so of two threads calling
  // together only one sends.
  if (controllersResetSent.exchange(true)) return;
  for (int channel = 0; channel < 16; ++channel) sendMidi(controlChange(channel, 121, 0), 0, kAllPorts);
}

void allNotesOff() {
  // Notes still waiting to sound would start after the controllers below,
  // and nothing would stop them; with the flag set, nothing left since.
  delayedSendTable.cancelNoteOns();
  auto stopAudio = engineSteps().stopAudioNotes;
  if (allNotesOffSent.exchange(true)) {
    // A background file started since the last all-notes-off sent nothing
    // that would have re-armed the flag, and must stop all the same.
    if (stopAudio) stopAudio();
    return;
  }
  for (int channel = 0; channel < 16; ++channel) sendMidi(controlChange(channel, 123, 0), 0, kAllPorts);
  if (stopAudio) stopAudio();
  // The held-key records are emptied only when the messages were really sent; the early return
  // above leaves them alone.
  midiInRing.clearHeldInputKeys();
  clearHeldNoteCounts();
}

void resetAllChannels() {
  // Without clearing both flags, the two calls below could return early and leave notes or
  // controllers as they were.
  allNotesOffSent = false;
  controllersResetSent = false;
  allNotesOff();
  resetAllControllers();
  for (int channel = 0; channel < 16; ++channel) {
    // Bank goes before programme, because a receiver applies a bank select at the next programme
    // change.
    sendMidi(controlChange(channel, 0, 0), 0, kAllPorts);
    sendMidi(makeMidiMsg(0xC0 | channel, 0, 0), 0, kAllPorts);
  }
  for (int channel = 0; channel < 16; ++channel) {
    sendMidi(controlChange(channel, 7, 100), 0, kAllPorts);
    sendMidi(controlChange(channel, 10, 64), 0, kAllPorts);
    sendMidi(controlChange(channel, 93, 0), 0, kAllPorts);
    sendMidi(controlChange(channel, 91, 0), 0, kAllPorts);
  }
}

int sendNoteOnEntry(int pitch, int velocity, int channel, int delayMs) {
  return sendNoteOnExtended(pitch, velocity, channel, delayMs, -1, -1);
}

// The channel here is a physical one: pass back what sendNoteOnEntry returned, since the note may
// have gone to another channel of the range.
void sendNoteOffEntry(int pitch, int velocity, int channel, int delayMs) {
  sendNoteOff(pitch, velocity, channel, delayMs, -1, -1);
}

int sendNoteEvent(int kind, int pitch, int velocity, int channel, int delayMs) {
  if (kind == 2) return sendNoteOnEntry(pitch, velocity, channel, delayMs);
  sendNoteOffEntry(pitch, velocity, channel, delayMs);
  return channel;
}

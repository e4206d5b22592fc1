/*
 * Sorts packed messages by the command nibble of their status and hands out their fields. The
 * number and pressure readers answer -1 for a message of another kind, so a caller can compare the
 * result without asking the kind first. The pedal tests also depend on sustainHarmonicsVolume,
 * read per channel at each call.
 */
#include "engine/midi/midi_msg.h"

#include "engine/numeric_helpers.h"

// Indexed by MidiEventKind, so the order must follow the enum.
const char* const midiEventKindNames[11] = {
    "NULL",     "NOTE_OFF", "NOTE_ON ", "KEY_AFT ",     "CTRL_CHG", "PROG_CHG",
    "CHAN_AFT", "PITCH_BD", "DAMPER  ", "ALL_NOTE_OFF", "OTHER   ",
};

std::array<std::atomic<int>, 16> sustainHarmonicsVolume{};

MidiEventKind midiMsgKind(MidiMsg m) {
  switch (midiMsgCommand(midiMsgStatus(m))) {
    case 8:
      return kindNoteOff;
    case 9:
      // Velocity 0 makes a note-on a release, the same line that isNoteOnMsg and isNoteOffMsg
      // draw.
      return midiMsgData2(m) > 0 ? kindNoteOn : kindNoteOff;
    case 0xA:
      return kindKeyAftertouch;
    case 0xB:
      return kindControlChange;
    case 0xC:
      return kindProgramChange;
    case 0xD:
      return kindChannelAftertouch;
    case 0xE:
      return kindPitchBend;
    default:
      return kindOther;
  }
}

bool isControlChangeMsg(MidiMsg m) { return midiMsgKind(m) == kindControlChange; }
int controllerNumber(MidiMsg m) { return isControlChangeMsg(m) ? midiMsgData1(m) : -1; }
int controllerValue(MidiMsg m) { return isControlChangeMsg(m) ? midiMsgData2(m) : -1; }
bool isAllNotesOffMsg(MidiMsg m) { return controllerNumber(m) == 123; }
bool isChannelSilencerMsg(MidiMsg m) { return controllerNumber(m) == 120 || controllerNumber(m) == 123; }
bool isSilencerMsg(MidiMsg m) { return isNoteOffMsg(m) || isChannelSilencerMsg(m); }
bool silencesNote(MidiMsg silencer, MidiMsg note) {
  if (!isNoteOnMsg(note) || midiMsgChannel(silencer) != midiMsgChannel(note)) return false;
  if (isNoteOffMsg(silencer)) return midiMsgData1(silencer) == midiMsgData1(note);
  return isChannelSilencerMsg(silencer);
}
bool isProgramChangeMsg(MidiMsg m) { return midiMsgKind(m) == kindProgramChange; }
int programNumber(MidiMsg m) { return isProgramChangeMsg(m) ? midiMsgData1(m) : -1; }
bool isChannelPressureMsg(MidiMsg m) { return midiMsgKind(m) == kindChannelAftertouch; }
int channelPressureValue(MidiMsg m) { return isChannelPressureMsg(m) ? midiMsgData1(m) : -1; }
bool isPitchBendMsg(MidiMsg m) { return midiMsgKind(m) == kindPitchBend; }
int pitchBendValue(MidiMsg m) {
  // Data 2 holds the high seven bits: data 1 = 0 and data 2 = 64 give 64 * 128 + 0 = 8192.
  return isPitchBendMsg(m) ? (midiMsgData2(m) & 127) * 128 + (midiMsgData1(m) & 127) : 0;
}

namespace {
bool isPedalController(MidiMsg m) {
  int number = controllerNumber(m);
  return number >= 64 && number <= 69;
}
bool pedalIsContinuous(MidiMsg m) {
  return sustainHarmonicsVolume[midiMsgChannel(m)].load(std::memory_order_relaxed) > 0;
}
}  // namespace

bool isPedalDownMsg(MidiMsg m) {
  if (!isPedalController(m)) return false;
  // Value 40 is down on a continuous channel and up on any other; 0 is up on both.
  return midiMsgData2(m) > (pedalIsContinuous(m) ? 0 : 63);
}

bool isPedalUpMsg(MidiMsg m) { return isPedalController(m) && !isPedalDownMsg(m); }

bool isPedalMsg(MidiMsg m) { return isPedalController(m); }

// A message that is no controller gives -1 - 64 = -65, clamped to 0 like controller 64, so ask
// isPedalMsg first.
int pedalIndex(MidiMsg m) { return clampInt(controllerNumber(m) - 64, 0, 6); }

PitchCode splitPitchCode(PitchCode code, int* index) {
  // Highest range first, since a programme code also passes the pedal test: 137 gives base 135,
  // index 2; 131 gives base 129, index 2.
  PitchCode base = code >= kProgramPitchBase ? kProgramPitchBase : code >= kPedalPitchBase ? kPedalPitchBase : 0;
  if (index) *index = code - base;
  return base;
}

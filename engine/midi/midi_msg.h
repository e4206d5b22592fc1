#pragma once
// The packed MIDI short message that every part of the engine passes
// around, its event kinds and the pitch codes of input events. Any thread;
// nothing here locks, allocates or blocks.

#include <array>
#include <atomic>
#include <cstdint>

// Status in bits 0-7, data 1 in bits 8-15, data 2 in bits 16-23. The value 0
// is the null message: it never reaches a port.
using MidiMsg = std::uint32_t;

enum MidiEventKind : int {
  kindNull = 0,
  kindNoteOff,
  kindNoteOn,
  kindKeyAftertouch,
  kindControlChange,
  kindProgramChange,
  kindChannelAftertouch,
  kindPitchBend,
  kindDamper,       // only from window-message decoding
  kindAllNotesOff,  // only from window-message decoding
  kindOther,
};

// Labels of the kinds in MIDI traces and event-type choices; some end in
// blanks on purpose.
extern const char* const midiEventKindNames[11];

// A note 0-127, pedal n as 129 + n (controller 64 + n), programme p as 135 + p.
using PitchCode = int;
constexpr PitchCode kPedalPitchBase = 129;
constexpr PitchCode kProgramPitchBase = 135;

// Continuous pedalling per channel: set by the soundfont synthesiser; above
// 0 makes any pedal value above 0 count as down.
extern std::array<std::atomic<int>, 16> sustainHarmonicsVolume;

constexpr MidiMsg makeMidiMsg(int status, int data1, int data2) {
  return static_cast<MidiMsg>(status) | static_cast<MidiMsg>(data1) << 8 | static_cast<MidiMsg>(data2) << 16;
}
constexpr int midiMsgStatus(MidiMsg m) { return static_cast<int>(m & 0xFF); }
constexpr int midiMsgCommand(int statusByte) { return statusByte >> 4; }
constexpr int midiMsgChannel(MidiMsg m) { return static_cast<int>(m & 15); }
constexpr int midiMsgData1(MidiMsg m) { return static_cast<int>((m >> 8) & 0xFF); }
constexpr int midiMsgData2(MidiMsg m) { return static_cast<int>((m >> 16) & 0xFF); }

constexpr bool isNullMidiMsg(MidiMsg m) { return midiMsgStatus(m) == 0; }
constexpr bool isNoteOnMsg(MidiMsg m) { return midiMsgCommand(midiMsgStatus(m)) == 9 && midiMsgData2(m) > 0; }
constexpr bool isNoteOffMsg(MidiMsg m) {
  int command = midiMsgCommand(midiMsgStatus(m));
  return command == 8 || (command == 9 && midiMsgData2(m) == 0);
}
constexpr bool isNoteMsg(MidiMsg m) { return isNoteOnMsg(m) || isNoteOffMsg(m); }
constexpr int midiNotePitch(MidiMsg m) { return isNoteMsg(m) ? midiMsgData1(m) : -1; }

MidiEventKind midiMsgKind(MidiMsg m);

bool isControlChangeMsg(MidiMsg m);
int controllerNumber(MidiMsg m);
int controllerValue(MidiMsg m);
bool isAllNotesOffMsg(MidiMsg m);
// All Sound Off (120) or All Notes Off (123): every note of the channel stops.
bool isChannelSilencerMsg(MidiMsg m);
// A note-off or a channel silencer.
bool isSilencerMsg(MidiMsg m);
// True when `silencer` stops `note`, a note-on.
bool silencesNote(MidiMsg silencer, MidiMsg note);
bool isProgramChangeMsg(MidiMsg m);
int programNumber(MidiMsg m);
bool isChannelPressureMsg(MidiMsg m);
int channelPressureValue(MidiMsg m);
bool isPitchBendMsg(MidiMsg m);
int pitchBendValue(MidiMsg m);  // 0-16383, 8192 the centre

// Controllers 64-69 are always exactly one of pedal down or pedal up.
bool isPedalDownMsg(MidiMsg m);
bool isPedalUpMsg(MidiMsg m);
bool isPedalMsg(MidiMsg m);
int pedalIndex(MidiMsg m);  // controller - 64, within 0..6

// The base of the code's range (0, 129 or 135); the index within it goes to
// `index` when given.
PitchCode splitPitchCode(PitchCode code, int* index = nullptr);

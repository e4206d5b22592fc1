/*
 * Pins down how a MIDI message is packed into one integer and read back from it. The tests build
 * words with makeMidiMsg and hand them to the classifiers and value accessors, which work from the
 * word alone. The pedal tests are the exception: their answer also depends on the global
 * sustainHarmonicsVolume, so that test puts it back to 0.
 */
#include "engine/midi/midi_msg.h"

#include <gtest/gtest.h>

TEST(MidiMsg, PacksStatusThenDataBytes) {
  MidiMsg m = makeMidiMsg(0x90, 60, 100);
  // The status sits in the lowest byte and the data bytes above it: 0x90, then 60 = 0x3C, then 100
  // = 0x64.
  EXPECT_EQ(m, 0x00643C90u);
  EXPECT_EQ(midiMsgKind(m), kindNoteOn);
  EXPECT_EQ(midiNotePitch(m), 60);
  EXPECT_EQ(midiMsgChannel(m), 0);
  // The command is the high nibble of the status, so channel 7 in 0xB7 drops out and 0xB remains.
  EXPECT_EQ(midiMsgCommand(midiMsgStatus(makeMidiMsg(0xB7, 1, 2))), 0xB);
}

TEST(MidiMsg, KindsAndClassifiers) {
  // A note-on with velocity 0 counts as a note-off, as MIDI defines it. System messages such as
  // 0xF8, and 0x7F, which lacks the status bit, fall into kindOther.
  struct Case {
    MidiMsg m;
    MidiEventKind kind;
    bool noteOn, noteOff;
    const char* label;
  } cases[] = {
      {makeMidiMsg(0x90, 60, 100), kindNoteOn, true, false, "NOTE_ON "},
      {makeMidiMsg(0x90, 60, 0), kindNoteOff, false, true, "NOTE_OFF"},
      {makeMidiMsg(0x80, 60, 64), kindNoteOff, false, true, "NOTE_OFF"},
      {makeMidiMsg(0xA2, 60, 10), kindKeyAftertouch, false, false, "KEY_AFT "},
      {makeMidiMsg(0xB3, 7, 100), kindControlChange, false, false, "CTRL_CHG"},
      {makeMidiMsg(0xC4, 5, 0), kindProgramChange, false, false, "PROG_CHG"},
      {makeMidiMsg(0xD5, 90, 0), kindChannelAftertouch, false, false, "CHAN_AFT"},
      {makeMidiMsg(0xE6, 0, 64), kindPitchBend, false, false, "PITCH_BD"},
      {makeMidiMsg(0xF8, 0, 0), kindOther, false, false, "OTHER   "},
      {makeMidiMsg(0xFE, 0, 0), kindOther, false, false, "OTHER   "},
      {makeMidiMsg(0x7F, 1, 1), kindOther, false, false, "OTHER   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.m);
    EXPECT_EQ(midiMsgKind(c.m), c.kind);
    EXPECT_EQ(isNoteOnMsg(c.m), c.noteOn);
    EXPECT_EQ(isNoteOffMsg(c.m), c.noteOff);
    EXPECT_EQ(isNoteMsg(c.m), c.noteOn || c.noteOff);
    EXPECT_STREQ(midiEventKindNames[c.kind], c.label);
  }
  EXPECT_TRUE(isNullMidiMsg(0));
  // A message is null when the whole word is 0; here the status byte alone keeps it from being
  // null.
  EXPECT_FALSE(isNullMidiMsg(makeMidiMsg(0x80, 0, 0)));
  EXPECT_STREQ(midiEventKindNames[kindNull], "NULL");
  EXPECT_STREQ(midiEventKindNames[kindDamper], "DAMPER  ");
  EXPECT_STREQ(midiEventKindNames[kindAllNotesOff], "ALL_NOTE_OFF");
}

TEST(MidiMsg, ValueAccessorsAnswerOnlyForTheirKind) {
  MidiMsg cc = makeMidiMsg(0xB0, 7, 99);
  MidiMsg note = makeMidiMsg(0x90, 60, 100);
  EXPECT_EQ(controllerNumber(cc), 7);
  EXPECT_EQ(controllerValue(cc), 99);
  // For a message of another kind the accessor answers -1, which no 7-bit data byte can be.
  EXPECT_EQ(controllerNumber(note), -1);
  EXPECT_EQ(controllerValue(note), -1);
  EXPECT_EQ(midiNotePitch(cc), -1);
  EXPECT_TRUE(isAllNotesOffMsg(makeMidiMsg(0xB3, 123, 0)));
  EXPECT_FALSE(isAllNotesOffMsg(makeMidiMsg(0x93, 123, 1)));
  EXPECT_EQ(programNumber(makeMidiMsg(0xC1, 42, 0)), 42);
  EXPECT_EQ(programNumber(cc), -1);
  EXPECT_EQ(channelPressureValue(makeMidiMsg(0xD1, 77, 0)), 77);
  EXPECT_EQ(channelPressureValue(cc), -1);
  // The second data byte is the high half: 0 + 64 * 128 = 8192, the centre, and 127 + 127 * 128 =
  // 16383, the top.
  EXPECT_EQ(pitchBendValue(makeMidiMsg(0xE0, 0, 64)), 8192);
  EXPECT_EQ(pitchBendValue(makeMidiMsg(0xE0, 0x7F, 0x7F)), 16383);
  // Unlike the other accessors this one answers 0, which is inside the bend range, so callers have
  // to check the kind first.
  EXPECT_EQ(pitchBendValue(cc), 0);
}

TEST(MidiMsg, PedalsSplitAt64OrAtZeroWhenContinuous) {
  struct Case {
    int controller, value, continuousOnChannel;
    bool down, up;
  } cases[] = {
      {64, 64, 0, true, false},   {64, 63, 0, false, true},   {69, 127, 0, true, false},
      {66, 0, 0, false, true},    {64, 1, 1, true, false},    {64, 0, 1, false, true},
      {70, 127, 0, false, false}, {63, 127, 0, false, false}, {70, 0, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.controller << " " << c.value << " " << c.continuousOnChannel);
    // The cases send on channel 3, so its entry decides: at 0 a pedal is down from value 64,
    // otherwise from value 1.
    sustainHarmonicsVolume[3] = c.continuousOnChannel;
    MidiMsg m = makeMidiMsg(0xB3, c.controller, c.value);
    EXPECT_EQ(isPedalDownMsg(m), c.down);
    EXPECT_EQ(isPedalUpMsg(m), c.up);
    EXPECT_EQ(isPedalMsg(m), c.down || c.up);
  }
  sustainHarmonicsVolume[3] = 0;
  // Continuous pedalling is per channel.
  sustainHarmonicsVolume[4] = 10;
  EXPECT_FALSE(isPedalDownMsg(makeMidiMsg(0xB3, 64, 1)));
  EXPECT_TRUE(isPedalDownMsg(makeMidiMsg(0xB4, 64, 1)));
  sustainHarmonicsVolume[4] = 0;
  EXPECT_FALSE(isPedalMsg(makeMidiMsg(0x90, 64, 127)));
}

TEST(MidiMsg, PedalIndexAndPitchCodes) {
  EXPECT_EQ(pedalIndex(makeMidiMsg(0xB0, 66, 127)), 2);
  // Pedal codes start at 129, so controller 66 gives 129 + 2 = 131.
  EXPECT_EQ(kPedalPitchBase + pedalIndex(makeMidiMsg(0xB0, 66, 127)), 131);
  // Codes up to 128 are returned as the index with base 0. From 129 and from 135 the base is
  // subtracted: 134 - 129 = 5, 262 - 135 = 127.
  struct Case {
    PitchCode code, base;
    int index;
  } cases[] = {{0, 0, 0}, {60, 0, 60}, {128, 0, 128}, {129, 129, 0}, {134, 129, 5}, {135, 135, 0}, {262, 135, 127}};
  for (const Case& c : cases) {
    // No case expects -7, so an index left unwritten shows up.
    int index = -7;
    EXPECT_EQ(splitPitchCode(c.code, &index), c.base) << c.code;
    EXPECT_EQ(index, c.index) << c.code;
    EXPECT_EQ(splitPitchCode(c.code), c.base);
  }
}

/*
 * Drives the channel-level senders against a loopback device and compares the messages that reach
 * it. A logical channel is mapped to a range of physical ones, and a note takes a channel of that
 * range, while a controller goes to the whole range. The extensions, the General MIDI switch, the
 * held notes and the marks that a reset was already sent are shared state, so the order of calls
 * within a test decides what goes out. Counts add up until clearSent empties the record.
 */
#include "engine/midi/channel_messages.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/midi/processors.h"
#include "engine/solution.h"
#include "tests/support/log_capture.h"
#include "tests/support/midi_output_fixture.h"

namespace {
std::vector<int> channelsOf(const std::vector<MidiMsg>& messages) {
  std::vector<int> channels;
  for (MidiMsg m : messages) channels.push_back(midiMsgChannel(m));
  return channels;
}
}  // namespace

using ChannelMessages = MidiOutputTest;

TEST_F(ChannelMessages, ExtensionRanges) {
  struct Case {
    bool generalMidi;
    std::vector<std::pair<int, int>> extensions;  // channel, extra
    // Channels count from 0 and the limit is exclusive. Two extras on channel 0 give it 0 to 2 and
    // move the others up by two, so 14 starts at 16 with nothing left. In General MIDI 9 stays in
    // place and the others step round it: 8 with one extra gets 8 and 10, written as base 8, limit
    // 11.
    std::vector<std::pair<int, ChannelRange>> ranges;
  } cases[] = {
      {false, {{0, 2}}, {{0, {0, 3}}, {1, {3, 4}}, {13, {15, 16}}, {14, {16, 16}}, {15, {16, 16}}}},
      {true, {{8, 1}}, {{7, {7, 8}}, {8, {8, 11}}, {9, {9, 10}}, {10, {11, 12}}, {15, {16, 16}}}},
      {true, {{0, 3}}, {{0, {0, 4}}, {4, {7, 8}}, {5, {8, 10}}, {6, {10, 11}}, {9, {9, 10}}}},
      {false, {}, {{0, {0, 1}}, {9, {9, 10}}, {15, {15, 16}}}},
  };
  for (const Case& c : cases) {
    resetChannelExtensions();
    generalMidiMode = c.generalMidi;
    for (auto [channel, extra] : c.extensions) setChannelExtension(channel, extra);
    auto ranges = getChannelExtensionRanges();
    for (auto [channel, expected] : c.ranges) {
      EXPECT_EQ(ranges[channel].base, expected.base) << "channel " << channel;
      EXPECT_EQ(ranges[channel].limit, expected.limit) << "channel " << channel;
    }
  }
}

TEST_F(ChannelMessages, ChannelMessagesSpreadOverTheRangeSkippingDrumsInGeneralMidi) {
  openPorts({0});
  setChannelExtension(3, 2);
  sendProgramChange(5, 3, 0);
  EXPECT_EQ(channelsOf(sentTo(0)), (std::vector<int>{3, 4, 5}));
  loopback->clearSent();
  generalMidiMode = true;
  resetChannelExtensions();
  setChannelExtension(8, 1);
  sendChannelVolume(90, 8, 0);
  sendChannelPan(10, 9, 0);
  // The range of 8 runs from 8 to 10, but 9 is the drum channel and is skipped; a message for 9
  // itself still goes there.
  EXPECT_EQ(sentTo(0),
            (std::vector<MidiMsg>{makeMidiMsg(0xB8, 7, 90), makeMidiMsg(0xBA, 7, 90), makeMidiMsg(0xB9, 10, 10)}));
}

TEST_F(ChannelMessages, NotesTakeTheFirstFreeChannelOfTheRange) {
  LogCapture log;
  // wxWidgets drops verbose messages, which are logged as wxLOG_Info, unless this global switch is
  // on; it is put back at the end.
  wxLog::SetVerbose(true);
  openPorts({0});
  setChannelExtension(0, 2);
  legatoDelay = 10;
  doubleNoteOff = true;
  std::vector<int> used;
  // The same pitch four times on three channels: the fourth finds 0, 1 and 2 taken, falls back to
  // 0 and the overflow is logged.
  for (int i = 0; i < 4; ++i) used.push_back(sendNoteOnExtended(60, 100, 0, 0, -1, -1));
  EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(legatoDelay, 0);
  EXPECT_FALSE(doubleNoteOff);
  EXPECT_EQ(log.count(wxLOG_Info, "Saturation Midi overflow"), 1);
  // A channel with no physical channel left reports once.
  EXPECT_EQ(sendNoteOnExtended(60, 100, 15, 0, -1, -1), -1);
  // Channel 0 took two extras, so 15 has an empty range; the message names it 16, counting from 1.
  EXPECT_EQ(sendNoteOnExtended(61, 100, 15, 0, -1, -1), -1);
  EXPECT_EQ(log.count(wxLOG_Message, "Plus de canal Midi disponible pour le canal 16"), 1);
  // So does a channel no document should name, at the end of an int.
  resetChannelExtensions();
  EXPECT_EQ(sendNoteOnExtended(60, 100, INT_MAX, 0, -1, -1), -1);
  EXPECT_EQ(log.count(wxLOG_Message, "Plus de canal Midi disponible pour le canal 2147483647"), 1);
  // Out-of-range notes are refused.
  EXPECT_EQ(sendNoteOnExtended(128, 100, 1, 0, -1, -1), -1);
  EXPECT_EQ(sendNoteOnExtended(60, 128, 1, 0, -1, -1), -1);
  wxLog::SetVerbose(false);
}

TEST_F(ChannelMessages, ControllersAndNrpn) {
  openPorts({0});
  // A negative number selects an NRPN, sent as two 7-bit halves: 300 = 2 * 128 + 44 and the value
  // 1000 = 7 * 128 + 104.
  EXPECT_TRUE(sendControlOrNrpn(-300, 2, 1000, 0));
  EXPECT_EQ(sentTo(0), (std::vector<MidiMsg>{makeMidiMsg(0xB2, 0x63, 0x02), makeMidiMsg(0xB2, 0x62, 0x2C),
                                             makeMidiMsg(0xB2, 0x06, 0x07), makeMidiMsg(0xB2, 0x26, 0x68)}));
  loopback->clearSent();
  LogCapture log;
  // Each of the four calls goes one past a limit: 16383 for an NRPN number or value, 127 for a
  // plain controller.
  EXPECT_FALSE(sendControlOrNrpn(-16384, 2, 1, 0));
  EXPECT_FALSE(sendControlOrNrpn(-5, 2, 16384, 0));
  EXPECT_FALSE(sendControlOrNrpn(128, 2, 1, 0));
  EXPECT_FALSE(sendControlOrNrpn(7, 2, 128, 0));
  EXPECT_TRUE(sentTo(0).empty());
  EXPECT_EQ(log.count(wxLOG_Error, "CC NRPN erreur , numero -16384"), 1);
  EXPECT_EQ(log.count(wxLOG_Error, "CC NRPN erreur , valeur 16384"), 1);
  EXPECT_TRUE(sendControlOrNrpn(7, 2, 127, 0));
  EXPECT_EQ(sentTo(0), std::vector<MidiMsg>{makeMidiMsg(0xB2, 7, 127)});
}

TEST_F(ChannelMessages, FineTuningAndPitchBendRange) {
  openPorts({0, 0});
  EXPECT_TRUE(sendFineTuning(1, 8191, 0));
  auto tuning = sentTo(1);
  // Four messages on each of the 16 channels. The tuning is centred on 8192, so 8191 becomes
  // 16383, both halves 0x7F, and 8192 would no longer fit.
  ASSERT_EQ(tuning.size(), 64u);
  EXPECT_EQ(tuning[2], makeMidiMsg(0xB0, 0x06, 0x7F));
  EXPECT_EQ(tuning[3], makeMidiMsg(0xB0, 0x26, 0x7F));
  EXPECT_TRUE(sentTo(0).empty());
  LogCapture log;
  EXPECT_FALSE(sendFineTuning(1, 8192, 0));
  EXPECT_EQ(log.count(wxLOG_Error, "Fine tuning error port 1"), 1);
  loopback->clearSent();
  sendPitchBendRange(4, 12);
  EXPECT_EQ(pitchBendRange[4], 12);
  EXPECT_EQ(sentTo(0), (std::vector<MidiMsg>{makeMidiMsg(0xB4, 0x65, 0), makeMidiMsg(0xB4, 0x64, 0),
                                             makeMidiMsg(0xB4, 0x06, 12), makeMidiMsg(0xB4, 0x26, 0)}));
}

TEST_F(ChannelMessages, ResetsSendOnceUntilSomethingChanges) {
  openPorts({0});
  allNotesOff();
  EXPECT_EQ(sentTo(0).size(), 16u);
  allNotesOff();
  EXPECT_EQ(sentTo(0).size(), 16u);
  sendMidi(makeMidiMsg(0x90, 60, 1), 0, 0);
  pushMidiInEvent(makeMidiMsg(0x90, 50, 100));  // a key held on the input
  popMidiInEntries(1);
  ASSERT_TRUE(isInputKeyHeld(50, 0));
  allNotesOff();
  // 16 from the first call, the note-on, then 16 again, since that note rearmed the reset.
  EXPECT_EQ(sentTo(0).size(), 33u);
  EXPECT_EQ(heldNotes(60, 0), 0);
  EXPECT_FALSE(isInputKeyHeld(50, 0));

  loopback->clearSent();
  resetAllControllers();
  resetAllControllers();
  EXPECT_EQ(sentTo(0).size(), 16u);
  sendMidi(makeMidiMsg(0xB0, 121, 0), 0, 0);  // a reset itself changes nothing
  resetAllControllers();
  EXPECT_EQ(sentTo(0).size(), 17u);
  sendMidi(makeMidiMsg(0xB0, 7, 1), 0, 0);
  resetAllControllers();
  // Controller 7 rearms where 121 did not: 17 + 1 + 16.
  EXPECT_EQ(sentTo(0).size(), 34u);

  loopback->clearSent();
  resetAllChannels();
  // Always: notes off, controllers, bank and programme, then four controls.
  EXPECT_EQ(sentTo(0).size(), 16u * 2 + 16 * 2 + 16 * 4);
}

TEST_F(ChannelMessages, TheLastHolderStopsItsNoteAtOnceWhenTheOtherNeverSounded) {
  openPorts({0});
  int waiting = sendNoteOnExtended(60, 100, 0, 500, -1, -1);
  int sounding = sendNoteOnExtended(60, 100, 0, 0, -1, -1);
  step(10);
  // 490 on from 10 is 500, when the waiting note was due, so its release lands with it.
  sendNoteOff(60, 0, waiting, 490, -1, -1);  // its key, released before the note sounded
  // The other hold has not ended yet, but its note never sounded, so this release must not wait
  // for it.
  sendNoteOff(60, 0, sounding, 0, -1, -1);
  EXPECT_EQ(sentTo(0), (std::vector<MidiMsg>{makeMidiMsg(0x90, 60, 100), makeMidiMsg(0x80, 60, 0)}));
  run(600);
  EXPECT_EQ(sentTo(0).size(), 2u);
}

TEST_F(ChannelMessages, AKeyReleasedBeforeItsNoteSoundedDoesNotCutItsNextStrike) {
  openPorts({0});
  portExtraDelay[0] = 30;
  platform::TimeMs t0 = fake->now();
  int physical = sendNoteOnExtended(60, 100, 0, 300, -1, -1);
  step(10);
  sendNoteOff(60, 0, physical, 0, -1, -1);
  run(40);
  physical = sendNoteOnExtended(60, 90, 0, 0, -1, -1);
  run(400);
  // Both times include the port's extra 30: the release at 10 leaves at 40, the strike at 50
  // leaves at 80. The first strike, due at 330, never leaves.
  std::vector<Sent> expected = {{0, t0 + 40, makeMidiMsg(0x80, 60, 0)}, {0, t0 + 80, makeMidiMsg(0x90, 60, 90)}};
  EXPECT_EQ(sent(), expected);
  sendNoteOff(60, 0, physical, 0, -1, -1);
}

TEST_F(ChannelMessages, AllNotesOffFirstCancelsTheNotesStillWaitingToSound) {
  openPorts({0, 30});
  for (bool alreadySent : {false, true}) {
    SCOPED_TRACE(alreadySent ? "nothing left since the last one" : "first");
    // When set, All Notes Off has no messages of its own to send, yet the waiting note has to be
    // cancelled all the same.
    allNotesOffSent = alreadySent;
    loopback->clearSent();
    int physical = sendNoteOnExtended(60, 100, 0, 500, -1, -1);
    allNotesOff();
    run(600);
    sendNoteOff(60, 0, physical, 0, -1, -1);  // the key's release, long after
    EXPECT_EQ(sounding(), std::vector<std::string>{});
    // A note-on followed by its release would leave nothing sounding either, so the note-ons are
    // counted too.
    auto sent0 = sentTo(0);
    EXPECT_EQ(std::count_if(sent0.begin(), sent0.end(), [](MidiMsg m) { return isNoteOnMsg(m); }), 0);
  }
}

TEST_F(ChannelMessages, OnlyANoteOnThatLeavesRearmsAllNotesOff) {
  openPorts({0});
  allNotesOff();
  // An output processor turns a controller into a note-on on its way out.
  hardwareReady = true;
  cloneSolution();
  TavuSolution* solution = currentSolution;
  ProcessorRecord* toNote = solution->hardware->outputProcessors.insert(nullptr, -1);
  toNote->data1 = 20;
  toNote->typedest = 9;
  // It enters as a controller, so only a check on what the processor lets out sees the note-on
  // that rearms the reset.
  sendMidi(makeMidiMsg(0xB0, 20, 90), 0, 0);
  loopback->clearSent();
  allNotesOff();
  EXPECT_EQ(sentTo(0).size(), 16u);
  hardwareReady = false;
  currentSolution = nullptr;
  freeSolution(solution);
  // A note-on still waiting has not sounded: nothing to silence yet, and it
  // is cancelled.
  sendMidi(makeMidiMsg(0x90, 61, 90), 100, 0);
  loopback->clearSent();
  allNotesOff();
  run(200);
  EXPECT_TRUE(sentTo(0).empty());
  // A note that leaves from another thread while All Notes Off sends.
  sendMidi(makeMidiMsg(0x90, 62, 90), 0, 0);
  // The step runs inside allNotesOff, so the note leaves while the reset is under way; the reset
  // must then not count as sent.
  engineSteps().stopAudioNotes = [] { sendMidi(makeMidiMsg(0x90, 63, 90), 0, 0); };
  allNotesOff();
  engineSteps().stopAudioNotes = nullptr;
  loopback->clearSent();
  allNotesOff();
  EXPECT_EQ(sentTo(0).size(), 16u);
}

TEST_F(ChannelMessages, MidiOutPortsOpenOnceAndReportWhyNot) {
  LogCapture log;
  ASSERT_TRUE(openMidiOutPort(0, 0, 0));
  EXPECT_EQ(sentTo(0).size(), 16u) << "volume 100 on every channel";
  EXPECT_FALSE(openMidiOutPort(0, 1, 0));
  EXPECT_FALSE(openMidiOutPort(5, 1, 0));
  // Device 0 already serves port 0; closing that port below frees it for port 1.
  EXPECT_FALSE(openMidiOutPort(1, 0, 0));
  EXPECT_EQ(log.count(wxLOG_Error, "Port Midi Out 2 open error : already allocated in another running software"), 1);
  EXPECT_FALSE(openMidiOutPort(2, 9, 0));
  EXPECT_EQ(log.count(wxLOG_Error, "Port Midi Out 3 open : error"), 1);
  std::string name;
  EXPECT_EQ(getMidiOutDeviceName(4, name), kMidiOutDevices);
  EXPECT_EQ(name, "Out 5");
  closeMidiOutPort(0);
  EXPECT_FALSE(isMidiOutPortOpen(0));
  EXPECT_TRUE(openMidiOutPort(1, 0, 0));
}

// A close, a restart or a terminate signal: nothing a device sounds, with
// its pedal down or not, outlives the port.
TEST_F(ChannelMessages, ClosingThePortsSilencesEveryChannelOfEachOpenOne) {
  openPorts({0, 0});  // ports 1 and 2
  for (int port : {0, 1}) sendMidi(makeMidiMsg(0x93, 60, 100), 0, port);
  loopback->clearSent();
  closeAllPorts();
  std::vector<MidiMsg> silence;
  // The pedal goes up before All Notes Off, since a device may hold notes on while controller 64
  // is down. All 16 channels are covered, though only 3 played.
  for (int channel = 0; channel < 16; ++channel) {
    silence.push_back(makeMidiMsg(0xB0 | channel, 64, 0));
    silence.push_back(makeMidiMsg(0xB0 | channel, 123, 0));
  }
  for (int port : {0, 1}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(sentTo(port), silence);
    EXPECT_FALSE(isMidiOutPortOpen(port));
  }
  EXPECT_EQ(sentTo(2), std::vector<MidiMsg>{}) << "a port never opened";
}

TEST_F(ChannelMessages, GeneralMidiOnAndSysexFiles) {
  openPorts({0});
  EXPECT_FALSE(sendGeneralMidiOn(1));
  EXPECT_TRUE(sendGeneralMidiOn(0));
  EXPECT_TRUE(generalMidiMode);
  EXPECT_EQ(loopback->sent().back().bytes, (std::vector<std::uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));

  auto folder = std::filesystem::temp_directory_path() / "sorvalinte-sysex";
  std::filesystem::create_directories(folder);
  std::vector<std::uint8_t> dump = {0xF0, 0x41, 0x10, 0xF7, 0xF0, 0x43, 0xF7};
  // The stream is a temporary, so the file is flushed and closed by the end of the statement,
  // before it is read.
  std::ofstream((folder / "dump.syx").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(dump.data()), dump.size());
  LogCapture log;
  EXPECT_TRUE(sendSysexFile((folder / "dump.syx").string(), 0));
  // The file holds two sysex messages, but they go out as one block.
  EXPECT_EQ(loopback->sent().back().bytes, dump);
  EXPECT_FALSE(sendSysexFile((folder / "dump.syx").string(), 1));
  EXPECT_EQ(log.count(wxLOG_Error, "ne peut etre envoye sur le port 1 (non ouvert)"), 1);
  EXPECT_FALSE(sendSysexFile((folder / "missing.syx").string(), 0));
  EXPECT_FALSE(sendSysexFile(folder.string(), 0)) << "a folder cannot be read whole";
  EXPECT_TRUE(sendSysexFile((folder / "dump.syx").string(), 7));
  std::filesystem::remove_all(folder);
}

/*
 * Sends messages in as a device would (inject) or as the program's own sources do
 * (injectMidiMessage) and follows them through input handling: direct rules, processors, thru
 * echo, system-exclusive messages and clock, then midiInRing towards the engine. Results are read
 * at three ends: sentTo for the output port, drainGuiMessages for the windows, and runEngine,
 * which empties the ring and returns its events. Time is fake and moves when a test advances it.
 * Much of the state is global, so tests clear what was sent and run the engine between steps.
 */
#include "engine/midi/midi_input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/midi/channel_messages.h"
#include "tests/support/log_capture.h"
#include "tests/support/midi_input_fixture.h"

using MidiInput = MidiInputTest;

namespace {
constexpr MidiMsg kNoteOn = makeMidiMsg(0x90, 60, 100);
}

TEST_F(MidiInput, NothingIsTakenDuringTheStartUpSilence) {
  initMidiEngine();
  ASSERT_TRUE(openMidiOutPort(0, 0, 0));
  ASSERT_TRUE(openMidiInPort(0, keyboard, 0, false, 0));
  loopback->clearSent();
  drainGuiMessages();
  fake->advance(300);
  initMidiEngine();  // a second start-up restarts the silence
  ASSERT_TRUE(openMidiOutPort(0, 0, 0));
  ASSERT_TRUE(openMidiInPort(0, keyboard, 0, false, 0));
  loopback->clearSent();
  drainGuiMessages();
  // This is 550 ms after the first start-up but 250 after the second. The silence is over by 500
  // ms, as the end of the test shows, so the notes below would be taken if the second start-up had
  // not begun it anew.
  fake->advance(250);
  inject(kNoteOn);
  injectMidiMessage(kNoteOn);
  EXPECT_EQ(midiInRing.pendingEntries(), 0u);
  EXPECT_TRUE(drainGuiMessages().empty());
  EXPECT_TRUE(sentTo(0).empty());
  fake->advance(250);
  auto resets = sentTo(0);
  // Two messages on each of 16 channels, the 16 all notes off first, then the 16 controller
  // resets. The first start-up, cut off by the second, adds none.
  ASSERT_EQ(resets.size(), 32u) << "all notes off and reset controllers, once each";
  EXPECT_EQ(resets[0], makeMidiMsg(0xB0, 123, 0));
  EXPECT_EQ(resets[16], makeMidiMsg(0xB0, 121, 0));
  drainGuiMessages();
  inject(kNoteOn);
  injectMidiMessage(kNoteOn);
  // One from the device and one from the program. The two sent during the silence were discarded,
  // not put off, or there would be 4.
  EXPECT_EQ(midiInRing.pendingEntries(), 2u);
}

TEST_F(MidiInput, DirectRules) {
  struct Case {
    // A rule takes a message when its data bits under the mask equal the value: with mask 15 and
    // value 2, 0x42 & 15 is 2 and matches, 0x43 gives 3 and does not. The status plays no part, so
    // controller 0x12 matches as well as a note.
    int mask;
    // A matched message goes straight to the output when this is set and is swallowed when it is
    // not; in both cases the engine never gets it.
    bool thru;
    int value;
    MidiMsg msg;
    bool matches;
  } cases[] = {
      {15, true, 2, makeMidiMsg(0x93, 0x42, 100), true},         {15, true, 2, makeMidiMsg(0xB5, 0x12, 7), true},
      {15, false, 2, makeMidiMsg(0x93, 0x42, 100), true},        {15, true, 2, makeMidiMsg(0x93, 0x43, 100), false},
      {0x0F, true, 0x010002, makeMidiMsg(0x93, 0x42, 1), false},  // a value bit in the unused byte never matches
      {0x010000, true, 0, makeMidiMsg(0x93, 0x42, 1), true},      // a mask bit there alone matches everything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.mask << " " << c.value << " " << c.msg);
    // A rule is given when the port is opened, and a port already open refuses a second opening,
    // so it is closed for each case.
    closeMidiInPort(0);
    ASSERT_TRUE(openMidiInPort(0, keyboard, c.mask, c.thru, c.value));
    loopback->clearSent();
    inject(c.msg);
    if (c.matches) {
      EXPECT_EQ(midiInRing.pendingEntries(), 0u);
      EXPECT_EQ(sentTo(0), c.thru ? std::vector<MidiMsg>{c.msg} : std::vector<MidiMsg>{});
    } else {
      EXPECT_EQ(midiInRing.pendingEntries(), 1u);
    }
    runEngine();
  }
}

TEST_F(MidiInput, MasterVolumeAndGeneralMidiOnFromPieces) {
  // The byte before 0xF7 carries the volume: 0x64 is 100, and 0x7F in the next message is 127.
  std::vector<std::uint8_t> volume100 = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7};
  std::vector<std::uint8_t> volume127 = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7};
  setMasterVolumeSysex(true, false);
  user().maitre = 40;
  inject(volume100);
  EXPECT_EQ(user().maitre, 100);
  auto shown = drainGuiMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].code, GUI_MASTER_VOLUME);
  EXPECT_EQ(shown[0].data2, 100);

  // With the second flag set the first message serves as a reference: 100 stands for the current
  // 40 and changes nothing, and a later 127 still reaches the full 127.
  setMasterVolumeSysex(true, true);
  user().maitre = 40;
  inject(volume100);
  EXPECT_EQ(user().maitre, 40) << "the first message maps onto the current volume";
  inject(volume127);
  EXPECT_EQ(user().maitre, 127);

  setMasterVolumeSysex(false, false);
  inject(volume100);
  // Still 127 from before: with the first flag off, the message for 100 is ignored.
  EXPECT_EQ(user().maitre, 127);

  // Not General MIDI On, then a message far too long: both ignored, and the
  // next one is still understood.
  inject({0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7});
  // The fifth byte is 0x02 where General MIDI On has 0x01.
  EXPECT_FALSE(generalMidiMode);
  std::vector<std::uint8_t> huge(5000, 0x11);
  huge.front() = 0xF0;
  huge.back() = 0xF7;
  inject(huge);
  loopback->clearSent();
  inject({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
  EXPECT_TRUE(generalMidiMode);
  // The message is also passed on to the output, byte for byte.
  EXPECT_EQ(loopback->sent().back().bytes, (std::vector<std::uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
}

TEST_F(MidiInput, OnlyWholeMessagesAreTaken) {
  cancelThruEcho();
  hardware().thru.fill(1);
  // Two releases in one delivery, the second by running status.
  inject(makeMidiMsg(0x90, 0x3C, 100));
  inject(makeMidiMsg(0x90, 0x3E, 100));
  inject({0x80, 0x3C, 0x00, 0x3E, 0x00});
  auto events = runEngine();
  // Two presses and two releases; without running status the release of 0x3E would be missing and
  // its note would go on.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[3].kind, EngineEvent::release);
  EXPECT_EQ(events[3].pitchCode, 0x3E);
  EXPECT_EQ(sounding(), std::vector<std::string>{});
  // A data byte above 127 from a device is a status that cuts the message
  // short; from the program's own sources the message is dropped.
  inject({0x90, 0xC8, 0x40});
  injectMidiMessage(makeMidiMsg(0x90, 0xC8, 0x40));
  injectMidiMessage(makeMidiMsg(0x90, 0x3C, 0xC8));
  events = runEngine();
  // One event from three deliveries: the device's 0x90 loses its data and is dropped, and both of
  // the program's messages, one with a bad key and one with a bad velocity, are dropped whole.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].pitchCode, kProgramPitchBase + 0x40) << "C8 40: a programme change";
  EXPECT_EQ(events[0].channel, 8);
}

TEST_F(MidiInput, AnUnfinishedSystemExclusiveMessageSwallowsNothing) {
  setMasterVolumeSysex(true, false);
  user().maitre = 40;
  inject({0xF0, 0x7F, 0x7F, 0x04});  // never finished
  // The new 0xF0 starts afresh instead of adding to the piece before it, so 0x64 is read as the
  // volume.
  inject({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7});
  EXPECT_EQ(user().maitre, 100);
  // A real-time byte in the middle interrupts nothing.
  inject({0xF0, 0x7F, 0x7F, 0xFE, 0x04, 0x01, 0x00, 0x65, 0xF7});
  EXPECT_EQ(user().maitre, 101);
  // A note cuts a message short; the next one is understood all the same.
  inject({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x90, 0x3C, 0x40});
  // The tail of the message that was cut short arrives late and must not be joined to the next
  // one.
  inject({0x7F, 0xF7});
  inject({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x66, 0xF7});
  EXPECT_EQ(user().maitre, 102);
  runEngine();
}

TEST_F(MidiInput, TheThruEchoStopsWhereItsNoteStarted) {
  setChannelExtension(0, 1);
  inject(makeMidiMsg(0x91, 60, 100));  // channel 1 sounds on physical 2
  setChannelExtension(0, 0);           // ... and now its range is 1
  // Worked out anew from the present ranges, this release would miss physical channel 2 and leave
  // the note sounding there.
  inject(makeMidiMsg(0x81, 60, 0));
  EXPECT_EQ(sounding(), std::vector<std::string>{});
  // A source that strikes a key twice and releases it once.
  inject(makeMidiMsg(0x90, 62, 100));
  inject(makeMidiMsg(0x90, 62, 90));
  // One release ends the echo of both strikes.
  inject(makeMidiMsg(0x80, 62, 0));
  EXPECT_EQ(sounding(), std::vector<std::string>{});
  runEngine();
}

// Edits of a processor made while a key is down.
struct ProcessorEdit {
  const char* what;
  // A plain function pointer: the lambdas in the table capture nothing and convert to it.
  void (*edit)(ProcessorRecord&);
};
const ProcessorEdit kProcessorEdits[] = {
    {"moved to another channel", [](ProcessorRecord& p) { p.chandest = 2; }},
    {"moved to another key", [](ProcessorRecord& p) { p.data1dest = 72; }},
    {"cancelled", [](ProcessorRecord& p) { p.cancel = 1; }},
};

// A thru processor edited while a key is down leaves the key's release to
// end the echo its press started, wherever the processors would now send it.
TEST_F(MidiInput, TheThruEchoStopsWhatItsPressStartedWhateverTheProcessorsBecame) {
  for (const ProcessorEdit& c : kProcessorEdits) {
    SCOPED_TRACE(c.what);
    inject(makeMidiMsg(0x90, 60, 100));
    // Inserted after the press, which went through unchanged, so the release alone meets the
    // processor. Applied to it, the edit would send the release to another channel or key, or
    // swallow it.
    c.edit(*hardware().thruProcessors.insert(nullptr, -1));
    inject(makeMidiMsg(0x80, 60, 0));
    EXPECT_EQ(sounding(), std::vector<std::string>{});
    // Removed before the next turn, whose press must again find no processor.
    hardware().thruProcessors.clear();
    runEngine();
  }
}

// Likewise an input processor: the key's release reaches the engine as the
// release of what its press became.
TEST_F(MidiInput, AKeysReleaseReachesTheEngineAsItsPressDidWhateverTheProcessorsBecame) {
  // Without the echo, the input processors alone decide what is seen here.
  cancelThruEcho();
  for (const ProcessorEdit& c : kProcessorEdits) {
    SCOPED_TRACE(c.what);
    inject(makeMidiMsg(0x90, 60, 100));
    c.edit(*hardware().inputProcessors.insert(nullptr, -1));
    inject(makeMidiMsg(0x80, 60, 0));
    const std::vector<EngineEvent> events = runEngine();
    // The cancelling processor must not eat the release: that would leave one event and a key held
    // for ever.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, EngineEvent::release);
    EXPECT_EQ(events[1].pitchCode, events[0].pitchCode);
    EXPECT_EQ(events[1].channel, events[0].channel);
    hardware().inputProcessors.clear();
  }
}

TEST_F(MidiInput, EveryMessageIsEchoedThruOverTheChannelsRange) {
  generalMidiMode = true;
  setChannelExtension(8, 1);
  inject(makeMidiMsg(0x98, 60, 100));
  // Channel 8 widened by one would take in 9, but General MIDI keeps that channel for percussion,
  // so the second echo goes to 10 (0x9A).
  EXPECT_EQ(sentTo(0), (std::vector<MidiMsg>{makeMidiMsg(0x98, 60, 100), makeMidiMsg(0x9A, 60, 100)}));
  auto shown = drainGuiMessages();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().code, GUI_MIDI_IN);
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const GuiMessage& m) { return m.code == GUI_MIDI_OUT; }), 3)
      << "each echo as it is sent, and the echo once more";
  runEngine();
  // An echoed note re-arms All Notes Off.
  allNotesOff();
  inject(makeMidiMsg(0x90, 61, 100));
  loopback->clearSent();
  allNotesOff();
  // One message for each of the 16 channels.
  EXPECT_EQ(sentTo(0).size(), 16u);
  runEngine();
}

TEST_F(MidiInput, OnlyNotesProgrammesAndPedalsReachTheEngine) {
  cancelThruEcho();
  struct Case {
    MidiMsg msg;
    bool pushed;
  } cases[] = {
      {makeMidiMsg(0x90, 60, 1), true},   {makeMidiMsg(0x80, 60, 1), true},   {makeMidiMsg(0xC0, 5, 0), true},
      {makeMidiMsg(0xB0, 64, 127), true}, {makeMidiMsg(0xB0, 7, 100), false}, {makeMidiMsg(0xE0, 0, 64), false},
      {makeMidiMsg(0xD0, 3, 0), false},   {makeMidiMsg(0xB0, 123, 0), false}, {makeMidiMsg(0xFE, 0, 0), false}};
  for (const Case& c : cases) {
    inject(c.msg);
    // Controllers other than pedals stay out, 123 among them: it is acted on at the input, as the
    // end of this test shows.
    EXPECT_EQ(midiInRing.pendingEntries(), c.pushed ? 1u : 0u) << std::hex << c.msg;
    runEngine();
  }
  // Control change 123 is all notes off, also after notes played by a
  // direct rule.
  ASSERT_TRUE(openMidiInPort(1, loopback->addDevice(platform::midi::Direction::input, "Pads"), 0x7F, true, 60));
  // Spends the All Notes Off first, so that the note played by the direct rule is what arms it
  // again.
  allNotesOff();
  // Mask 0x7F and value 60 make a rule for key 60 alone, so this note goes to the output and not
  // to the engine.
  loopback->injectNow(keyboard + 1, {0x90, 60, 100});
  loopback->clearSent();
  inject(makeMidiMsg(0xB0, 123, 0));
  EXPECT_EQ(sentTo(0).size(), 16u);
}

TEST_F(MidiInput, AnIncomingClockSetsTheTempo) {
  hardware().clockin = 1;
  setMidiClock(true, false, 500);
  // A value no clock here gives, so that the change to 480 is seen.
  tempoMsPerBeat = 1;
  inject(makeMidiMsg(0xF8, 0, 0));
  fake->advance(20);
  inject(makeMidiMsg(0xF8, 0, 0));
  // One tick gives no interval; the second, 20 ms later, makes 24 * 20 = 480 ms a quarter.
  EXPECT_EQ(tempoMsPerBeat, 480);
  // A pause is no tempo; the ticks after it are.
  struct Step {
    std::uint32_t after;
    std::uint8_t status;
    int tempo;
  } steps[] = {{2200, 0xF8, 480}, {25, 0xF8, 600}, {20, 0xFC, 600}, {30, 0xF8, 600}, {20, 0xF8, 480}, {1, 0xF8, 480},
               {10, 0xFA, 480},   {25, 0xF8, 480}, {25, 0xF8, 600}, {30, 0xFB, 600}, {25, 0xF8, 600}, {40, 0xF8, 960}};
  // Start, stop and continue (0xFA, 0xFC, 0xFB) break the measure: the first tick after one sets a
  // new starting point and the second gives a tempo, as 30 ms after the stop leaves 600 and 20 ms
  // more gives 480. A tick 1 ms after the last changes nothing either.
  for (const Step& s : steps) {
    fake->advance(s.after);
    inject(MidiMsg(s.status));
    EXPECT_EQ(tempoMsPerBeat, s.tempo) << std::hex << int(s.status) << std::dec << " after " << s.after;
  }

  EXPECT_TRUE(sentTo(0).empty()) << "a clock is not echoed";
  setMidiClock(false, false, 500);
  inject(makeMidiMsg(0xF8, 0, 0));
  // With clock input off the tick is dropped: it neither reaches the engine nor goes out.
  EXPECT_EQ(midiInRing.pendingEntries(), 0u);
  EXPECT_TRUE(sentTo(0).empty());
}

TEST_F(MidiInput, PortsOpenOnceAndTheConsoleHandlerClosesEverything) {
  LogCapture log;
  EXPECT_FALSE(openMidiInPort(0, keyboard, 0, false, 0));
  // Another port, but the same device, which port 0 holds already. The log counts ports from 1, so
  // port 1 is called 2.
  EXPECT_FALSE(openMidiInPort(1, keyboard, 0, false, 0));
  EXPECT_EQ(log.count(wxLOG_Error, "Port Midi In 2 open error : already allocated in another running software"), 1);
  std::string name;
  EXPECT_EQ(getMidiInDeviceName(keyboard, name), 1);
  EXPECT_EQ(name, "Keyboard");
  // Closes inputs and outputs alike; the note injected afterwards must go nowhere.
  onConsoleCtrl();
  EXPECT_FALSE(midiInputEnabled);
  EXPECT_FALSE(isMidiOutPortOpen(0));
  inject(kNoteOn);
  EXPECT_EQ(midiInRing.pendingEntries(), 0u);
}

TEST_F(MidiInput, TracesShowEachMessageWithItsTimes) {
  LogCapture log;
  // wxWidgets shows info messages in verbose mode only. The switch is global, so it is turned off
  // again once both traces are written.
  wxLog::SetVerbose(true);
  long now = static_cast<long>(fake->now());
  // Sent with a delay of 5 ms: the trace gives the due time, then the present time and the delay
  // it was made from.
  sendMidi(makeMidiMsg(0x90, 60, 100), 5, 0);
  // Makes the note below a cancelled one, which is still traced, with CANCEL at its end.
  hardware().inputProcessors.insert(nullptr, -1)->cancel = 1;
  cancelThruEcho();
  inject(makeMidiMsg(0x91, 62, 90));
  wxLog::SetVerbose(false);
  auto has = [&](const std::string& line) { return log.count(wxLOG_Info, line) > 0; };
  std::string sent = "MidiOut NOTE_ON  t=" + std::to_string(now + 5) + " ( " + std::to_string(now) +
                     " + 5) port= 0 [9.0/60/100] latence 0 ms";
  std::string cancelled = "MidiIn NOTE_ON  t= " + std::to_string(now) + " port= 0 [9.1/62/90] CANCEL";
  EXPECT_TRUE(has(sent)) << sent;
  EXPECT_TRUE(has(cancelled)) << cancelled;
  // Lets the delayed note go out before the test ends.
  run(10);
}

// A keyboard unplugged while keys and the pedal are down lets go of them,
// as if it had sent the releases itself; another keyboard keeps playing.
TEST_F(MidiInput, AnUnpluggedKeyboardLetsGoOfWhatItHeld) {
  const int second = loopback->addDevice(platform::midi::Direction::input, "Second");
  ASSERT_TRUE(openMidiInPort(1, second, 0, false, 0));
  const MidiMsg held = makeMidiMsg(0x90, 60, 100), twice = makeMidiMsg(0x91, 64, 90),
                pedal = makeMidiMsg(0xB0, 64, 127);
  // Key 64 goes down twice on channel 1, and key 67 is let up again by a velocity of 0, so it is
  // not held when the keyboard goes.
  play({held, twice, twice, pedal, makeMidiMsg(0x90, 67, 100), makeMidiMsg(0x90, 67, 0)});
  loopback->injectNow(second, {0x90, 72, 100});
  runEngine();
  ASSERT_TRUE(isInputKeyHeld(60, 0));
  ASSERT_TRUE(isInputKeyHeld(72, 0));

  loopback->clearSent();
  releaseVanishedMidiInputs();
  runEngine();
  EXPECT_TRUE(sentTo(0).empty()) << "both keyboards are there";

  LogCapture log;
  loopback->unplug(platform::midi::Direction::input, keyboard);
  releaseVanishedMidiInputs();
  runEngine();
  // A release for each press still open: two for key 64, none for 67, and the pedal let up. Their
  // order is left free.
  EXPECT_THAT(sentTo(0), testing::UnorderedElementsAre(makeMidiMsg(0x80, 60, 0), makeMidiMsg(0x81, 64, 0),
                                                       makeMidiMsg(0x81, 64, 0), makeMidiMsg(0xB0, 64, 0)));
  EXPECT_FALSE(isInputKeyHeld(60, 0));
  EXPECT_FALSE(isInputKeyHeld(64, 1));
  EXPECT_TRUE(isInputKeyHeld(72, 0)) << "the other keyboard's key";
  EXPECT_EQ(log.count(wxLOG_Warning, "(Keyboard)"), 1);

  loopback->clearSent();
  releaseVanishedMidiInputs();
  runEngine();
  EXPECT_TRUE(sentTo(0).empty()) << "released once, and the port is closed";
  // The second keyboard's port stays open and ends its own note.
  loopback->injectNow(second, {0x80, 72, 0});
  runEngine();
  EXPECT_EQ(sentTo(0), std::vector<MidiMsg>{makeMidiMsg(0x80, 72, 0)});
}

// The pedal it lets go of is the one the pedal tests call down.
TEST_F(MidiInput, AnUnpluggedKeyboardLetsGoOfItsPedalOnlyWhenItIsDown) {
  // 63 and 64 stand on either side of the point from which a pedal counts as down.
  const std::pair<std::uint8_t, bool> cases[] = {{63, false}, {64, true}, {127, true}};
  for (auto [value, down] : cases) {
    SCOPED_TRACE(static_cast<int>(value));
    // A new device each turn, as the last one was unplugged. Port 1 can be opened again because
    // letting go of a vanished input closes its port.
    const int pedalboard = loopback->addDevice(platform::midi::Direction::input, "Pedal " + std::to_string(value));
    ASSERT_TRUE(openMidiInPort(1, pedalboard, 0, false, 0));
    loopback->injectNow(pedalboard, {0xB0, 64, value});
    runEngine();
    // Clears the echo of the pedal itself, so that only a release can be seen below.
    loopback->clearSent();
    LogCapture log;
    loopback->unplug(platform::midi::Direction::input, pedalboard);
    releaseVanishedMidiInputs();
    runEngine();
    EXPECT_EQ(sentTo(0), down ? std::vector<MidiMsg>{makeMidiMsg(0xB0, 64, 0)} : std::vector<MidiMsg>{});
  }
}

// What a balance page learns from: the note-on of each device as its
// balance receives it, the balance's own stretch not applied yet.
TEST_F(MidiInput, EachDeviceKeepsItsLastNoteBeforeItsBalances) {
  const int pads = loopback->addDevice(platform::midi::Direction::input, "Pads");
  ASSERT_TRUE(openMidiInPort(1, pads, 0, false, 0));
  // A balance for the first device alone, stretching key 60 between 20 and 80, so that a velocity
  // taken after it could differ from the 50 played.
  BalanceRecord* balance = hardware().balanceLists[0].insert(nullptr, -1);
  balance->minimum[60] = 20;
  balance->maximum[60] = 80;
  // These arrays are global and may hold notes from before; -1 marks a device that has played
  // nothing.
  for (int device = 0; device < kMidiInDevices; ++device) lastInputNotePitch[device] = -1;
  // The count is compared with its value here, not with zero, because it is not reset.
  const int counted = inputNoteCount[0];
  inject(makeMidiMsg(0x93, 60, 50));
  EXPECT_EQ(inputNoteCount[0], counted + 1);
  EXPECT_EQ(lastInputNotePitch[0], 60);
  EXPECT_EQ(lastInputNoteVelocity[0], 50) << "the velocity as received, not stretched";
  EXPECT_EQ(lastInputNoteChannel[0], 3);
  EXPECT_EQ(lastInputNotePitch[1], -1) << "another device played nothing";
  runEngine();

  loopback->injectNow(pads, {0x90, 72, 90});
  EXPECT_EQ(lastInputNotePitch[1], 72);
  EXPECT_EQ(lastInputNoteVelocity[1], 90);
  EXPECT_EQ(lastInputNotePitch[0], 60) << "the keyboard's note stays its own";
  runEngine();

  // A note-off and a controller are no notes played.
  inject(makeMidiMsg(0x80, 61, 30));
  // A velocity of 0 makes this note-on a release, so it must not replace key 60 as the last note.
  inject(makeMidiMsg(0x90, 62, 0));
  inject(makeMidiMsg(0xB0, 64, 127));
  EXPECT_EQ(lastInputNotePitch[0], 60);
  EXPECT_EQ(lastInputNoteVelocity[0], 50);
  EXPECT_EQ(inputNoteCount[0], counted + 1);
  runEngine();
}

/*
 * Follows messages from sendMidi and sendMidiOut to the loopback's MIDI ports, the audio ports and
 * the window, under a fake clock the tests move by hand. A message with no delay leaves at once; a
 * delayed one waits in delayedSendTable until a drain finds it due. The held count of each pitch
 * and channel decides which note-off really goes out. Port delays, mutes, held counts and the
 * table are shared state, so tests that loop over cases reset them before each one.
 */
#include "engine/midi/output_dispatch.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/clock_thread.h"
#include "tests/support/log_capture.h"
#include "tests/support/midi_output_fixture.h"

namespace {
constexpr MidiMsg kNoteOn = makeMidiMsg(0x90, 60, 100);
// Velocity 64 tells this note-off apart from the extra one with velocity 0 that doubleNoteOff
// adds.
constexpr MidiMsg kNoteOff = makeMidiMsg(0x80, 60, 64);
}  // namespace

using OutputDispatch = MidiOutputTest;

// Each port waits for the largest latency less its own: 20 - 20 = 0, 20 - 0 = 20 and 20 - 5 = 15.
// Delay plus latency is then 20 ms on all three.
TEST_F(OutputDispatch, EqualisedLatenciesMakeAllPortsSoundTogether) {
  openPorts({20, 0, 5});
  EXPECT_EQ(portExtraDelay[0], 0);
  EXPECT_EQ(portExtraDelay[1], 20);
  EXPECT_EQ(portExtraDelay[2], 15);
  platform::TimeMs sentAt = fake->now();
  sendMidi(kNoteOn, 0, kAllPorts);
  run(30);
  std::vector<Sent> expected = {{0, sentAt, kNoteOn}, {2, sentAt + 15, kNoteOn}, {1, sentAt + 20, kNoteOn}};
  EXPECT_EQ(sent(), expected);
}

TEST_F(OutputDispatch, LatencyEqualisationTable) {
  // Ports not opened count as latency 0 and get the full maximum. Opening a slower port also
  // raises the delay of those opened earlier: after 20 and then 30, port 0 goes from 0 to 10.
  struct Case {
    std::vector<std::pair<int, int>> openings;  // port, latency
    std::array<int, kOutputPorts> extra;
  } cases[] = {
      {{{0, 20}}, {0, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}},
      {{{0, 20}, {1, 5}}, {0, 15, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}},
      {{{0, 20}, {1, 30}}, {10, 0, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}},
      {{{3, 0}}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    resetOutputPorts();
    for (auto [port, latency] : c.openings) equalizePortLatency(port, latency);
    for (int port = 0; port < kOutputPorts; ++port) EXPECT_EQ(portExtraDelay[port], c.extra[port]) << port;
  }
}

TEST_F(OutputDispatch, DelaysAddTheExtraDelayButANegativeDelayGoesAtOnce) {
  openPorts({0, 0});
  // Set by hand after opening, since two ports of equal latency get no extra delay. On port 0,
  // delay 0 then leaves at 30 and delay 5 at 35, while -1 skips the extra delay; port 1 still
  // sends its delay 5 at 5.
  portExtraDelay[0] = 30;
  platform::TimeMs t0 = fake->now();
  sendMidi(makeMidiMsg(0xB0, 7, 1), -1, 0);
  sendMidi(makeMidiMsg(0xB0, 7, 2), 0, 0);
  sendMidi(makeMidiMsg(0xB0, 7, 3), 5, 0);
  sendMidi(makeMidiMsg(0xB0, 7, 4), 5, 1);
  run(40);
  std::vector<Sent> expected = {{0, t0, makeMidiMsg(0xB0, 7, 1)},
                                {1, t0 + 5, makeMidiMsg(0xB0, 7, 4)},
                                {0, t0 + 30, makeMidiMsg(0xB0, 7, 2)},
                                {0, t0 + 35, makeMidiMsg(0xB0, 7, 3)}};
  EXPECT_EQ(sent(), expected);
}

// A delay as long as an int holds, as a score's note may ask for: the
// latency and the legato gap on top of it never wrap it into the past.
TEST_F(OutputDispatch, TheLongestDelayStaysLongWithTheLatencyAndLegatoOnTop) {
  openPorts({0, 0});
  portExtraDelay[0] = 30;
  legatoDelay = 10;
  doubleNoteOff = true;
  const platform::TimeMs t0 = fake->now();
  sendMidi(kNoteOn, INT_MAX, 0);
  sendMidi(kNoteOff, INT_MAX, 0);
  step(1000);
  EXPECT_EQ(sent(), std::vector<Sent>{});
  // This brings the clock to exactly INT_MAX ms after the sends. All three messages have to be due
  // by then, so the 30 ms of latency and 10 ms of legato are capped rather than added, and
  // messages due together keep their sending order.
  step(INT_MAX - 1000);
  std::vector<Sent> expected = {
      {0, t0 + INT_MAX, kNoteOn}, {0, t0 + INT_MAX, kNoteOff}, {0, t0 + INT_MAX, makeMidiMsg(0x80, 60, 0)}};
  EXPECT_EQ(sent(), expected);
}

TEST_F(OutputDispatch, OnlyTheLastHolderOfANoteSendsItsNoteOff) {
  openPorts({0});
  sendMidi(kNoteOn, 0, 0);
  sendMidi(kNoteOn, 0, 0);
  drainGuiMessages();
  // The count goes from 2 to 1, so the port gets nothing, yet the window is still told of the
  // note-off.
  sendMidi(kNoteOff, 0, 0);
  EXPECT_EQ(sentTo(0), (std::vector<MidiMsg>{kNoteOn, kNoteOn}));
  auto shown = drainGuiMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, kindNoteOff);
  sendMidi(kNoteOff, 0, 0);
  EXPECT_EQ(sentTo(0), (std::vector<MidiMsg>{kNoteOn, kNoteOn, kNoteOff}));
  EXPECT_EQ(heldNotes(60, 0), 0);
  // A stray note-off never takes the count below 0.
  sendMidi(kNoteOff, 0, 0);
  // Had the stray note-off taken the count to -1, this note-on would only bring it back to 0 and
  // the check for 1 would fail.
  sendMidi(kNoteOn, 0, 0);
  EXPECT_EQ(heldNotes(60, 0), 1);
}

// The legato delay postpones the release of the count, so it still stands at 2 when the second
// note-off arrives. That note-off must go out all the same, which means releases already on their
// way have to be taken into account; going by the count alone would leave the note sounding.
TEST_F(OutputDispatch, TwoHoldersReleasedWithinTheLegatoDelayStillStopTheNote) {
  openPorts({0});
  legatoDelay = 10;
  sendMidi(kNoteOn, 0, 0);
  sendMidi(kNoteOn, 0, 0);
  sendMidi(kNoteOff, 0, 0);
  sendMidi(kNoteOff, 0, 0);
  EXPECT_EQ(sentTo(0), (std::vector<MidiMsg>{kNoteOn, kNoteOn, kNoteOff}));
  run(30);
  EXPECT_EQ(heldNotes(60, 0), 0);
}

TEST_F(OutputDispatch, LegatoHoldsTheCountAndDoubleNoteOffFollowsOnMidiPortsOnly) {
  openPorts({0});
  makeAudioPortsAvailable({kSynthPort});
  legatoDelay = 10;
  doubleNoteOff = true;
  platform::TimeMs t0 = fake->now();
  sendMidi(kNoteOn, 0, kAllPorts);
  sendMidi(kNoteOff, 0, kAllPorts);
  // 15 ms falls between the second note-off at 10 and the release of the count at 20; the next 10
  // ms pass the release.
  run(15);
  EXPECT_EQ(heldNotes(60, 0), 1) << "released 20 ms after the note-off";
  run(10);
  EXPECT_EQ(heldNotes(60, 0), 0);
  std::vector<Sent> expected = {{0, t0, kNoteOn}, {0, t0, kNoteOff}, {0, t0 + 10, makeMidiMsg(0x80, 60, 0)}};
  EXPECT_EQ(sent(), expected);
  // The copy with velocity 0 is what the following port gets.
  EXPECT_EQ(audioPorts(), (std::vector<std::pair<int, MidiMsg>>{{5, kNoteOn}, {5, makeMidiMsg(0x80, 60, 0)}}));
}

TEST_F(OutputDispatch, TheWindowSeesEachMessageOnceWithItsScorePosition) {
  makeAudioPortsAvailable({kSynthPort});
  sendMidiOut(kNoteOn, 0, kAllPorts, 3, 7);
  auto shown = drainGuiMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].a, 3);
  EXPECT_EQ(shown[0].b, 7);
  // Now a MIDI port and the synth port both take the message, and the window must still show it
  // once.
  openPorts({0});
  sendMidiOut(makeMidiMsg(0x90, 61, 1), 0, kAllPorts, 4, 8);
  shown = drainGuiMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].a, 4);
  EXPECT_EQ(audioPorts().back(), std::make_pair(5, makeMidiMsg(0x90, 61, 1)));
}

TEST_F(OutputDispatch, UnavailableDisabledOrMutedPortsAreSkipped) {
  openPorts({0, 0, 0});
  // Channel 3 is closed on port 1 only, so 0x93 is held back there while 0x94 passes. Port 2 is
  // muted and gets neither.
  setPortChannelEnabled(3, 1, false);
  setPortMuteFlags({-1, -1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
  sendMidi(makeMidiMsg(0x93, 60, 100), 0, kAllPorts);
  sendMidi(makeMidiMsg(0x94, 60, 100), 0, kAllPorts);
  EXPECT_EQ(sentTo(0).size(), 2u);
  EXPECT_EQ(sentTo(1), std::vector<MidiMsg>{makeMidiMsg(0x94, 60, 100)});
  EXPECT_TRUE(sentTo(2).empty());
  setPortMuteFlags({-1, -1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1});
  sendMidi(makeMidiMsg(0x80, 1, 0), 0, 2);
  EXPECT_EQ(sentTo(2).size(), 1u);
  // No port took a note-off: its held count is released all the same.
  sendMidi(makeMidiMsg(0x95, 70, 1), 0, 9);
  // Port 9 is not open, but the note-on is counted anyway, so the note-off that follows has a
  // count to release.
  EXPECT_EQ(heldNotes(70, 5), 1);
  sendMidi(makeMidiMsg(0x85, 70, 1), 0, 9);
  EXPECT_EQ(heldNotes(70, 5), 0);
}

TEST_F(OutputDispatch, MutesAndDisabledChannelsKeepNotesFromStartingNeverFromStopping) {
  openPorts({0, 0, 0});
  const MidiMsg on = makeMidiMsg(0x93, 60, 100);
  struct Case {
    const char* what;
    MidiMsg silencer;
  } cases[] = {{"note-off", makeMidiMsg(0x83, 60, 0)},
               {"All Notes Off", makeMidiMsg(0xB3, 123, 0)},
               {"All Sound Off", makeMidiMsg(0xB3, 120, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case expects its first note-on on all three ports, so the mute and the disabled channel
    // of the case before must be gone.
    resetOutputPorts();
    loopback->clearSent();
    sendMidi(on, 0, kAllPorts);
    // A tuning's port restriction changes while the note sounds.
    setPortChannelEnabled(3, 1, false);
    setPortMuteFlags({-1, -1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    // The silencer has to reach port 1 despite its disabled channel and port 2 despite its mute,
    // or the note started there would hang.
    sendMidi(c.silencer, 0, kAllPorts);
    for (int port = 0; port < 3; ++port) EXPECT_EQ(sentTo(port), (std::vector<MidiMsg>{on, c.silencer})) << port;
    sendMidi(on, 0, kAllPorts);
    EXPECT_EQ(sentTo(1).size(), 2u) << "a new note still does not start on a disabled channel";
    EXPECT_EQ(sentTo(2).size(), 2u) << "nor on a muted port";
    // Port 0 did take the second note-on, so it is released before the next case.
    sendMidi(makeMidiMsg(0x83, 60, 0), 0, kAllPorts);
  }
}

TEST_F(OutputDispatch, NothingThatSilencesIsOvertakenByWhatItSilences) {
  const MidiMsg on = makeMidiMsg(0x90, 60, 100), off = makeMidiMsg(0x80, 60, 0), later = makeMidiMsg(0x90, 64, 100);
  const MidiMsg allSoundOff = makeMidiMsg(0xB0, 120, 0), allNotesOffCc = makeMidiMsg(0xB0, 123, 0);
  struct Send {
    MidiMsg msg;
    int delay;
    std::uint32_t after = 0;  // ms of clock before it is sent
  };
  // In the first case the counts run 1, 2, 1, 0: the third send is withheld, and the fourth goes
  // out and cancels the note-on due at 200. In the third case the note-on would be due at 130, but
  // All Notes Off leaves at 30 and removes it, while the later note leaves at 50 + 30 = 80. In the
  // last, the note-off would be due at 30 and is moved behind the note-on at 130.
  struct Case {
    const char* what;
    int extraDelay;
    std::vector<Send> sends;
    std::vector<MidiMsg> expected;
  } cases[] = {
      // Two holders: the other holder's note-on still waits when the last
      // holder's note-off goes out, and never sounds.
      {"last holder", 0, {{on, 200}, {on, 0}, {off, 50}, {off, 0}}, {on, off}},
      // A silencer cancels what it silences and cuts nothing struck after it.
      {"All Sound Off at once", 0, {{on, 1000}, {allSoundOff, 0}, {later, 0, 100}}, {allSoundOff, later}},
      {"All Notes Off on a delayed port", 30, {{on, 100}, {allNotesOffCc, 0}, {later, 0, 50}}, {allNotesOffCc, later}},
      // A note-off keeps its own time behind its note-on.
      {"note-off on a delayed port", 30, {{on, 100}, {off, 0}}, {on, off}},
  };
  openPorts({0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetOutputPorts();
    portExtraDelay[0] = c.extraDelay;
    loopback->clearSent();
    for (const Send& send : c.sends) {
      run(send.after);
      sendMidi(send.msg, send.delay, 0);
    }
    // Runs past the longest delay, 1000 ms, so a note-on that should have been cancelled would
    // show up here.
    run(1500);
    EXPECT_EQ(sentTo(0), c.expected);
    // Ends the later note where a case struck it. The 100 ms let the note-off leave even with 30
    // ms of port delay, before the next case clears the record.
    sendMidi(makeMidiMsg(0x80, 64, 0), 0, 0);
    run(100);
  }
}

// The clock thread takes due messages out, then sends them: a silencer
// sent in between must still come after them, even when every slot of the
// table waits.
TEST_F(OutputDispatch, ASilencerFollowsANoteOnAlreadyOnItsWayOut) {
  const MidiMsg on = makeMidiMsg(0x90, 60, 100), off = makeMidiMsg(0x80, 60, 0);
  const MidiMsg allNotesOffCc = makeMidiMsg(0xB0, 123, 0), otherOn = makeMidiMsg(0x90, 62, 100);
  struct Case {
    const char* what;
    std::vector<MidiMsg> onTheirWay;
    std::vector<MidiMsg> silencers;
    std::vector<MidiMsg> expected;
  } cases[] = {
      {"a note-off", {on}, {off}, {on, off}},
      {"All Notes Off", {on}, {allNotesOffCc}, {on, allNotesOffCc}},
      // One follower behind the drain ends both.
      {"All Notes Off behind two notes", {on, otherOn}, {allNotesOffCc}, {on, otherOn, allNotesOffCc}},
      // The note already has its follower: All Notes Off goes at once for
      // whatever else sounds.
      {"All Notes Off behind a note-off", {on}, {off, allNotesOffCc}, {allNotesOffCc, on, off}},
  };
  openPorts({0});
  for (bool full : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (full ? ", table full" : ""));
      resetOutputPorts();
      // Fillers wait 1000 ms, longer than a case lasts, and each case needs to start from an empty
      // table.
      delayedSendTable.clear();
      loopback->clearSent();
      for (MidiMsg msg : c.onTheirWay) sendMidi(msg, 10, 0);
      // The fillers are controls on channel 1, due long after the case ends, so the silencers on
      // channel 0 have nothing to cancel among them.
      if (full)
        while (delayedSendTable.waiting() < DelayedSendTable::kCapacity) sendMidi(makeMidiMsg(0xB1, 1, 0), 1000, 0);
      // Moves the time without running a clock cycle: the test plays the clock thread itself, so
      // that it can send the silencers between takeDue and sendToPort.
      fake->advance(10);
      std::array<DelayedSend, DelayedSendTable::kCapacity> taken;
      ASSERT_EQ(delayedSendTable.takeDue(fake->now(), taken), static_cast<int>(c.onTheirWay.size()));
      for (MidiMsg silencer : c.silencers) sendMidi(silencer, 0, 0);
      for (int i = 0; i < static_cast<int>(c.onTheirWay.size()); ++i) sendToPort(taken[i].msg, taken[i].port);
      // Ends the drain only after the taken messages have been sent; the followers that waited
      // behind it then leave in the next step.
      delayedSendTable.finishDrain();
      step(1);
      EXPECT_EQ(sentTo(0), c.expected);
    }
  }
  delayedSendTable.clear();
}

TEST_F(OutputDispatch, MalformedMessagesAreRefused) {
  openPorts({0});
  for (MidiMsg bad : {makeMidiMsg(0x90, 128, 100), makeMidiMsg(0x90, 60, 200), makeMidiMsg(0x40, 1, 1), MidiMsg{0},
                      makeMidiMsg(0xF0, 0, 0)})
    sendMidi(bad, 0, kAllPorts);
  EXPECT_TRUE(sentTo(0).empty());
  // Refusal comes before counting. A refused note-on that was counted would make a later note-off
  // look as if another holder remained.
  for (int count : heldNoteCount) ASSERT_EQ(count, 0);
  // A note-off's velocity is no reason to keep its note sounding.
  sendMidi(makeMidiMsg(0x90, 61, 100), 0, 0);
  // The velocity 200 is brought down to 127 and the note-off is sent, whereas the note-on with
  // velocity 200 above was refused.
  sendMidi(makeMidiMsg(0x80, 61, 200), 0, 0);
  EXPECT_EQ(sentTo(0), (std::vector<MidiMsg>{makeMidiMsg(0x90, 61, 100), makeMidiMsg(0x80, 61, 127)}));
  EXPECT_EQ(heldNotes(61, 0), 0);
  loopback->clearSent();
  // Pitch 0 is a note like any other.
  sendMidi(makeMidiMsg(0x90, 0, 100), 0, 0);
  sendMidi(makeMidiMsg(0x80, 0, 0), 0, 0);
  EXPECT_EQ(sentTo(0), (std::vector<MidiMsg>{makeMidiMsg(0x90, 0, 100), makeMidiMsg(0x80, 0, 0)}));
}

TEST_F(OutputDispatch, DueMessagesLeaveInTimeThenSchedulingOrder) {
  openPorts({0});
  // Slots freed by the first drain are taken by later messages: slot order
  // is no longer time order.
  sendMidi(makeMidiMsg(0xB0, 1, 1), 5, 0);
  sendMidi(makeMidiMsg(0xB0, 1, 2), 50, 0);
  step(10);
  sendMidi(kNoteOn, 30, 0);                  // slot 0, due at 40
  sendMidi(makeMidiMsg(0xB0, 1, 3), 20, 0);  // slot 2, due at 30
  sendMidi(kNoteOff, 30, 0);                 // slot 3, due at 40 after its note-on
  // This passes the due times 30, 40, 40 and 50 together. A drain in slot order would send the
  // note-on from slot 0 before the control due at 30.
  step(100);
  EXPECT_EQ(sentTo(0), (std::vector<MidiMsg>{makeMidiMsg(0xB0, 1, 1), makeMidiMsg(0xB0, 1, 3), kNoteOn, kNoteOff,
                                             makeMidiMsg(0xB0, 1, 2)}));
}

TEST_F(OutputDispatch, ANoteOffNeverOvertakesItsNoteOn) {
  openPorts({0});
  sendMidi(kNoteOn, 200, 0);
  // By its own delay the note-off would be due at 50, which is 150 ms before its note-on. Sent
  // then, it would leave the note sounding with nothing to end it.
  sendMidi(kNoteOff, 50, 0);
  run(300);
  EXPECT_EQ(sentTo(0), (std::vector<MidiMsg>{kNoteOn, kNoteOff}));
}

TEST_F(OutputDispatch, AKeyReleasedBeforeItsDelayedNoteCancelsIt) {
  openPorts({0});
  sendMidiOut(kNoteOn, 200, 0, 2, 9);
  sendMidiOut(makeMidiMsg(0x80, 60, 0), 150, 0, 2, 10);
  drainGuiMessages();
  // Removes both the waiting note-on and its note-off. The window gets a single note-off, carrying
  // the note-off's own score position 10, so the key does not stay shown as held.
  dropPendingNote(0, 60);
  auto shown = drainGuiMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, kindNoteOff);
  EXPECT_EQ(shown[0].b, 10);
  run(300);
  EXPECT_TRUE(sentTo(0).empty());
  // Latency-only entries (no delay of their own) are not cancelled.
  portExtraDelay[0] = 30;
  sendMidi(kNoteOn, 0, 0);
  dropPendingNote(0, 60);
  run(40);
  EXPECT_EQ(sentTo(0), std::vector<MidiMsg>{kNoteOn});
}

TEST_F(OutputDispatch, AFullTableDropsNoteOnsButNeverAReleaseOrAControl) {
  LogCapture log;
  openPorts({0});
  // Gives each waiting note-on its own pitch and channel: i = 133 is pitch 5 on channel 1. The
  // releases below can then be matched to exact entries.
  for (int i = 0; i < DelayedSendTable::kCapacity; ++i) sendMidi(makeMidiMsg(0x90 | (i / 128), i % 128, 1), 1000, 0);
  EXPECT_EQ(delayedSendTable.waiting(), DelayedSendTable::kCapacity);
  sendMidi(makeMidiMsg(0x90, 60, 100), 500, 0);  // dropped
  // One count comes from the filler with the same pitch and one from the dropped note-on, which is
  // counted although it never sounds.
  EXPECT_EQ(heldNotes(60, 0), 2);
  sendMidi(makeMidiMsg(0xB0, 64, 0), 500, 0);   // at once
  sendMidi(makeMidiMsg(0x81, 5, 0), 500, 0);    // at once, and its waiting note-ons go
  sendMidi(makeMidiMsg(0xB2, 123, 0), 500, 0);  // at once, and the waiting note-ons of channel 2 go
  EXPECT_EQ(sentTo(0),
            (std::vector<MidiMsg>{makeMidiMsg(0xB0, 64, 0), makeMidiMsg(0x81, 5, 0), makeMidiMsg(0xB2, 123, 0)}));
  run(1001);
  std::vector<MidiMsg> all = sentTo(0);
  EXPECT_EQ(std::count(all.begin(), all.end(), makeMidiMsg(0x91, 5, 1)), 0);
  EXPECT_EQ(std::count(all.begin(), all.end(), makeMidiMsg(0x90, 60, 100)), 0);
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](MidiMsg m) { return midiMsgStatus(m) == 0x92; }), 0);
  // The three messages sent at once, plus the fillers less the one cancelled by the note-off and
  // the 128 pitches of channel 2 cancelled by All Notes Off.
  EXPECT_EQ(all.size(), 3u + DelayedSendTable::kCapacity - 1 - 128);
  // The table has room again for this message. The warning is looked for after it and must report
  // the one dropped note-on, not the release or the controls that went out at once.
  sendMidi(makeMidiMsg(0xB0, 1, 0), 5, 0);
  EXPECT_EQ(log.count(wxLOG_Warning, "Delayed-send table full: 1 note-ons dropped"), 1);
}

TEST_F(OutputDispatch, TheClockCycleDrainsTheTable) {
  initClockState();
  openPorts({0});
  sendMidi(kNoteOn, 30, 0);
  // One millisecond short of the delay the tick must leave the message waiting; at exactly 30 ms
  // it counts as due.
  fake->advance(29);
  timerTick();
  EXPECT_TRUE(sentTo(0).empty());
  fake->advance(1);
  timerTick();
  EXPECT_EQ(sentTo(0), std::vector<MidiMsg>{kNoteOn});
}

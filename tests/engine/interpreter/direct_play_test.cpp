/*
 * Checks the path of a key that is played straight through: recognisers and triggers see it first
 * and may consume it, then the thru mode, transposition, mixer and random variation shape what is
 * sent. The tests inject MIDI messages, run the engine and compare what comes out. Tempo, clock
 * output and recognisers are engine-wide settings, so the tests set those they need.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/interpreter/event_dispatcher.h"
#include "engine/interpreter/velocity_curves.h"
#include "engine/status_message.h"
#include "tests/support/midi_input_fixture.h"

namespace {
class DirectPlay : public MidiInputTest {
 protected:
  DirectPlay() {
    cancelThruEcho();
    user().zeroalea = 1;
  }
};

// The low four bits of the status byte carry the channel, so it must be 0 to 15.
MidiMsg on(int channel, int pitch, int velocity) { return makeMidiMsg(0x90 | channel, pitch, velocity); }
MidiMsg off(int channel, int pitch, int velocity) { return makeMidiMsg(0x80 | channel, pitch, velocity); }
}  // namespace

TEST_F(DirectPlay, ThruModesAndTransposition) {
  struct Case {
    int mode, transpose;
    std::vector<MidiMsg> sounded;
  } cases[] = {{0, 2, {}}, {1, 2, {on(3, 60, 100)}}, {2, 2, {on(3, 62, 100)}}, {2, -70, {}}, {2, 70, {}}};
  // Mode 0 sends nothing, mode 1 sends the key as played and mode 2 transposes it. In mode 2, 60 -
  // 70 = -10 and 60 + 70 = 130 leave the MIDI range, so those notes are dropped.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.transpose);
    hardware().thru[3] = c.mode;
    user().transpose = c.transpose;
    EXPECT_EQ(play({on(3, 60, 100)}), c.sounded);
    play({off(3, 60, 0)});
  }
}

TEST_F(DirectPlay, AKeyReleasedAfterATranspositionStopsThePitchThatSounded) {
  user().transpose = 2;
  play({on(0, 60, 100)});
  setTransposition(5, true);
  // The key sounded as 60 + 2 = 62. Applying the new transposition to the release would stop 65
  // and leave 62 hanging.
  EXPECT_EQ(play({off(0, 60, 64)}), std::vector<MidiMsg>{off(0, 62, 64)});
  EXPECT_EQ(drainGuiMessages().back().code, GUI_MIDI_OUT);
}

TEST_F(DirectPlay, HumanisedNotesVaryAndTheirNoteOffsFollowTheVelocitySent) {
  user().zeroalea = 0;
  user().params.randomdelay.effective = 300;
  user().params.randomvol.effective = 20;
  std::srand(7);
  bool delayed = false, varied = false;
  for (int pitch = 60; pitch < 80; ++pitch) {
    SCOPED_TRACE(pitch);
    loopback->clearSent();
    platform::TimeMs pressed = fake->now();
    inject(on(0, pitch, 100));
    runEngine();
    // One millisecond more than the longest delay, so the note has gone out before it is counted.
    run(301);
    ASSERT_EQ(sent().size(), 1u);
    int delay = platform::msUntil(pressed, sent()[0].time);
    int velocity = midiMsgData2(sent()[0].msg);
    EXPECT_GE(delay, 0);
    EXPECT_LE(delay, 300);
    // A variation of 20 moves the velocity by at most 19 either way: 100 - 19 = 81 and 100 + 19 =
    // 119.
    EXPECT_GE(velocity, 81);
    EXPECT_LE(velocity, 119);
    delayed |= delay > 0;
    varied |= velocity != 100;
    // The release's velocity scaled as the note's was.
    EXPECT_EQ(play({off(0, pitch, 64)}),
              std::vector<MidiMsg>{off(0, pitch, scaleByCurveFactor(64, velocity * 64 / 100))});
  }
  EXPECT_TRUE(delayed);
  EXPECT_TRUE(varied);
}

TEST_F(DirectPlay, ProgrammesAndPedalsAreNeverPlayedDirectly) {
  EXPECT_TRUE(play({makeMidiMsg(0xC0, 5, 0), makeMidiMsg(0xB0, 64, 127), makeMidiMsg(0xB0, 64, 0)}).empty());
}

TEST_F(DirectPlay, VelocityFollowsTheMixerAndStaysANoteOn) {
  // Volumes count in 64ths, so 100 * 32 / 64 = 50. At volume 0 the velocity stops at 1, because a
  // note-on of velocity 0 means note-off in MIDI. The track's volume joins in once mixthru is set.
  user().maitre = 32;  // half
  EXPECT_EQ(play({on(0, 60, 100)}), std::vector<MidiMsg>{on(0, 60, 50)});
  play({off(0, 60, 0)});
  user().maitre = 0;
  EXPECT_EQ(play({on(0, 61, 100)}), std::vector<MidiMsg>{on(0, 61, 1)});
  play({off(0, 61, 0)});
  user().maitre = 64;
  hardware().mixthru = 1;
  user().trackVolume[0] = 32;
  EXPECT_EQ(play({on(0, 62, 100)}), std::vector<MidiMsg>{on(0, 62, 50)});
}

TEST_F(DirectPlay, TranspositionTriggersMoveTheTransposeAndConsumeTheKey) {
  user().transposeup.note.pitch = 36;
  user().transposedown.note.pitch = 37;
  user().transpose = 0;
  EXPECT_TRUE(play({on(0, 36, 100)}).empty());
  EXPECT_EQ(user().transpose, 1);
  EXPECT_EQ(statusMessage(), "Transpose +1/2 ton");
  play({on(0, 37, 100), on(0, 37, 100)});
  EXPECT_EQ(user().transpose, -1);
  auto shown = drainGuiMessages();
  // One message per step: one up and two down.
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const GuiMessage& m) { return m.code == GUI_TRANSPOSITION; }),
            3);
  // A release passes the triggers too but only releases notes.
  EXPECT_TRUE(play({off(0, 36, 0)}).empty());
  EXPECT_EQ(user().transpose, -1);
}

TEST_F(DirectPlay, SelectorsConsumeUnlessTheyLetTheKeyThrough) {
  static bool letThrough;
  recognisers().selectStyle = [](DispatchContext& event) {
    if (event.pitchCode != 48) return false;
    event.passToDirectPlay = letThrough;
    return true;
  };
  recognisers().selectCell = [](DispatchContext& event) {
    // The first note of a two-note trigger: matched, nothing consumed.
    if (event.pitchCode == 50) event.triggerMatched = true;
    return false;
  };
  letThrough = false;
  // A recogniser that returns true consumes the key unless it sets passToDirectPlay. Returning
  // false with triggerMatched set, as for 50, silences the key too. Key 52 matches neither and
  // plays.
  EXPECT_TRUE(play({on(0, 48, 100)}).empty());
  letThrough = true;
  EXPECT_EQ(play({on(0, 48, 90)}), std::vector<MidiMsg>{on(0, 48, 90)});
  EXPECT_TRUE(play({on(0, 50, 100)}).empty());
  EXPECT_EQ(play({on(0, 52, 100)}), std::vector<MidiMsg>{on(0, 52, 100)});
}

TEST_F(DirectPlay, TapTempoArithmetic) {
  // An interval outside 400 to 1000 is brought in by small factors: 1500 / 2 = 750, 250 * 2 = 500,
  // and in a compound metre 150 * 3 = 450 and 90 * 6 = 540. The folding is limited: 50 and 9000
  // give 0, although 50 * 8 = 400 would fit.
  struct Case {
    int interval;
    bool simple;
    int tempo;
  } cases[] = {{600, true, 600}, {1500, true, 750},  {250, true, 500}, {90, false, 540}, {50, true, 0},
               {400, true, 400}, {1000, true, 1000}, {9000, true, 0},  {150, false, 450}};
  for (const Case& c : cases) EXPECT_EQ(tempoFromTap(c.interval, 400, 1000, c.simple), c.tempo) << c.interval;
}

TEST_F(DirectPlay, TapsSetTheTempoTheClockAndTheMasterVolume) {
  user().taptempo.note.pitch = 40;
  user().volumetempo = 1;
  hardware().clockout = 1;
  currentTempoRecord.min = 400;
  currentTempoRecord.max = 1000;
  currentMeterSimple = true;
  tempoMsPerBeat = 500;
  // The first tap just starts the timing. The second, 1500 ms later, folds to 750 and its velocity
  // of 80 becomes the master volume, as volumetempo is set.
  play({on(0, 40, 90)});
  fake->advance(1500);
  EXPECT_TRUE(play({on(0, 40, 80)}).empty());
  EXPECT_EQ(tempoMsPerBeat, 750);
  EXPECT_TRUE(playerTempoSet);
  EXPECT_EQ(user().maitre, 80);
  EXPECT_TRUE(clockOutputEnabled);
  // With an incoming clock the tap is no tap: the key plays.
  hardware().clockin = 1;
  EXPECT_EQ(play({on(0, 40, 80)}).size(), 1u);
  resetMidiClockOutput();
}

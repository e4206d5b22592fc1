// Port 5 over the real synthesiser with a font of sines written by the test,
// rendered offline: what sounds, on which channel, at which pitch.

#include "engine/audio/synth_port.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/midi/channel_messages.h"
#include "platform/midi/midi_ports.h"
#include "tests/engine/audio/synth_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/tone_measure.h"

namespace {
// Key 69 is the A of 440 Hz. The output holds two samples per frame, so half its size is the
// number of frames: 24000 for half a second at 48000.
TEST_F(SynthPortTest, ANoteSoundsThroughTheMixerAndStops) {
  ASSERT_TRUE(open());
  EXPECT_TRUE(portAvailable(kSynthPort));
  pull(0.1);
  send(0x90, 69, 100);
  std::vector<float> on = pull(0.5);
  EXPECT_GT(rms(on, 2, 0, static_cast<int>(on.size() / 2)), 0.003);
  // Measured from frame 2400 on, which leaves out the first 50 ms, where the note is still
  // starting.
  EXPECT_NEAR(zeroCrossingHertz(on, 2, 0, 2400, 24000, kRate), 440, 3);
  send(0x80, 69, 0);
  // Gives the released note 0.2 s to die away before the silence is measured.
  pull(0.2);
  std::vector<float> off = pull(0.2);
  EXPECT_LT(rms(off, 2, 0, static_cast<int>(off.size() / 2)), 1e-5);
}

// The harmonics lie 12, 19, 24 and 28 keys above the note, and the next, 31, stays out where it
// reaches 100: key 70 gives 82, 89, 94 and 98, but not 101. Their velocity is the note's times the
// level over 128, rounded down: 100 * 64 / 128 = 50, 100 * 127 / 128 = 99, and 1 * 64 / 128 = 0,
// which starts none. They sound 16 channels above the played one.
TEST_F(SynthPortTest, HarmonicsSoundOnTheShadowChannelBelowOneHundred) {
  struct Case {
    const char* what;
    int level, bankOffset;
    int levelControl;  // a controller 112 before the note; -1 none
    int pitch, velocity;
    std::vector<int> harmonics;
    int harmonicVelocity;
  };
  const Case cases[] = {
      {"note 70", 64, 0, -1, 70, 100, {82, 89, 94, 98}, 50},
      {"note 88 reaches 100 at once", 64, 0, -1, 88, 100, {}, 0},
      {"velocity 1 at level 64 is silent", 64, 0, -1, 60, 1, {}, 0},
      {"in 128ths of the velocity", 127, 0, -1, 70, 100, {82, 89, 94, 98}, 99},
      {"a negative bank offset turns them off", 64, -1, -1, 70, 100, {}, 0},
      {"level 0 turns them off", 0, 0, -1, 70, 100, {}, 0},
      {"controller 112 sets the level", 0, 0, 32, 70, 100, {82, 89, 94, 98}, 25},
      {"controller 112 at 0 turns them off", 64, 0, 0, 70, 100, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opened anew for each case, so that a level set by controller 112 does not carry over into
    // the next.
    ASSERT_TRUE(open(c.level, c.bankOffset));
    if (c.levelControl >= 0) send(0xB0, 112, c.levelControl);
    send(0x90, c.pitch, c.velocity);
    EXPECT_EQ(synthNotesOn(0), (std::vector<SoundingNote>{{0, c.pitch, c.velocity}}));
    std::vector<SoundingNote> expected;
    for (int pitch : c.harmonics) expected.push_back({16, pitch, c.harmonicVelocity});
    EXPECT_EQ(synthNotesOn(16), expected);
    closeAllPorts();
  }
}

// The harmonics take their programme from the played bank moved by the
// offset: where that bank lacks it, they have nothing to sound.
TEST_F(SynthPortTest, HarmonicsPlayFromTheBankMovedByTheOffset) {
  // With the offset 2 and bank 1 played, the harmonics look for programme 7 in bank 3. The played
  // note has to sound in all three cases, even where its harmonics cannot.
  struct Case {
    const char* what;
    std::vector<TinyPreset> presets;
    int bankOffset;
    bool harmonicsSound;
  };
  const Case cases[] = {
      {"the moved bank has the programme", {{1, 7}, {3, 7}}, 2, true},
      {"only the played bank has it", {{1, 7}}, 2, false},
      {"no offset: the played bank", {{1, 7}}, 0, true},
  };
  const std::string font = folder.file("banks.sf2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same path is written again for each case, after the port that used the previous font was
    // closed.
    writeTinySoundfont(font, c.presets);
    ASSERT_TRUE(open(64, c.bankOffset, font));
    // The bank select comes before the programme change, since in MIDI it takes effect with the
    // next programme change on that channel.
    send(0xB1, 0, 1);
    send(0xC1, 7, 0);
    send(0x91, 60, 100);
    EXPECT_EQ(synthNotesOn(1), (std::vector<SoundingNote>{{1, 60, 100}}));
    EXPECT_EQ(synthNotesOn(17).size(), c.harmonicsSound ? 6u : 0u);
    closeAllPorts();
  }
}

// Values above 0 go on as 127, even 1 and 63, which lie below the usual MIDI switching point of
// 64. The 0 stands last, so that it has to replace a 127 already set.
TEST_F(SynthPortTest, TheDamperReachesTheSynthesiserFullyDownOrUp) {
  ASSERT_TRUE(open(0, 0));
  const struct { int value, sent; } cases[] = {{1, 127}, {63, 127}, {127, 127}, {0, 0}};
  for (const auto& c : cases) {
    send(0xB0, 64, c.value);
    EXPECT_EQ(controller(0, 64), c.sent) << c.value;
  }
}

// The shadow of channel 3 is 19. Whether it gets the volume depends on the level alone: the offset
// -1 silences the harmonics but the copy still happens, while level 0 stops the copy.
TEST_F(SynthPortTest, VolumeReachesTheShadowChannelWheneverTheLevelIsSet) {
  ASSERT_TRUE(open(64, -1));
  send(0xB3, 7, 90);
  send(0xB3, 10, 30);
  EXPECT_EQ(controller(3, 7), 90);
  EXPECT_EQ(controller(3, 10), 30);
  EXPECT_EQ(controller(19, 7), 90) << "copied while the level is above 0, even with the harmonics off";
  closeAllPorts();
  ASSERT_TRUE(open(0, 0));
  send(0xB3, 7, 90);
  EXPECT_EQ(controller(19, 7), 100) << "level 0: the shadow keeps the opening's volume";
}

TEST_F(SynthPortTest, TheDamperPressedInSilenceWaitsForTheNextNote) {
  ASSERT_TRUE(open());
  send(0xB0, 7, 127);
  // The damper going up takes the shadow channel's volume down to 0, which is the state the next
  // press has to leave alone while nothing sounds.
  send(0xB0, 64, 0);
  EXPECT_EQ(controller(16, 7), 0);
  send(0xB0, 64, 127);
  EXPECT_EQ(controller(16, 7), 0) << "nothing sounds: the harmonics stay down";
  send(0x90, 60, 100);
  EXPECT_EQ(controller(16, 7), 127) << "full volume, full pedal: 127, not 128";
}

// No controller 7 is sent here, so the shadow's volume can only come from the opening.
TEST_F(SynthPortTest, TheHarmonicsStartAtTheVolumeTheOpeningSets) {
  ASSERT_TRUE(open());
  send(0xB0, 64, 127);
  send(0x90, 60, 100);
  EXPECT_EQ(controller(16, 7), 100) << "the opening's volume of 100, full pedal";
}

// The damper goes up on channel 0 alone, yet the harmonics of channel 2, on 18, have to end too.
// The harmonics channels share one release, whichever channel's pedal causes it.
TEST_F(SynthPortTest, TheDamperReleaseStopsEveryHarmonicsChannel) {
  ASSERT_TRUE(open());
  send(0x90, 60, 100);
  send(0x92, 50, 100);
  ASSERT_FALSE(synthNotesOn(16).empty());
  ASSERT_FALSE(synthNotesOn(18).empty());
  send(0xB0, 64, 0);
  for (const SoundingNote& note : synthNotes()) EXPECT_LT(note.channel, 16) << note.channel << " " << note.key;
  EXPECT_EQ(synthNotesOn(0).size(), 1u) << "the played note is not a harmonic";
}

TEST_F(SynthPortTest, AllSoundOffAndAllNotesOffStopTheHarmonicsToo) {
  for (int controller : {120, 123}) {
    SCOPED_TRACE(controller);
    ASSERT_TRUE(open());
    send(0x90, 60, 100);
    // Makes sure that harmonics did sound, so that their absence below means something.
    ASSERT_FALSE(synthNotesOn(16).empty());
    send(0xB0, controller, 0);
    pull(0.05);  // the voices cut off end in the render
    EXPECT_TRUE(synthNotesOn(0).empty());
    EXPECT_TRUE(synthNotesOn(16).empty()) << "the shadow channel";
    closeAllPorts();
  }
}

// The press marks the keys down at that moment, 60 and 64, and their releases are held back until
// the pedal goes up. Key 67 is struck after the press and ends as usual. Level 0 keeps harmonics
// out of the picture.
TEST_F(SynthPortTest, SostenutoHoldsTheKeysDownAtThePressUntilItsRelease) {
  ASSERT_TRUE(open(0, 0));
  send(0x90, 60, 100);
  send(0x90, 64, 100);
  send(0xB0, 66, 127);
  send(0x80, 60, 0);
  send(0x90, 67, 100);
  send(0x80, 67, 0);
  // Pressed again with key 60 up: a press must not forget it.
  send(0xB0, 66, 127);
  send(0x80, 64, 0);
  EXPECT_EQ(synthNotesOn(0), (std::vector<SoundingNote>{{0, 60, 100}, {0, 64, 100}}));
  send(0xB0, 66, 0);
  EXPECT_TRUE(synthNotesOn(0).empty());
  // After the pedal's release key 60 must be an ordinary key again: it sounds with its new
  // velocity of 90 and stops at its own release.
  send(0x90, 60, 90);
  EXPECT_EQ(synthNotesOn(0), (std::vector<SoundingNote>{{0, 60, 90}}));
  send(0x80, 60, 0);
  EXPECT_TRUE(synthNotesOn(0).empty());
}

// Key 60 is marked while the pedal is down, and allNotesOff then ends the note itself. The mark
// has nothing left to hold and must go with it.
TEST_F(SynthPortTest, AllNotesOffForgetsTheSostenutoMarks) {
  ASSERT_TRUE(open(0, 0));
  send(0x90, 60, 100);
  send(0xB0, 66, 127);
  allNotesOff();
  EXPECT_TRUE(synthNotesOn(0).empty());
  send(0xB0, 66, 0);
  send(0x90, 60, 100);
  send(0x80, 60, 0);
  EXPECT_TRUE(synthNotesOn(0).empty()) << "a mark left over would swallow this release";
}

// What counts is whether the font has the preset, not how many it has: the sparse font has three
// presets, yet 100 is accepted and 50 is not. A refused change leaves programme 0 in place.
TEST_F(SynthPortTest, AProgrammeChangeNeedsItsPreset) {
  struct Case {
    const char* what;
    bool sparse;
    int programme;
    int expected;
  };
  const Case cases[] = {
      {"a full font's last programme", false, 127, 127},
      {"past a full font", false, 128, 0},
      {"past a sparse font's count, but there", true, 100, 100},
      {"missing from a sparse font", true, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(open(64, 0, c.sparse ? sparseFont : fullFont));
    // Goes straight to sendToSynth and not through the fixture's send, so the port's own check is
    // what meets the programme number 128.
    sendToSynth(makeMidiMsg(0xC1, c.programme, 0));
    EXPECT_EQ(synthStream()->programme(1), c.expected);
    EXPECT_EQ(synthStream()->programme(17), c.expected) << "the shadow channel follows";
    closeAllPorts();
  }
}

// A fine tuning of 8192 would be a full semitone, so 4096 is 50 cents: 440 * 2^(50/1200) = 452.9.
// A bend of 16383 is 8191 of 8192 steps up: nearly two semitones by default (493.9), and with
// range 12 just short of the octave at 880.
TEST_F(SynthPortTest, FineTuningAndBendRangeReachTheSynthesiser) {
  struct Case {
    const char* what;
    int fineTune;
    int bendRange;
    int bend;
    bool resetControllers;
    double hertz;
  };
  const Case cases[] = {
      {"untouched", 0, -1, 8192, false, 440.0},
      {"fine tuning +50 cents", 4096, -1, 8192, false, 452.9},
      {"the fine tuning outlives a reset of the controllers", 4096, -1, 8192, true, 452.9},
      {"bend up, default range", 0, -1, 16383, false, 493.9},
      {"bend up, range 12", 0, 12, 16383, false, 879.9},
      {"a reset of the controllers centres the bend", 0, 12, 16383, true, 440.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(open(0, 0));
    ASSERT_TRUE(sendFineTuning(kSynthPort, c.fineTune, 0));
    if (c.bendRange >= 0) sendPitchBendRange(0, c.bendRange);
    // The 14-bit bend travels as two 7-bit halves, the low one first: 8192, the centre, becomes 0
    // and 64.
    send(0xE0, c.bend & 127, c.bend >> 7);
    if (c.resetControllers) send(0xB0, 121, 0);
    send(0x90, 69, 100);
    std::vector<float> out = pull(1.0);
    // The first half second is left out. One percent of 440 is 4.4 Hz, well below the 12.9 Hz that
    // the fine tuning makes, so the cases cannot be mistaken for each other.
    EXPECT_NEAR(zeroCrossingHertz(out, 2, 0, 24000, 48000, kRate), c.hertz, c.hertz * 0.01);
    closeAllPorts();
  }
}

TEST_F(SynthPortTest, OpeningReportsTheFontAndWhatFails) {
  {
    LogCapture log;
    ASSERT_TRUE(open());
    EXPECT_EQ(soundfontPresetCount(), 128);
    EXPECT_EQ(log.count(wxLOG_Info, "name : Sines"), 1);
    EXPECT_EQ(log.count(wxLOG_Info, "copyright : nobody"), 1);
    EXPECT_EQ(log.count(wxLOG_Info, "Sounfount avec 128 programmes"), 1);
    EXPECT_FALSE(loadSoundfont(""));
    EXPECT_EQ(soundfontPresetCount(), 0);
    // Another font can be loaded while the port stays open, and the preset count follows it.
    EXPECT_TRUE(loadSoundfont(sparseFont));
    EXPECT_EQ(soundfontPresetCount(), 3);
    closeAllPorts();
    EXPECT_EQ(log.count(wxLOG_Info, "Port Bass Midi ferme"), 1);
  }
  {
    LogCapture log;
    std::string notAFont = folder.file("not.sf2");
    writeSineFile(notAFont, 44100, {440}, 0.1);
    ASSERT_TRUE(open(64, 0, notAFont)) << "a font that fails leaves the port open";
    EXPECT_EQ(log.count(wxLOG_Error, "FontInit soundfount failed"), 1);
    send(0x90, 69, 100);
    // The port takes the note, but without a font there is nothing to play it.
    EXPECT_TRUE(synthNotes().empty());
    closeAllPorts();
  }
  {
    LogCapture log;
    // Called directly, without the initAudio that the fixture's open() runs first.
    EXPECT_FALSE(openSynthPort(fullFont, 0, 64, 0, 127)) << "no audio output";
    EXPECT_EQ(log.count(wxLOG_Error, ""), 0) << "the output's own failure is the one told";
    EXPECT_FALSE(portAvailable(kSynthPort));
    // Without the port there is no stream. The fixture's synthNotes() and controller() use this
    // pointer unchecked, so they need an open port.
    EXPECT_EQ(synthStream(), nullptr);
  }
}

// Senders on several threads at once, the render on another: under the
// thread sanitizer, any table or call left unguarded shows as a race. The
// senders wait for a render now and then, as players do: a synthesiser
// whose render stalls for good drops what it is sent. The first sender
// plays as from an input, so that its sends wait for their frames in the
// render while the others' go straight in.
TEST_F(SynthPortTest, SendsFromSeveralThreadsKeepThePortConsistent) {
  ASSERT_TRUE(open());
  std::atomic<bool> done{false};
  std::atomic<int> renders{0};
  std::thread render([&] {
    while (!done) {
      pull(0.01);
      ++renders;
    }
  });
  std::vector<std::thread> senders;
  // Each sender plays a channel of its own, but they still meet: a damper release on one channel
  // stops the harmonics of the others too.
  for (int channel = 0; channel < 3; ++channel) {
    senders.emplace_back([this, channel, &renders] {
      for (int round = 0; round < 200; ++round) {
        // Every tenth round spins until the render counter moves, which needs the render thread to
        // be still running.
        if (round % 10 == 0)
          for (int seen = renders; renders == seen;) std::this_thread::yield();
        platform::MicroTime now = audio.offline->momentOfFrame(audio.offline->framesRendered());
        // Lasts for one round, so the four messages below share a moment. Only channel 0 gets a
        // real one; the others get 0.
        platform::midi::AnswerScope answering(channel == 0 ? now : 0);
        int pitch = 40 + round % 40;
        sendToSynthPort(makeMidiMsg(0x90 | channel, pitch, 100));
        sendToSynthPort(makeMidiMsg(0xB0 | channel, 64, round % 2 ? 127 : 0));
        sendToSynthPort(makeMidiMsg(0xB0 | channel, 66, round % 3 ? 127 : 0));
        sendToSynthPort(makeMidiMsg(0x80 | channel, pitch, 0));
      }
      // Round 199 leaves both pedals down, since 199 % 2 and 199 % 3 are both 1. The sostenuto is
      // let go here, and controller 123 then ends what still sounds.
      sendToSynthPort(makeMidiMsg(0xB0 | channel, 66, 0));
      sendToSynthPort(makeMidiMsg(0xB0 | channel, 123, 0));
    });
  }
  // The senders are joined before done is set: if the render thread stopped first, a sender
  // waiting for the next render would spin for good.
  for (std::thread& sender : senders) sender.join();
  done = true;
  render.join();
  // Released voices leave once rendered to their end. What is heard
  // decides: under load the library's own list of voices may keep one that
  // its render has already finished.
  pull(0.1);
  std::vector<float> after = pull(0.1);
  EXPECT_LT(rms(after, 2, 0, static_cast<int>(after.size() / 2)), 1e-6);
}
}  // namespace

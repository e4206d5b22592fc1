// Port 6 on a 440 Hz tone fed to the low-latency device's first input:
// what pitch and level come out of the output after the notes.

#include "engine/audio/audio_instrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/engine_steps.h"
#include "engine/midi/midi_options.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/support/tone_measure.h"

namespace {
// Has to equal the rate AudioTest opens the offline device with by default, since both the tone
// and the measured frequency are computed from it.
constexpr double kRate = 48000;

class AudioInstrument : public AudioTest {
 protected:
  // The bend range is a global that outlives the fixture, and one case below sets it to 12, so it
  // is put back for whichever test runs next.
  ~AudioInstrument() override { pitchBendRange[0] = 2; }

  // Input 0 on device channel 0, reference pitch 60, played on channel 0.
  bool openInstrument(int referenceChannel) {
    AudioInputRows rows = noInputs();
    rows.inputChannel[0] = 0;
    rows.playChannel[0] = 0;
    rows.referencePitch[0] = 60;
    rows.referenceChannel[0] = referenceChannel;
    return open(0, rows);
  }
  static void send(int status, int data1, int data2) { sendToAudioInstrument(makeMidiMsg(status, data1, data2)); }
  // Plays `seconds` of the tone through the output.
  std::vector<float> play(double seconds) {
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<float> tone(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
      tone[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * (fed_ + i) / kRate));
    // Counting on across calls keeps the sine's phase continuous, so consecutive plays join
    // without a jump that would disturb the measurement.
    fed_ += frames;
    offline->feedInput(0, tone);
    return offline->pull(frames);
  }
  // The tone's frequency over the last half second of a second played.
  double hertz() {
    std::vector<float> out = play(1.0);
    // The first 24000 frames are left out, so only the second half of the output counts towards
    // the pitch.
    return zeroCrossingHertz(out, 2, 0, 24000, 48000, kRate);
  }

 private:
  long fed_ = 0;
};

TEST_F(AudioInstrument, NotesRepitchTheInputAgainstTheReference) {
  // The expected shift is played note minus reference, plus bend. Note 67 over 60 gives 7
  // semitones, about 659 Hz; moving the reference to 64 leaves 3, about 523 Hz. On a shared
  // channel note 67 is its own reference, hence 0. Bend bytes 127, 127 make 16383, which is 8191
  // above the centre 8192, so nearly the full range.
  struct Case {
    const char* what;
    int referenceChannel;
    std::vector<MidiMsg> sent;
    double semitones;
    int bendRange = 2;
  };
  const Case cases[] = {
      {"note 67 over reference 60", 1, {makeMidiMsg(0x90, 67, 100)}, 7},
      {"a reference note moves the reference", 1, {makeMidiMsg(0x90, 67, 100), makeMidiMsg(0x91, 64, 100)}, 3},
      {"reference and play on one channel", 0, {makeMidiMsg(0x90, 67, 100)}, 0},
      {"a reference before any note leaves the input as it is", 1, {makeMidiMsg(0x91, 48, 100)}, 0},
      {"a bend before any note, applied from the next",
       1,
       {makeMidiMsg(0xE0, 127, 127), makeMidiMsg(0x90, 60, 100)},
       2 * 8191.0 / 8192},
      {"a bend with the range of its channel",
       1,
       {makeMidiMsg(0x90, 60, 100), makeMidiMsg(0xE0, 127, 127)},
       12 * 8191.0 / 8192,
       12},
      {"a note-off leaves the pitch", 1, {makeMidiMsg(0x90, 67, 100), makeMidiMsg(0x80, 67, 0)}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(openInstrument(c.referenceChannel));
    pitchBendRange[0] = c.bendRange;
    for (MidiMsg msg : c.sent) sendToAudioInstrument(msg);
    // The tolerance is 6.6 Hz, while a semitone around 440 Hz is about 25 Hz, so a pitch one
    // semitone off fails.
    EXPECT_NEAR(hertz(), 440 * std::exp2(c.semitones / 12), 440 * 0.015);
    // Each row reopens the instrument, so notes, bends and references from one row don't carry
    // into the next.
    closeAudio();
  }
}

TEST_F(AudioInstrument, AllNotesOffBringsTheInputBack) {
  ASSERT_TRUE(openInstrument(1));
  send(0xE0, 127, 127);
  send(0x90, 67, 100);
  // Note 67 alone would give about 659 Hz; with a bend of two semitones it is about 740 Hz, so
  // passing 700 shows that both took effect.
  ASSERT_GT(hertz(), 700);
  engineSteps().stopAudioNotes();
  EXPECT_NEAR(hertz(), 440, 440 * 0.015);
  // Were note 67 still current, a reference of 48 would raise the tone by 19 semitones. With no
  // note it has nothing to shift.
  send(0x91, 48, 100);
  EXPECT_NEAR(hertz(), 440, 440 * 0.015) << "no current pitch again";
}

TEST_F(AudioInstrument, VelocityVolumeAndPanSetTheLevel) {
  ASSERT_TRUE(openInstrument(1));
  auto levels = [&] {
    std::vector<float> out = play(0.5);
    double left = 0, right = 0;
    // Skips the first 12000 of 24000 frames. The sums are not divided by the frame count, as only
    // ratios between equally long measurements are used.
    for (std::size_t i = 12000; i < out.size() / 2; ++i) {
      left += out[2 * i] * out[2 * i];
      right += out[2 * i + 1] * out[2 * i + 1];
    }
    return std::pair{std::sqrt(left), std::sqrt(right)};
  };
  send(0x90, 60, 127);
  auto [full, fullRight] = levels();
  ASSERT_GT(full, 0);
  EXPECT_NEAR(fullRight / full, 1, 0.01) << "one input sits in the middle";
  struct Case {
    MidiMsg msg;
    double left, right;  // of the level at velocity 127, pan 64
  };
  // The rows run on one open instrument and build on each other. Volume 127 restores the full
  // level after velocity 64 had lowered it, so it replaces that level instead of scaling it. Pan 0
  // silences the right without raising the left, and the last row's pan, sent on the reference
  // channel, changes nothing.
  const Case cases[] = {
      {makeMidiMsg(0x90, 60, 64), 64.0 / 127, 64.0 / 127},
      {makeMidiMsg(0xB0, 7, 127), 1, 1},
      {makeMidiMsg(0xB0, 10, 0), 1, 0},
      {makeMidiMsg(0xB0, 10, 64), 1, 1},
      {makeMidiMsg(0xB1, 10, 0), 1, 1},
  };
  for (const Case& c : cases) {
    sendToAudioInstrument(c.msg);
    auto [left, right] = levels();
    EXPECT_NEAR(left / full, c.left, 0.02) << std::hex << c.msg;
    EXPECT_NEAR(right / full, c.right, 0.02) << std::hex << c.msg;
  }
}

TEST_F(AudioInstrument, ThePortIsThereOnlyWithAPlayedInput) {
  AudioInputRows rows = noInputs();
  // The input is in use, but its play channel stays -1, so audio opens without port 6 and a sent
  // note returns 0.
  rows.inputChannel[0] = 0;
  ASSERT_TRUE(open(0, rows));
  EXPECT_FALSE(engineSteps().audioPortAvailable(6));
  EXPECT_EQ(sendToAudioInstrument(makeMidiMsg(0x90, 67, 100)), 0u);
  closeAudio();
  ASSERT_TRUE(openInstrument(1));
  EXPECT_TRUE(engineSteps().audioPortAvailable(6));
  closeAudio();
  EXPECT_FALSE(engineSteps().audioPortAvailable(6));
  EXPECT_EQ(sendToAudioInstrument(makeMidiMsg(0x90, 67, 100)), 0u);
}
}  // namespace

// What a played note sets off on the synthesiser and on a plug-in
// instrument starts a period after the frame of its input, wherever in its
// period the input came: the offline device renders periods of 256 frames,
// and each input's moment is that of a frame of it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/vst_slots.h"
#include "platform/midi/midi_ports.h"
#include "tests/engine/audio/synth_fixture.h"
#include "tests/engine/audio/tiny_instrument_probe.h"

namespace {

constexpr int kPeriod = 256;
// The synthesiser applies what it is given at the start of its own blocks.
constexpr int kSynthBlock = 64;
constexpr float kSilence = 1e-4f;

// An input at `place` frames into the period `periodsAhead` periods after
// the one the next render starts (-1: the period just rendered).
struct Placement {
  const char* name;
  int periodsAhead;
  int place;
};
// Where it is heard, counted from the start of the next render: a period
// after the input's frame, or at that render's start when that is past.
constexpr std::int64_t expectedFrame(const Placement& p) {
  const std::int64_t due = static_cast<std::int64_t>(p.periodsAhead + 1) * kPeriod + p.place;
  return due < 0 ? 0 : due;
}
constexpr Placement kPlacements[] = {
    {"start of the period", -1, 0},         {"middle of the period", -1, 128}, {"end of the period", -1, kPeriod - 1},
    {"before the render's start", -3, 100}, {"past the render's end", 0, 100},
};

class AnswerTiming : public SynthPortTest {
 protected:
  AnswerTiming() : SynthPortTest(kPeriod) {}

  // Harmonics off: one voice for each note.
  void SetUp() override {
    ASSERT_TRUE(open(0));
    settle();
  }
  // Renders a few periods, so that what the opening sent has been heard.
  void settle() { audio.offline->pull(4 * kPeriod); }

  // The moment of the input `p` places, from the next frame rendered.
  platform::MicroTime inputMoment(const Placement& p, int extraFrames = 0) const {
    const std::int64_t next = audio.offline->framesRendered();
    return audio.offline->momentOfFrame(next + p.periodsAhead * kPeriod + p.place + extraFrames);
  }
  // Sent as the engine sends what answers an input arrived at `moment`.
  static void sendAnswering(platform::MicroTime moment, int port, int status, int data1, int data2) {
    platform::midi::AnswerScope answering(moment);
    sendMidi(makeMidiMsg(status, data1, data2), -1, port);
  }

  // Left channel frames of the next `frames` frames rendered.
  std::vector<float> renderLeft(int frames) {
    std::vector<float> stereo = audio.offline->pull(frames);
    std::vector<float> left(stereo.size() / 2);
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
    return left;
  }
  static std::int64_t firstSounding(const std::vector<float>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i)
      if (std::fabs(samples[i]) > kSilence) return static_cast<std::int64_t>(i);
    return -1;
  }
};

TEST_F(AnswerTiming, TheSynthesiserStartsANoteAPeriodAfterItsInput) {
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(p.name);
    sendAnswering(inputMoment(p), kSynthPort, 0x90, 69, 100);
    const std::int64_t onset = firstSounding(renderLeft(4 * kPeriod));
    EXPECT_GE(onset, expectedFrame(p));
    EXPECT_LT(onset, expectedFrame(p) + kSynthBlock);
    send(0x80, 69, 0);
    settle();
  }
}

// The key is held until the render reaches the release's frame, and let go
// within the synthesiser's next block.
TEST_F(AnswerTiming, TheSynthesiserReleasesANoteAPeriodAfterItsInput) {
  const std::vector<SoundingNote> held{{0, 69, 100}};
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(p.name);
    send(0x90, 69, 100);
    settle();
    sendAnswering(inputMoment(p), kSynthPort, 0x80, 69, 0);
    audio.offline->pull(static_cast<int>(expectedFrame(p)));
    EXPECT_EQ(synthNotes(), held);
    audio.offline->pull(kSynthBlock);
    EXPECT_TRUE(synthNotes().empty());
    settle();
  }
}

TEST_F(AnswerTiming, ANoteAndItsReleaseInOneSynthesiserBlockKeepTheirOrder) {
  const Placement p{"middle", -1, 128};
  sendAnswering(inputMoment(p), kSynthPort, 0x90, 69, 100);
  sendAnswering(inputMoment(p, 5), kSynthPort, 0x80, 69, 0);
  const std::int64_t onset = firstSounding(renderLeft(4 * kPeriod));
  EXPECT_GE(onset, expectedFrame(p)) << "the note is heard";
  EXPECT_LT(onset, expectedFrame(p) + kSynthBlock);
  EXPECT_TRUE(synthNotes().empty()) << "and released, not left sounding";
}

// What comes from no input (a delayed send, the score, a reset) is heard at
// the next render's start, behind what was sent before it.
TEST_F(AnswerTiming, TheSynthesiserTakesWhatAnswersNoInputAtTheNextRender) {
  send(0x90, 69, 100);
  const std::int64_t onset = firstSounding(renderLeft(kPeriod));
  EXPECT_GE(onset, 0);
  EXPECT_LT(onset, kSynthBlock);
  send(0x80, 69, 0);
  settle();
  const Placement late{"past the render's end", 0, 100};
  sendAnswering(inputMoment(late), kSynthPort, 0x90, 69, 100);
  send(0xB0, 123, 0);  // all notes off, sent after the note
  renderLeft(4 * kPeriod);
  EXPECT_TRUE(synthNotes().empty()) << "the all notes off waited behind the note it follows";
}

class PluginAnswerTiming : public AnswerTiming {
 protected:
  void SetUp() override {
    AnswerTiming::SetUp();
    ASSERT_TRUE(openVstInstrument(0, SORV_TINY_INSTRUMENT, 0, true, 127, 0));
    settle();
  }
  static constexpr int kPort = 7;

  // The events of each of the next `periods` periods rendered, with the
  // render's frame at which each was given: its period's start plus its
  // offset.
  std::vector<std::pair<std::int64_t, std::uint32_t>> eventsOfPeriods(int periods) {
    std::vector<std::pair<std::int64_t, std::uint32_t>> events;
    for (int period = 0; period < periods; ++period) {
      audio.offline->pull(kPeriod);
      for (const TinyEvent& event : tinyInstrumentLastEvents())
        events.emplace_back(static_cast<std::int64_t>(period) * kPeriod + event.deltaFrames, event.message);
    }
    return events;
  }
};

TEST_F(PluginAnswerTiming, APlugInGetsEachNoteAndReleaseAtTheFrameAPeriodAfterItsInput) {
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(p.name);
    sendAnswering(inputMoment(p), kPort, 0x90, 69, 100);
    sendAnswering(inputMoment(p, 3), kPort, 0x80, 69, 0);
    const auto events = eventsOfPeriods(4);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].second, makeMidiMsg(0x90, 69, 100));
    EXPECT_EQ(events[0].first, expectedFrame(p));
    EXPECT_EQ(events[1].second, makeMidiMsg(0x80, 69, 0)) << "the release after its note";
    const std::int64_t release = expectedFrame({p.name, p.periodsAhead, p.place + 3});
    EXPECT_EQ(events[1].first, release);
  }
}

TEST_F(PluginAnswerTiming, WhatAnswersNoInputGoesAtTheNextBlockBehindWhatWasSentBefore) {
  const Placement late{"past the render's end", 0, 100};
  sendAnswering(inputMoment(late), kPort, 0x90, 69, 100);
  sendMidi(makeMidiMsg(0x80, 69, 0), -1, kPort);
  sendMidi(makeMidiMsg(0x90, 70, 100), -1, kPort);
  const auto events = eventsOfPeriods(3);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].first, expectedFrame(late));
  EXPECT_EQ(events[1].first, expectedFrame(late)) << "not before the note it follows";
  EXPECT_EQ(events[1].second, makeMidiMsg(0x80, 69, 0));
  EXPECT_EQ(events[2].second, makeMidiMsg(0x90, 70, 100));
  sendMidi(makeMidiMsg(0x80, 70, 0), -1, kPort);
  EXPECT_EQ(eventsOfPeriods(1), (std::vector<std::pair<std::int64_t, std::uint32_t>>{{0, makeMidiMsg(0x80, 70, 0)}}))
      << "with nothing waiting, at the next block's start";
}

}  // namespace

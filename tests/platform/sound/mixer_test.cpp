/*
 * Checks what a mixer puts out, and how it treats handles, full tables and ownership, mostly by
 * rendering on the test's own thread. Sources of constant level make the expected sample plain
 * arithmetic, so a test adds sources or DSP units, renders a block and compares each frame with
 * one left and right pair. Changes made through the mixer wait as commands until the next render,
 * which is why tests render before they judge the sound. Tables of cases drive the gain, stale
 * handle and chain order tests. The last test alone renders on a second thread, to see where
 * objects are destroyed.
 */
#include "platform/sound/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sound/render_clock.h"
#include "tests/platform/sound/mixer_churn.h"

namespace {

using platform::sound::Dsp;
using platform::sound::Mixer;
using platform::sound::MixerHandle;
using platform::sound::SoundSource;

// One constant level per channel.
class DcSource final : public SoundSource {
 public:
  // The number of levels is the number of channels: {2} is a mono source and {1, 3} a stereo one
  // with 1 on the left and 3 on the right.
  explicit DcSource(std::vector<float> levels) : levels_(std::move(levels)) {}
  int channels() const override { return static_cast<int>(levels_.size()); }
  void render(float* out, int frames) override {
    // Samples are interleaved, one per level in each frame, so `out` must have room for frames *
    // channels() floats.
    for (int i = 0; i < frames; ++i)
      for (float level : levels_) *out++ = level;
  }

 private:
  std::vector<float> levels_;
};

// Returns the mixer's handle, which is 0 when the source was refused; tests that expect a refusal
// compare with that.
MixerHandle addDc(Mixer& mixer, std::vector<float> levels) {
  return mixer.addSource(std::make_unique<DcSource>(std::move(levels)));
}

// `frames` frames from the mixer into a buffer that starts out dirty, so
// that a mix that forgets to clear it shows.
std::vector<float> renderFrames(Mixer& mixer, int frames = 100) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2, 99.0f);
  mixer.render(out.data(), frames);
  return out;
}

// Every frame of `out` is (left, right); the first that is not is reported.
testing::AssertionResult everyFrameIs(const std::vector<float>& out, float left, float right) {
  for (std::size_t i = 0; i < out.size(); i += 2) {
    // Written as "near" rather than "far" so that NaN fails: a comparison with NaN is false, and
    // the frame is then reported instead of slipping through.
    const bool near = std::abs(out[i] - left) < 1e-5f && std::abs(out[i + 1] - right) < 1e-5f;
    if (!near)
      return testing::AssertionFailure() << "frame " << i / 2 << " of " << out.size() / 2 << " is (" << out[i] << ", "
                                         << out[i + 1] << "), not (" << left << ", " << right << ")";
  }
  return testing::AssertionSuccess();
}

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Taken from the mixer, so the expectations follow if its limit is changed.
constexpr float kLimit = Mixer::kMaxSample;

struct Voice {
  std::vector<float> levels;
  float volume;
  // Left and right gain. When empty, the test makes no setMatrix call and the mixer's default for
  // the source applies.
  std::optional<std::pair<float, float>> matrix;
};

Voice mono(float level, float volume = 1) { return {{level}, volume, std::nullopt}; }
// One level with a matrix of its own. The volume comes last here but is the second member of
// Voice.
Voice panned(float level, float left, float right, float volume = 1) {
  return {{level}, volume, std::pair(left, right)};
}
Voice stereo(float left, float right, float volume = 1) { return {{left, right}, volume, std::nullopt}; }

// One mix and the frame it must give. `left` and `right` are what comes out after the master
// volume, not before it.
struct GainCase {
  const char* name;
  std::vector<Voice> voices;
  float master;
  float left, right;
  int frames = 100;
};

// gtest finds this through the argument's namespace, so it has to stay beside GainCase; without it
// a failing parameter is printed as raw bytes.
void PrintTo(const GainCase& c, std::ostream* out) { *out << c.name; }

const GainCase kGainCases[] = {
    {"monoStartsInTheMiddle", {mono(2)}, 1, 1, 1},
    {"monoHalfEachSide", {panned(2, 0.5f, 0.5f)}, 1, 1, 1},
    {"monoRightOnly", {panned(2, 0, 1)}, 1, 0, 2},
    {"monoLeftOnly", {panned(2, 1, 0)}, 1, 2, 0},
    {"stereoKeepsItsSides", {stereo(1, 3)}, 1, 1, 3},
    {"volumeScalesMono", {mono(2, 0.5f)}, 1, 0.5f, 0.5f},
    {"volumeScalesMonoThroughItsMatrix", {panned(2, 1, 0.5f, 0.5f)}, 1, 1, 0.5f},
    {"volumeScalesStereoOnBothSides", {stereo(1, 3, 0.5f)}, 1, 0.5f, 1.5f},
    {"masterVolumeScalesTheMix", {stereo(1, 3)}, 0.25f, 0.25f, 0.75f},
    {"sourcesAreSummed", {panned(1, 1, 0), panned(2, 0, 1, 2), stereo(4, 8)}, 0.5f, 2.5f, 6},
    {"longBlocksAreMixedWhole", {stereo(1, 3)}, 1, 1, 3, 2 * Mixer::kMaxBlockFrames + 5},
    // What a broken source gives is mended before it meets the others.
    {"nanIsSilence", {stereo(kNan, 1)}, 1, 0, 1},
    {"infinitiesAreSilence", {stereo(kInfinity, -kInfinity)}, 1, 0, 0},
    {"aMonoNanLeavesTheOtherSourcesAlone", {mono(kNan), stereo(1, 2)}, 1, 1, 2},
    {"hugeIsHeldBeforeTheMaster", {stereo(1e30f, -1e30f)}, 0.5f, kLimit / 2, -kLimit / 2},
    {"theMixIsHeld", {stereo(10, -10), stereo(10, -10)}, 1, kLimit, -kLimit},
};

class MixerGains : public testing::TestWithParam<GainCase> {};

TEST_P(MixerGains, EachSourceIsHeardThroughItsGains) {
  const GainCase& c = GetParam();
  Mixer mixer;
  for (const Voice& voice : c.voices) {
    MixerHandle handle = addDc(mixer, voice.levels);
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(mixer.setVolume(handle, voice.volume));
    // Only panned voices get here with a matrix; for a stereo source the call would be refused and
    // the assertion would fail.
    if (voice.matrix) {
      ASSERT_TRUE(mixer.setMatrix(handle, voice.matrix->first, voice.matrix->second));
    }
  }
  mixer.setMasterVolume(c.master);
  EXPECT_TRUE(everyFrameIs(renderFrames(mixer, c.frames), c.left, c.right));
}

INSTANTIATE_TEST_SUITE_P(Cases, MixerGains, testing::ValuesIn(kGainCases),
                         [](const testing::TestParamInfo<GainCase>& info) { return std::string(info.param.name); });

// Keeps the moment the render clock gave each of its renders.
class ClockReader final : public SoundSource {
 public:
  // Keeps a reference, so the vector must outlive the renders of this source.
  explicit ClockReader(std::vector<platform::MicroTime>& seen) : seen_(seen) {}
  int channels() const override { return 2; }
  void render(float* out, int frames) override {
    seen_.push_back(platform::sound::renderClock().frameUs);
    std::fill_n(out, 2 * frames, 0.0f);
  }

 private:
  std::vector<platform::MicroTime>& seen_;
};

// A block longer than the mixer takes at once is mixed in pieces, each
// rendered at its own moment: what a source places by the clock lands on
// the frame it is due, in whichever piece.
TEST(Mixer, EachPieceOfALongBlockIsRenderedAtItsMoment) {
  constexpr double kRate = 48000;
  constexpr platform::MicroTime kStart = 5'000'000;
  // Declared before the mixer, so it is still there for as long as the mixer holds the source that
  // writes to it.
  std::vector<platform::MicroTime> seen;
  Mixer mixer;
  mixer.addSource(std::make_unique<ClockReader>(seen));
  // No device runs here, so the test sets the clock itself: the block's first frame is due at
  // kStart. The length is two full pieces and a rest of 5 frames, hence three renders.
  platform::sound::setRenderClock({kStart, kRate, 2 * Mixer::kMaxBlockFrames + 5});
  renderFrames(mixer, 2 * Mixer::kMaxBlockFrames + 5);
  // The length of a full piece in microseconds: at 48000 frames a second, 48 frames last 1000. The
  // short third piece starts two full pieces after kStart; its own length plays no part.
  const auto piece = std::llround(Mixer::kMaxBlockFrames * 1e6 / kRate);
  EXPECT_EQ(seen, (std::vector<platform::MicroTime>{kStart, kStart + piece, kStart + 2 * piece}));
  // The clock is not part of the mixer and would keep this setting, so it is put back to its
  // default for the tests that follow.
  platform::sound::setRenderClock({});
}

TEST(Mixer, ARemovedSourceIsNoLongerHeard) {
  Mixer mixer;
  MixerHandle left = addDc(mixer, {1});
  MixerHandle right = addDc(mixer, {2});
  // One source on each side, so the output shows which of the two is missing after the removal.
  ASSERT_TRUE(mixer.setMatrix(left, 1, 0));
  ASSERT_TRUE(mixer.setMatrix(right, 0, 1));
  ASSERT_TRUE(everyFrameIs(renderFrames(mixer), 1, 2));
  EXPECT_TRUE(mixer.removeSource(left));
  EXPECT_TRUE(everyFrameIs(renderFrames(mixer), 0, 2));
}

TEST(Mixer, AStereoSourceHasNoMatrix) {
  Mixer mixer;
  MixerHandle stereo = addDc(mixer, {1, 3});
  // The refused call must also leave the sound alone: the render below still gives (1, 3).
  EXPECT_FALSE(mixer.setMatrix(stereo, 0, 1));
  EXPECT_TRUE(everyFrameIs(renderFrames(mixer), 1, 3));
}

// Each case leaves a handle that no longer names anything while a mono
// source of level 2 plays at its defaults.
struct StaleCase {
  const char* name;
  // Gets a fresh mixer, adds the level 2 source to it and returns the stale handle. Each case has
  // to leave exactly that source playing, as the shared test expects (1, 1).
  std::function<MixerHandle(Mixer&)> make;
};

void PrintTo(const StaleCase& c, std::ostream* out) { *out << c.name; }

const StaleCase kStaleCases[] = {
    {"none",
     [](Mixer& mixer) {
       addDc(mixer, {2});
       return MixerHandle{0};
     }},
    {"neverIssued",
     [](Mixer& mixer) {
       addDc(mixer, {2});
       return MixerHandle{0x12345};
     }},
    {"beyondTheSlots",
     [](Mixer& mixer) {
       MixerHandle live = addDc(mixer, {2});
       // Keeps the upper bits of a live handle and sets its low byte, the slot, to 255: a handle
       // ending in 05 would end in FF. Just the slot number is wrong then.
       return (live & ~0xFFu) | 0xFF;
     }},
    {"alreadyRemoved",
     [](Mixer& mixer) {
       addDc(mixer, {2});
       MixerHandle gone = addDc(mixer, {5});
       EXPECT_TRUE(mixer.removeSource(gone));
       return gone;
     }},
    // The same slot filled again: only the generation tells them apart.
    {"slotFilledAgain",
     [](Mixer& mixer) {
       MixerHandle gone = addDc(mixer, {5});
       EXPECT_TRUE(mixer.removeSource(gone));
       // Nothing is rendered between the removal and this add, yet the slot is given out again at
       // once.
       MixerHandle live = addDc(mixer, {2});
       EXPECT_NE(live, gone);
       EXPECT_EQ(live & 0xFF, gone & 0xFF);
       return gone;
     }},
};

class MixerStaleHandles : public testing::TestWithParam<StaleCase> {};

TEST_P(MixerStaleHandles, AreRefusedAndReachNothing) {
  Mixer mixer;
  MixerHandle stale = GetParam().make(mixer);
  // Each call would be heard if it reached the live source: volume 0 gives (0, 0), the matrix
  // gives (2, 0) and removal gives (0, 0). The render at the end must still give (1, 1), level 2
  // at the default half to each side.
  EXPECT_FALSE(mixer.setVolume(stale, 0));
  EXPECT_FALSE(mixer.setMatrix(stale, 1, 0));
  EXPECT_FALSE(mixer.removeSource(stale));
  EXPECT_TRUE(everyFrameIs(renderFrames(mixer), 1, 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, MixerStaleHandles, testing::ValuesIn(kStaleCases),
                         [](const testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

TEST(Mixer, AFullMixerRefusesUntilASlotIsFreed) {
  Mixer mixer;
  std::vector<MixerHandle> handles;
  for (int i = 0; i < Mixer::kMaxSources; ++i) handles.push_back(addDc(mixer, {0}));
  // Sorting brings a refusal, which is 0, to the front and puts equal handles side by side, where
  // std::unique finds them.
  std::sort(handles.begin(), handles.end());
  EXPECT_NE(handles.front(), 0u) << "a source refused before the mixer was full";
  EXPECT_EQ(std::unique(handles.begin(), handles.end()), handles.end()) << "a handle given twice";
  EXPECT_EQ(addDc(mixer, {0}), 0u);
  // The index is into the sorted handles, so this need not be the eighth source added. The slot is
  // free for the next add without a render in between.
  ASSERT_TRUE(mixer.removeSource(handles[7]));
  EXPECT_NE(addDc(mixer, {0}), 0u);
}

// The render thread is late: the control thread is refused rather than
// made to wait, and what it was granted is heard once a block is rendered.
TEST(Mixer, AFullCommandRingRefusesWithoutBlocking) {
  Mixer mixer;
  MixerHandle handle = addDc(mixer, {2});
  float granted = 1;
  int calls = 0;
  // Runs until setVolume is refused. No block is rendered meanwhile, so nothing takes commands out
  // of the ring. `granted` keeps the last volume that was accepted.
  for (float volume = 0.5f; mixer.setVolume(handle, volume); volume = 0.25f + 0.5f * volume) {
    granted = volume;
    // Ends the test with a message, rather than looping forever, should the mixer accept without
    // limit.
    ASSERT_LT(++calls, 1 << 20) << "the command ring never fills";
  }
  // Adding and removing need room in the same ring, so they are refused too. The refused source
  // must not be heard below.
  EXPECT_EQ(addDc(mixer, {7}), 0u);
  EXPECT_FALSE(mixer.removeSource(handle));
  // Level 2 at half to each side gives 2 * 0.5 * volume, so the sample equals the volume itself.
  // One render also empties enough of the ring for the next call to be accepted.
  EXPECT_TRUE(everyFrameIs(renderFrames(mixer), granted, granted));
  EXPECT_TRUE(mixer.setVolume(handle, 1));
}

// Together with TimesTwo this makes the order of the chain audible, as the two do not commute: a
// mix at 1 becomes (1 + 1) * 2 = 4 with AddOne first and 1 * 2 + 1 = 3 with TimesTwo first.
class AddOne final : public Dsp {
 public:
  void process(float* stereo, int frames) override {
    for (int i = 0; i < 2 * frames; ++i) stereo[i] += 1;
  }
};

class TimesTwo final : public Dsp {
 public:
  void process(float* stereo, int frames) override {
    for (int i = 0; i < 2 * frames; ++i) stereo[i] *= 2;
  }
};

struct ChainCase {
  const char* name;
  int addOnePriority, timesTwoPriority;
  bool addOneFirst;  // added before the other
  float result;      // of a mix at 1
};

void PrintTo(const ChainCase& c, std::ostream* out) { *out << c.name; }

// The first four cases pair each priority order with both orders of adding, so that neither can
// stand in for the other. With equal priorities, the order of adding decides.
const ChainCase kChainCases[] = {
    {"higherPriorityAddedLast", 2, 1, false, 4},     {"higherPriorityAddedFirst", 2, 1, true, 4},
    {"otherHigherPriorityAddedLast", 1, 2, true, 3}, {"otherHigherPriorityAddedFirst", 1, 2, false, 3},
    {"tieGoesToTheFirstAdded", 0, 0, true, 4},       {"otherTieGoesToTheFirstAdded", 0, 0, false, 3},
};

class MixerChain : public testing::TestWithParam<ChainCase> {};

TEST_P(MixerChain, ProcessesFromTheHighestPriorityDown) {
  const ChainCase& c = GetParam();
  Mixer mixer;
  addDc(mixer, {1, 1});
  // Anything but 1 shows where the master is applied. With AddOne first, halving after the chain
  // gives 4 / 2 = 2, while halving before it would give (0.5 + 1) * 2 = 3.
  mixer.setMasterVolume(0.5f);
  auto addOne = [&] { return mixer.addDsp(std::make_unique<AddOne>(), c.addOnePriority); };
  auto timesTwo = [&] { return mixer.addDsp(std::make_unique<TimesTwo>(), c.timesTwoPriority); };
  if (c.addOneFirst) {
    ASSERT_NE(addOne(), 0u);
    ASSERT_NE(timesTwo(), 0u);
  } else {
    ASSERT_NE(timesTwo(), 0u);
    ASSERT_NE(addOne(), 0u);
  }
  // The master volume comes after the chain.
  EXPECT_TRUE(everyFrameIs(renderFrames(mixer), c.result / 2, c.result / 2));
}

INSTANTIATE_TEST_SUITE_P(Cases, MixerChain, testing::ValuesIn(kChainCases),
                         [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST(MixerChain, ARemovedUnitNoLongerApplies) {
  Mixer mixer;
  addDc(mixer, {1, 1});
  MixerHandle addOne = mixer.addDsp(std::make_unique<AddOne>(), 2);
  MixerHandle timesTwo = mixer.addDsp(std::make_unique<TimesTwo>(), 1);
  // AddOne has the higher priority, so (1 + 1) * 2 = 4. Without it 1 * 2 = 2 remains, and without
  // both the bare mix of 1.
  ASSERT_TRUE(everyFrameIs(renderFrames(mixer), 4, 4));
  ASSERT_TRUE(mixer.removeDsp(addOne));
  EXPECT_TRUE(everyFrameIs(renderFrames(mixer), 2, 2));
  ASSERT_TRUE(mixer.removeDsp(timesTwo));
  EXPECT_TRUE(everyFrameIs(renderFrames(mixer), 1, 1));
}

// Fills the mix with one value, as a plug-in effect gone wrong does.
class Fill final : public Dsp {
 public:
  explicit Fill(float value) : value_(value) {}
  void process(float* stereo, int frames) override { std::fill_n(stereo, 2 * frames, value_); }

 private:
  float value_;
};

// Keeps the last sample it was given, as the recording's tap would.
class LastSample final : public Dsp {
 public:
  explicit LastSample(float& seen) : seen_(seen) {}
  // The right sample of the last frame; `frames` must be at least 1.
  void process(float* stereo, int frames) override { seen_ = stereo[2 * frames - 1]; }

 private:
  float& seen_;
};

TEST(MixerChain, WhatAUnitGivesIsMendedBeforeTheNextUnitAndTheOutput) {
  struct Case {
    float given, mended;
  };
  const Case cases[] = {{kNan, 0}, {kInfinity, 0}, {-kInfinity, 0}, {1e30f, kLimit}, {-1e30f, -kLimit}, {0.25f, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    Mixer mixer;
    addDc(mixer, {1, 1});
    // A value no case expects from the small ones, so that a unit that was not run is noticed.
    float seen = 99;
    // Priority 2 puts Fill ahead of LastSample at 1: `seen` then shows the value between the
    // units, and the render shows it at the output.
    ASSERT_NE(mixer.addDsp(std::make_unique<Fill>(c.given), 2), 0u);
    ASSERT_NE(mixer.addDsp(std::make_unique<LastSample>(seen), 1), 0u);
    EXPECT_TRUE(everyFrameIs(renderFrames(mixer), c.mended, c.mended));
    EXPECT_EQ(seen, c.mended);
  }
}

TEST(MixerChain, StaleHandlesNameNoUnit) {
  Mixer mixer;
  addDc(mixer, {1, 1});
  MixerHandle gone = mixer.addDsp(std::make_unique<AddOne>(), 0);
  EXPECT_NE(mixer.dsp(gone), nullptr);
  ASSERT_TRUE(mixer.removeDsp(gone));
  // The handle is dead as soon as removeDsp returns, before a block has been rendered.
  EXPECT_EQ(mixer.dsp(gone), nullptr);
  EXPECT_FALSE(mixer.removeDsp(gone));
  MixerHandle live = mixer.addDsp(std::make_unique<TimesTwo>(), 0);
  // The low byte is the slot. The checks after this one mean something only if the new unit took
  // the old one's place, hence the assertion.
  ASSERT_EQ(live & 0xFF, gone & 0xFF) << "the slot is filled again";
  EXPECT_EQ(mixer.dsp(gone), nullptr);
  EXPECT_FALSE(mixer.removeDsp(gone));
  EXPECT_NE(mixer.dsp(live), nullptr);
  EXPECT_EQ(mixer.dsp(0), nullptr);
  // TimesTwo alone gives 2. A stale removal that reached it would leave 1, and an AddOne still in
  // the chain would give 4.
  EXPECT_TRUE(everyFrameIs(renderFrames(mixer), 2, 2));
}

TEST(MixerChain, AFullChainRefusesUntilAUnitIsRemoved) {
  Mixer mixer;
  std::vector<MixerHandle> handles;
  for (int i = 0; i < Mixer::kMaxDsps; ++i) {
    // Priorities 0, 1 and 2 in turn, so that units are also placed ahead of ones already there and
    // not just at the end.
    handles.push_back(mixer.addDsp(std::make_unique<AddOne>(), i % 3));
    ASSERT_NE(handles.back(), 0u);
  }
  EXPECT_EQ(mixer.addDsp(std::make_unique<AddOne>(), 0), 0u);
  ASSERT_TRUE(mixer.removeDsp(handles[3]));
  EXPECT_NE(mixer.addDsp(std::make_unique<AddOne>(), 0), 0u);
}

TEST(MixerOwnership, DestroyingTheMixerDestroysWhatItHoldsAndWhatIsOnItsWay) {
  // Must outlive the mixer: the destructors of the sources and units it holds write to the tally.
  Tally tally;
  {
    Mixer mixer;
    MixerHandle first = mixer.addSource(std::make_unique<TalliedSource>(tally, 1));
    mixer.addSource(std::make_unique<TalliedSource>(tally, 2));
    mixer.addDsp(std::make_unique<TalliedDsp>(tally), 0);
    // Takes the first three objects into the mix; what follows this render stays in the ring, so
    // the mixer is destroyed with objects in both places.
    renderFrames(mixer);
    // Not rendered yet: still in the command ring.
    mixer.removeSource(first);
    mixer.addSource(std::make_unique<TalliedSource>(tally, 1));
    mixer.addDsp(std::make_unique<TalliedDsp>(tally), 1);
    // The removed source counts as alive here too: removeSource sends a command and destroys
    // nothing itself.
    EXPECT_EQ(tally.destroyed, 0);
  }
  EXPECT_EQ(tally.destroyed, tally.created);
  // Three objects before the render and two after it. This also rules out that the comparison
  // above held because nothing was created.
  EXPECT_EQ(tally.created, 5);
}

TEST(MixerOwnership, WhatTheRenderThreadLetsGoIsDestroyedOnTheControlThread) {
  // Made on this thread, which it records as the control thread. It and the mixer are declared
  // outside the block, so that the renderer is stopped and joined before either goes away.
  Tally tally;
  Mixer mixer;
  {
    RenderThread renderer(mixer, [] {});
    ASSERT_TRUE(churn(mixer, tally, renderer, 400));
    // Checked while the mixer still lives. Its destructor would clear away leftovers and so hide
    // an object that collect() had missed.
    EXPECT_EQ(tally.destroyed, tally.created) << "removed but never destroyed";
  }
  // Two sources leave in each round, which makes room for at least two new ones in the next, so
  // 400 rounds create well over 400 objects.
  EXPECT_GT(tally.created, 400);
  EXPECT_EQ(tally.destroyedElsewhere, 0);
}

}  // namespace

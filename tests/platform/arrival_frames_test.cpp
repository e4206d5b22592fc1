// An answer to a MIDI input lands a period after the input's own frame,
// however the clocks' estimate moved between the input's stamp and the
// cycle that renders the answer.

#include "platform/clock/arrival_frames.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/sound/render_clock.h"

using platform::ArrivalFrames;
using platform::MicroTime;
namespace sound = platform::sound;

namespace {

constexpr double kRate = 48000;
constexpr int kPeriod = 256;

TEST(ArrivalFrames, AnAnswerLandsAPeriodAfterItsInputsFrameWhateverTheMomentsSay) {
  struct Case {
    const char* name;
    std::uint32_t inputFrame;
    std::uint32_t renderFrame;  // the first frame of the cycle rendering the answer
    MicroTime moved;            // how far the cycle's moment moved from the input's estimate
  } cases[] = {
      {"the next cycle, the estimate steady", 10'100, 10'240, 0},
      {"the estimate a few frames later", 10'100, 10'240, 90},
      {"the estimate a few frames earlier", 10'100, 10'240, -90},
      {"across the frame counter's wrap", 0xFFFF'FFF0u, 0x20, 70},
      {"an input of the cycle before the last", 10'000, 10'512, -40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArrivalFrames arrivals;
    const MicroTime stamped = 5'000'000;
    arrivals.remember(stamped - 1000, c.inputFrame - 48);  // another input, earlier
    arrivals.remember(stamped, c.inputFrame);
    const auto apart = static_cast<std::int32_t>(c.renderFrame - c.inputFrame);
    const MicroTime renderUs = stamped + static_cast<MicroTime>(apart * 1e6 / kRate) + c.moved;
    sound::setRenderClock({renderUs, kRate, kPeriod, c.renderFrame, &arrivals});
    EXPECT_EQ(sound::answerFrame(stamped), -apart + kPeriod);
    sound::advanceRenderClock(64);
    EXPECT_EQ(sound::answerFrame(stamped), -apart + kPeriod - 64) << "a later piece of the block";
  }
  sound::setRenderClock({});
}

// An input the device did not stamp (played on the computer's keyboard) is
// placed by its moment; so is everything on a device that counts no frames.
TEST(ArrivalFrames, AnUnknownInputIsPlacedByItsMoment) {
  ArrivalFrames arrivals;
  arrivals.remember(4'000'000, 777);
  const MicroTime renderUs = 5'000'000;
  const ArrivalFrames* const devices[] = {&arrivals, nullptr};
  for (const ArrivalFrames* counted : devices) {
    sound::setRenderClock({renderUs, kRate, kPeriod, 100'000, counted});
    EXPECT_EQ(sound::answerFrame(renderUs + 1000), 48 + kPeriod);
    EXPECT_EQ(sound::answerFrame(0), 0) << "no moment, no place";
  }
  std::uint32_t frame = 0;
  EXPECT_FALSE(arrivals.frameOf(4'000'001, frame));
  ASSERT_TRUE(arrivals.frameOf(4'000'000, frame));
  EXPECT_EQ(frame, 777u);
  sound::setRenderClock({});
}

// Only the latest inputs are kept: an old one is forgotten, not mistaken.
TEST(ArrivalFrames, KeepsTheLatestSixtyFourInputs) {
  ArrivalFrames arrivals;
  for (int i = 1; i <= 100; ++i) arrivals.remember(1'000'000 + i, static_cast<std::uint32_t>(i));
  std::uint32_t frame = 0;
  EXPECT_FALSE(arrivals.frameOf(1'000'000 + 36, frame));
  for (int i : {37, 64, 100}) {
    ASSERT_TRUE(arrivals.frameOf(1'000'000 + i, frame));
    EXPECT_EQ(frame, static_cast<std::uint32_t>(i));
  }
}

}  // namespace

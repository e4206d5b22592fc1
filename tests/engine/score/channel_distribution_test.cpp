// The free channels above the highest used one, shared among the used
// channels as extensions.

#include "engine/score/channel_distribution.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/midi/channel_extensions.h"
#include "engine/midi/midi_options.h"
#include "tests/support/solution_fixture.h"

namespace {

// One set of used channels and the ranges expected from it. The field most caps a channel's
// extensions, not its width: with 3, a used channel spans 4.
struct DistributionCase {
  std::string name;
  std::vector<int> used;
  bool generalMidi;
  int most;
  // Physical channels [base, limit) of channels 0-2.
  std::vector<std::pair<int, int>> ranges;
};

// The General MIDI mode and the extension ranges are global and outlive a test, so the fixture
// saves the mode before a case sets it, puts it back afterwards and resets the ranges at both
// ends.
class ChannelDistribution : public SolutionTest, public testing::WithParamInterface<DistributionCase> {
 protected:
  ChannelDistribution() : savedGeneralMidi_(generalMidiMode) { resetChannelExtensions(); }
  ~ChannelDistribution() override {
    setGeneralMidiMode(savedGeneralMidi_);
    resetChannelExtensions();
  }

 private:
  bool savedGeneralMidi_;
};

TEST_P(ChannelDistribution, SharesTheChannelsAboveTheUsedOnes) {
  const DistributionCase& c = GetParam();
  hardware().setgeneralmidi = c.generalMidi;
  hardware().maxextensioncanal = c.most;
  setGeneralMidiMode(c.generalMidi);
  UsedChannels used{};
  for (int channel : c.used) used[channel] = 1;
  distributeChannelExtensions(used);
  std::vector<std::pair<int, int>> ranges;
  for (int channel = 0; channel < 3; ++channel)
    ranges.emplace_back(channelExtensionRange(channel).base, channelExtensionRange(channel).limit);
  EXPECT_EQ(ranges, c.ranges);
}

// A range holds the channel itself and its extensions, and the next one starts at its limit. An
// unused channel has a width of one, as [8, 9) in the capped case, or is empty at 16 when nothing
// is left. With channel 9 alone under General MIDI, channel 0 gets the extensions: 1 + 2 gives [0,
// 3).
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelDistribution,
    testing::Values(
        // 14 free channels: 7 more each.
        DistributionCase{"TwoUsedShareFourteen", {0, 1}, false, 16, {{0, 8}, {8, 16}, {16, 16}}},
        // 13 free: 4 each and the remainder to the first.
        DistributionCase{"RemainderToTheFirst", {0, 1, 2}, false, 16, {{0, 6}, {6, 11}, {11, 16}}},
        // Without 9, 12 free: 4 each; channel 1 steps over 9.
        DistributionCase{"GeneralMidiLeavesTheDrumsOut", {0, 1, 2}, true, 16, {{0, 5}, {5, 11}, {11, 16}}},
        DistributionCase{"CappedByTheHardware", {0, 1}, false, 3, {{0, 4}, {4, 8}, {8, 9}}},
        DistributionCase{"NoChannelUsedExtendsChannelZero", {}, false, 3, {{0, 4}, {4, 5}, {5, 6}}},
        DistributionCase{"DrumsAloneCountAsNone", {9}, true, 2, {{0, 3}, {3, 4}, {4, 5}}}),
    [](const testing::TestParamInfo<DistributionCase>& info) { return info.param.name; });

}  // namespace

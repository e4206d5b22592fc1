// Thousands of random gestures on two keyboards, with everything that has
// ever left a note hanging: port mutes and channel restrictions changing
// while notes sound, reloads, the thru echo, humanised direct play, delayed
// chord notes, shared cursors, channel extensions changing, pedals and
// programme changes. Each seed is played twice: once to release every key
// and stop every chord, once to end with the player's All Notes Off.

#include <gtest/gtest.h>

#include "tests/support/performance_rig.h"
#include "tests/support/property_seeds.h"

namespace {

class RandomPerformance : public PerformanceRig, public testing::WithParamInterface<unsigned> {
 protected:
  void perform() {
    setUp(GetParam());
    for (int gesture = 0; gesture < 3000; ++gesture) {
      int roll = pick(0, 99);
      auto c = static_cast<std::uint8_t>(pick(0, 2));
      int k = pick(0, kKeyboards - 1);
      if (roll < 30) {
        int key = chance(50) ? kTriggerKeys[pick(0, std::size(kTriggerKeys) - 1)] : pick(58, 72);
        deliver(k, {static_cast<std::uint8_t>(0x90 | c), static_cast<std::uint8_t>(key),
                    static_cast<std::uint8_t>(pick(1, 127))});
      } else if (roll < 62) {
        // Releases of held keys and stray ones alike, both spellings.
        int key = chance(50) ? kTriggerKeys[pick(0, std::size(kTriggerKeys) - 1)] : pick(58, 72);
        bool asNoteOn = chance(30);
        deliver(k, {static_cast<std::uint8_t>((asNoteOn ? 0x90 : 0x80) | c), static_cast<std::uint8_t>(key),
                    static_cast<std::uint8_t>(asNoteOn ? 0 : pick(0, 127))});
      } else if (roll < 66) {
        deliver(k, {static_cast<std::uint8_t>(0xB0 | c), static_cast<std::uint8_t>(pick(64, 66)),
                    static_cast<std::uint8_t>(chance(50) ? 127 : 0)});
      } else if (roll < 69) {
        deliver(k, {static_cast<std::uint8_t>(0xC0 | c), static_cast<std::uint8_t>(pick(0, 5))});
      } else if (roll < 85) {
        advance(static_cast<std::uint32_t>(pick(0, 250)));
      } else if (roll < 88) {
        std::array<int, kOutputPorts> mutes;
        for (int& mute : mutes) mute = pick(-1, 1);
        setPortMuteFlags(mutes);
      } else if (roll < 91) {
        setPortChannelEnabled(pick(0, 15), pick(0, kOutputPorts - 1), chance(50));
      } else if (roll < 94) {
        setChannelExtension(pick(0, 2), pick(0, 3));
      } else if (roll < 96) {
        setTransposition(pick(-3, 3), false);
      } else if (roll < 97) {
        replaceDocuments();
      } else if (roll < 98) {
        deliver(k, {static_cast<std::uint8_t>(0xB0 | c), static_cast<std::uint8_t>(chance(50) ? 120 : 123), 0});
      } else {
        deliver(k, {0x90, kAllNoteOffKey, 100});
        deliver(k, {0x80, kAllNoteOffKey, 0});
      }
    }
    releaseEverything();
    EXPECT_EQ(pendingNoteTable.used(), 0) << "every key is released";
    auto all = portMessages();
    EXPECT_GT(std::count_if(all.begin(), all.end(), [](const PortMessage& m) { return (m.bytes[0] & 0xF0) == 0x90; }),
              2000)
        << "the performance played";
  }
};

TEST_P(RandomPerformance, WhatChordsHoldIsAllThatSoundsOnceEveryKeyIsReleased) {
  SCOPED_TRACE(testing::Message() << "seed " << GetParam());
  perform();
  stopEveryChord();
  EXPECT_EQ(sounding(), std::vector<std::string>{});
  EXPECT_EQ(malformed(), std::vector<std::string>{});
}

TEST_P(RandomPerformance, ThePlayersAllNotesOffSilencesEveryPort) {
  SCOPED_TRACE(testing::Message() << "seed " << GetParam());
  perform();
  playerAllNotesOff();
  EXPECT_EQ(sounding(), std::vector<std::string>{});
  EXPECT_EQ(malformed(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPerformance, testing::ValuesIn(propertySeeds(1, 12)));

}  // namespace

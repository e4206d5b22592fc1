// Thousands of random gestures on two keyboards, with everything that has
// ever left a note hanging: port mutes and channel restrictions changing
// while notes sound, reloads, the thru echo, humanised direct play, delayed
// chord notes, shared cursors, channel extensions changing, pedals,
// programme changes, the score's voices and its moves. Each seed is played twice: once to release every key
// and stop every chord, once to end with the player's All Notes Off while
// keys are still down.

#include <gtest/gtest.h>

#include "tests/support/performance_rig.h"
#include "tests/support/property_seeds.h"

namespace {

class RandomPerformance : public PerformanceRig, public testing::WithParamInterface<unsigned> {
 protected:
  // A key or pedal held down: the message that pressed it.
  struct Held {
    int keyboard;
    std::uint8_t status, data1;
  };

  void press(int k, std::uint8_t status, int data1, int value) {
    deliver(k, {status, static_cast<std::uint8_t>(data1), static_cast<std::uint8_t>(value)});
    held.push_back({k, status, static_cast<std::uint8_t>(data1)});
  }

  void release(const Held& h) {
    if ((h.status & 0xF0) == 0xB0)
      deliver(h.keyboard, {h.status, h.data1, 0});
    else if (chance(30))
      deliver(h.keyboard, {h.status, h.data1, 0});  // a note-on of velocity 0
    else
      deliver(h.keyboard,
              {static_cast<std::uint8_t>(0x80 | (h.status & 15)), h.data1, static_cast<std::uint8_t>(pick(0, 127))});
  }

  void perform() {
    setUp(GetParam());
    if (chance(50)) cancelThruEcho();
    for (int gesture = 0; gesture < 3000; ++gesture) {
      // Anything that silences everything (a reload, a controller 120 or
      // 123, the All Note Off trigger) is rare: it would hide what hangs.
      int roll = pick(0, 9999);
      auto c = static_cast<std::uint8_t>(pick(0, 2));
      int k = pick(0, kKeyboards - 1);
      int kind = pick(0, 3);
      int key = kind == 0   ? kTriggerKeys[pick(0, std::size(kTriggerKeys) - 1)]
                : kind == 1 ? kVoiceKeys[pick(0, std::size(kVoiceKeys) - 1)]
                            : pick(58, 72);
      if (roll < 3000) {
        press(k, 0x90 | c, key, pick(1, 127));
      } else if (roll < 6000) {
        if (held.empty()) continue;
        std::size_t i = static_cast<std::size_t>(pick(0, static_cast<int>(held.size()) - 1));
        release(held[i]);
        held.erase(held.begin() + static_cast<long>(i));
      } else if (roll < 6200) {
        release({k, static_cast<std::uint8_t>(0x90 | c), static_cast<std::uint8_t>(key)});  // a stray release
      } else if (roll < 6600) {
        press(k, 0xB0 | c, pick(64, 66), 127);
      } else if (roll < 6900) {
        deliver(k, {static_cast<std::uint8_t>(0xC0 | c), static_cast<std::uint8_t>(pick(0, 5))});
      } else if (roll < 8700) {
        advance(static_cast<std::uint32_t>(pick(0, 250)));
      } else if (roll < 9000) {
        std::array<int, kOutputPorts> mutes;
        for (int& mute : mutes) mute = pick(-1, 1);
        setPortMuteFlags(mutes);
      } else if (roll < 9300) {
        setPortChannelEnabled(pick(0, 15), pick(0, kOutputPorts - 1), chance(50));
      } else if (roll < 9600) {
        setChannelExtension(pick(0, 2), pick(0, 3));
      } else if (roll < 9960) {
        setTransposition(pick(-3, 3), false);
      } else if (roll < 9990) {
        press(k, 0x90 | c, kFirstMoveKey + pick(0, 8), 100);
      } else if (roll < 9995) {
        replaceDocuments();
      } else if (roll < 9997) {
        deliver(k, {static_cast<std::uint8_t>(0xB0 | c), static_cast<std::uint8_t>(chance(50) ? 120 : 123), 0});
      } else {
        deliver(k, {0x90, kAllNoteOffKey, 100});
        deliver(k, {0x80, kAllNoteOffKey, 0});
      }
    }
    auto all = portMessages();
    EXPECT_GT(std::count_if(all.begin(), all.end(), [](const PortMessage& m) { return (m.bytes[0] & 0xF0) == 0x90; }),
              1000)
        << "the performance played";
  }

  void releaseHeldKeys() {
    for (const Held& h : held) release(h);
    held.clear();
    releaseWhatTheScoreHolds();
    EXPECT_EQ(pendingNoteTable.used(), 0) << "every key is released";
  }

  std::vector<Held> held;
};

TEST_P(RandomPerformance, OnceEveryKeyIsReleasedOnlyWhatChordsHoldSounds) {
  SCOPED_TRACE(testing::Message() << "seed " << GetParam());
  perform();
  releaseHeldKeys();
  stopWhatChordsHold();
  EXPECT_EQ(sounding(), std::vector<std::string>{});
  EXPECT_EQ(malformed(), std::vector<std::string>{});
}

// In the middle of it all, keys still down and notes still waiting to sound.
TEST_P(RandomPerformance, ThePlayersAllNotesOffSilencesEveryPort) {
  SCOPED_TRACE(testing::Message() << "seed " << GetParam());
  perform();
  playerAllNotesOff();
  EXPECT_EQ(sounding(), std::vector<std::string>{});
  releaseHeldKeys();
  EXPECT_EQ(sounding(), std::vector<std::string>{}) << "releases start nothing";
  EXPECT_EQ(malformed(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPerformance, testing::ValuesIn(propertySeeds(1, 12)));

}  // namespace

// Thousands of random gestures on two keyboards, with everything that has
// ever left a note hanging: port mutes and channel restrictions changing
// while notes sound, reloads, the thru echo, humanised direct play, delayed
// chord notes, shared cursors, channel extensions changing, pedals,
// programme changes, and the score: its voices, its moves from the
// triggers and from the score window, edits that recompile it, track
// volumes set live by a slider and by the systems' programmes, new scores
// loaded over it, some of them hostile. Each seed is played twice: once to
// release every key and stop every chord, once to end with the player's
// All Notes Off while keys are still down; then nothing may start long
// after the last gesture.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/interpreter/chord_playing.h"
#include "engine/score/score_commands.h"
#include "tests/support/log_capture.h"
#include "tests/support/performance_rig.h"
#include "tests/support/property_seeds.h"
#include "tests/support/random_score.h"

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

  // Controller 7 sets the volume of the track of its channel.
  void addTrackVolumeSlider() {
    ProcessorRecord* slider = hardware().inputProcessors.insert(nullptr, -1);
    slider->type = 0xB;
    slider->data1 = 7;
    slider->slider = 1;
    slider->autoadjust = static_cast<std::uint8_t>(pick(0, 1));
  }

  // What the score window does, under the engine mutex as it does it.
  void scoreWindowCommand() {
    static constexpr void (*kCommands[])() = {
        scoreGoToStart,      scoreGoToEnd,   scoreNextMeasure,   scorePreviousMeasure, scoreNextSystem,
        scorePreviousSystem, scoreNextEvent, scorePreviousEvent, resyncScoreVoices,
    };
    lockEngineMutex();
    TavuPartition& score = *currentSolution->score;
    const int choice = pick(0, 11);
    if (choice < 9) {
      kCommands[choice]();
    } else if (choice == 9) {  // a click on an event
      moveScoreVoicesTo(pick(-1, score.order.count), pick(-1, 20));
    } else if (choice == 10) {  // a system chosen, or a measure in the position strip
      const int entry = pick(0, score.order.count - 1), event = pick(0, 20);
      for (int voice = 0; voice < 4; ++voice) {
        if (!score.voiceActive[voice]) continue;
        score.voiceOrder[voice] = entry;
        score.voiceEvent[voice] = event;
      }
      resyncScoreVoices();
    } else {  // a right click on a note
      ScoreEvent* event = getScoreEventShort(pick(0, score.order.count - 1), pick(0, 20));
      if (event && event->chord.listenote.count() > 0) {
        NoteRecord& note = *event->chord.listenote.at(pick(0, event->chord.listenote.count() - 1));
        playChordNote(note, 64, 64, 0, 1, event->chord.listenote.count(), 0, false, 960, -1, -1, false);
      }
    }
    unlockEngineMutex();
    drainGuiMessages();
  }

  // An edit in the score's tree: recompiled as the lock is released.
  void editScore() {
    lockEngine();
    scores.edit(*currentSolution->score);
    unlockEngine(true, false);
    drainGuiMessages();
  }

  // Another score loaded over this one.
  void replaceScore() {
    lockEngine();
    currentSolution->score = scores.score();
    unlockEngine(true, true);
    drainGuiMessages();
  }

  void perform() {
    setUp(GetParam());
    if (chance(50)) cancelThruEcho();
    addTrackVolumeSlider();
    scores.setHostile(chance(50));
    scores.setTrackVolumes(true);
    if (chance(50)) replaceScore();
    for (int gesture = 0; gesture < 3000; ++gesture) {
      // Anything that silences everything (a reload, a controller 120 or
      // 123, the All Note Off trigger, and every move of the score's
      // voices) is rare: it would hide what hangs.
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
      } else if (roll < 6550) {
        press(k, 0xB0 | c, pick(64, 66), 127);
      } else if (roll < 6800) {
        deliver(k, {static_cast<std::uint8_t>(0xC0 | c), static_cast<std::uint8_t>(pick(0, 5))});
      } else if (roll < 8400) {
        advance(static_cast<std::uint32_t>(pick(0, 250)));
      } else if (roll < 8650) {
        std::array<int, kOutputPorts> mutes;
        for (int& mute : mutes) mute = pick(-1, 1);
        setPortMuteFlags(mutes);
      } else if (roll < 8900) {
        setPortChannelEnabled(pick(0, 15), pick(0, kOutputPorts - 1), chance(50));
      } else if (roll < 9150) {
        setChannelExtension(pick(0, 2), pick(0, 3));
      } else if (roll < 9450) {
        setTransposition(pick(-3, 3), false);
      } else if (roll < 9750) {
        int volume = chance(30) ? pick(0, 1) : pick(2, 127);
        deliver(k, {static_cast<std::uint8_t>(0xB0 | pick(0, 1)), 7, static_cast<std::uint8_t>(volume)});
      } else if (roll < 9850) {
        press(k, 0x90 | c, kFirstMoveKey + pick(0, 8), 100);
      } else if (roll < 9930) {
        scoreWindowCommand();
      } else if (roll < 9980) {
        editScore();
      } else if (roll < 9985) {
        replaceScore();
      } else if (roll < 9990) {
        replaceDocuments();
      } else if (roll < 9995) {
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
  RandomScore scores{random, kScoreChannel};
  LogCapture log;  // what the compiles of hostile scores report
};

TEST_P(RandomPerformance, OnceEveryKeyIsReleasedOnlyWhatChordsHoldSounds) {
  SCOPED_TRACE(testing::Message() << "seed " << GetParam());
  perform();
  releaseHeldKeys();
  stopWhatChordsHold();
  // Notes of a given length sound it out: the score's held past their
  // key's release.
  EXPECT_EQ(noteOnsLongAfter(), std::vector<std::string>{});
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
  EXPECT_EQ(noteOnsLongAfter(), std::vector<std::string>{});
  EXPECT_EQ(malformed(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPerformance, testing::ValuesIn(propertySeeds(1, 12)));

}  // namespace

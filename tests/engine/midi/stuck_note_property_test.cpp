// Whatever the interleaving of delayed note-ons and note-offs, latencies,
// legato options, a full delayed-send table, port restrictions changing
// while notes sound and silencers sent at any time, no note is left sounding
// on any port once every key is released.

#include <gtest/gtest.h>

#include <random>

#include "engine/midi/channel_messages.h"
#include "tests/support/midi_output_fixture.h"
#include "tests/support/property_seeds.h"

namespace {

struct Held {
  int pitch;
  int physical;
  platform::TimeMs due;
};

class StuckNotes : public MidiOutputTest, public testing::WithParamInterface<unsigned> {};

TEST_P(StuckNotes, EveryNoteStopsOnEveryPort) {
  std::mt19937 random(GetParam());
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  openPorts({pick(0, 40), pick(0, 40), pick(0, 40), pick(0, 40), pick(0, 40)});
  legatoDelay = pick(0, 15);
  doubleNoteOff = pick(0, 1) == 1;
  setChannelExtension(0, pick(0, 3));
  int notesStarted = 0;

  std::vector<Held> held;
  auto release = [&](std::size_t index, int delay) {
    sendNoteOff(held[index].pitch, pick(0, 127), held[index].physical, delay, -1, -1);
    held.erase(held.begin() + static_cast<long>(index));
  };
  for (int action = 0; action < 4000; ++action) {
    int roll = pick(0, 99);
    if (roll < 45) {
      // A burst of far-off notes now and then fills the delayed-send table.
      int delay = roll < 3 ? pick(1000, 3000) : pick(0, 300);
      int pitch = pick(50, 70);
      int physical = sendNoteOnExtended(pitch, pick(1, 127), pick(0, 2), delay, -1, -1);
      if (physical >= 0) {
        held.push_back({pitch, physical, fake->now() + static_cast<platform::TimeMs>(delay)});
        ++notesStarted;
      }
    } else if (roll < 85 && !held.empty()) {
      std::size_t index = static_cast<std::size_t>(pick(0, static_cast<int>(held.size()) - 1));
      int untilDue = std::max(0, platform::msUntil(fake->now(), held[index].due));
      int choice = pick(0, 2);
      release(index, choice == 0 ? 0 : choice == 1 ? untilDue : pick(0, 300));
    } else if (roll < 93) {
      step(static_cast<std::uint32_t>(pick(0, 20)));
      drainGuiMessages();  // the window's part
    } else if (roll < 96) {
      // Port restrictions change while notes sound.
      std::array<int, kOutputPorts> mutes;
      for (int& mute : mutes) mute = pick(-1, 1);
      setPortMuteFlags(mutes);
    } else if (roll < 98) {
      setPortChannelEnabled(pick(0, 15), pick(0, kMidiOutDevices - 1), pick(0, 1) == 1);
    } else if (roll < 99) {
      sendMidi(makeMidiMsg(0xB0 | pick(0, 3), pick(0, 1) ? 120 : 123, 0), pick(-1, 300), kAllPorts);
    } else {
      allNotesOff();
    }
  }
  while (!held.empty()) release(held.size() - 1, 0);
  run(4000);
  EXPECT_GT(notesStarted, 500);
  EXPECT_EQ(sounding(), std::vector<std::string>{});
  EXPECT_EQ(malformedMessages(portMessages()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Seeds, StuckNotes, testing::ValuesIn(propertySeeds(1, 8)));

}  // namespace

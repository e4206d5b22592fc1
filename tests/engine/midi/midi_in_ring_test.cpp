#include "engine/midi/midi_in_ring.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "tests/support/log_capture.h"

using namespace std::chrono_literals;

namespace {
void fill(MidiInRing& ring, int count) {
  for (int i = 0; i < count; ++i) ASSERT_TRUE(ring.push(makeMidiMsg(0xB0, 7, i % 128)));
}
MidiMsg popRaw(MidiInRing& ring) {
  EngineEvent event;
  MidiMsg msg;
  ring.pop(event, msg);
  return msg;
}
}  // namespace

TEST(MidiInRing, DecodesNotesProgrammesAndPedalsIntoEngineEvents) {
  struct Case {
    MidiMsg msg;
    bool decoded;
    EngineEvent event;
  } cases[] = {
      {0, false, {}},
      {makeMidiMsg(0x92, 60, 100), true, {EngineEvent::press, 60, 100, 2}},
      {makeMidiMsg(0x92, 60, 0), true, {EngineEvent::release, 60, 0, 2}},
      {makeMidiMsg(0x85, 0, 64), true, {EngineEvent::release, 0, 64, 5}},
      {makeMidiMsg(0xC1, 5, 0), true, {EngineEvent::press, 140, 0, 1}},
      {makeMidiMsg(0xB0, 67, 100), true, {EngineEvent::press, 132, 100, 0}},
      {makeMidiMsg(0xB0, 67, 0), true, {EngineEvent::release, 132, 0, 0}},
      {makeMidiMsg(0xBF, 64, 63), true, {EngineEvent::release, 129, 0, 15}},
      {makeMidiMsg(0xB0, 7, 100), false, {}},
      {makeMidiMsg(0xE0, 0, 64), false, {}},
      {makeMidiMsg(0xA0, 60, 10), false, {}},
  };
  MidiInRing ring;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.msg);
    ASSERT_TRUE(ring.push(c.msg));
    EngineEvent event;
    MidiMsg raw = 0xDEAD;
    ASSERT_EQ(ring.pop(event, raw), c.decoded);
    EXPECT_EQ(raw, c.msg);
    if (!c.decoded) continue;
    EXPECT_EQ(event.kind, c.event.kind);
    EXPECT_EQ(event.pitchCode, c.event.pitchCode);
    EXPECT_EQ(event.value, c.event.value);
    EXPECT_EQ(event.channel, c.event.channel);
  }
}

TEST(MidiInRing, CountsHeldKeysPerPitchAndChannelNeverBelowZero) {
  MidiInRing ring;
  auto play = [&](MidiMsg msg) {
    ring.push(msg);
    popRaw(ring);
  };
  play(makeMidiMsg(0x93, 60, 90));
  play(makeMidiMsg(0x93, 60, 90));
  play(0);
  play(makeMidiMsg(0x83, 60, 0));
  EXPECT_TRUE(ring.isInputKeyHeld(60, 3));
  EXPECT_FALSE(ring.isInputKeyHeld(60, 4));
  play(makeMidiMsg(0x93, 60, 0));
  EXPECT_FALSE(ring.isInputKeyHeld(60, 3));
  // A stray release must not hide the next press.
  play(makeMidiMsg(0x83, 60, 0));
  play(makeMidiMsg(0x93, 60, 90));
  EXPECT_TRUE(ring.isInputKeyHeld(60, 3));
  std::thread([&] { ring.clearHeldInputKeys(); }).join();
  EXPECT_FALSE(ring.isInputKeyHeld(60, 3));
  EXPECT_FALSE(ring.isInputKeyHeld(128, 0));
  EXPECT_FALSE(ring.isInputKeyHeld(-1, 0));
  EXPECT_FALSE(ring.isInputKeyHeld(60, 16));
}

TEST(MidiInRing, AFullRingDropsAndCountsAllButReleases) {
  MidiInRing ring;
  fill(ring, MidiInRing::kCapacity);
  EXPECT_FALSE(ring.push(makeMidiMsg(0xB0, 7, 1)));
  EXPECT_FALSE(ring.push(makeMidiMsg(0x90, 60, 100)));
  EXPECT_EQ(ring.droppedCount(), 2u);
  // The entries that made it are intact and in order.
  for (std::uint32_t i = 0; i < MidiInRing::kCapacity; ++i) ASSERT_EQ(popRaw(ring), makeMidiMsg(0xB0, 7, i % 128));
}

TEST(MidiInRing, AReleaseWaitsForRoomInAFullRing) {
  MidiInRing ring;
  fill(ring, MidiInRing::kCapacity);
  MidiMsg release = makeMidiMsg(0x90, 61, 0);
  auto pushed = std::async(std::launch::async, [&] { return ring.push(release); });
  EXPECT_EQ(pushed.wait_for(20ms), std::future_status::timeout);
  popRaw(ring);
  ASSERT_EQ(pushed.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(pushed.get());
  EXPECT_EQ(ring.droppedCount(), 0u);
  for (std::uint32_t i = 1; i < MidiInRing::kCapacity; ++i) popRaw(ring);
  EXPECT_EQ(popRaw(ring), release);
}

TEST(MidiInRing, AReleaseGivesUpAfterItsBoundedWait) {
  MidiInRing ring;
  fill(ring, MidiInRing::kCapacity);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ring.push(makeMidiMsg(0x80, 61, 0)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(MidiInRing::kReleaseWaitMs));
  EXPECT_EQ(ring.droppedCount(), 1u);
}

TEST(MidiInRing, ABurstOfDropsIsLoggedOnceWithItsCount) {
  LogCapture log;
  MidiInRing ring;
  fill(ring, MidiInRing::kCapacity);
  for (int i = 0; i < 3; ++i) ring.push(makeMidiMsg(0xB0, 1, i));
  EXPECT_EQ(log.count(wxLOG_Warning, "dropped"), 0);
  popRaw(ring);
  ring.push(makeMidiMsg(0xB0, 1, 0));
  popRaw(ring);
  ring.push(makeMidiMsg(0xB0, 1, 0));
  EXPECT_EQ(log.count(wxLOG_Warning, "MIDI input ring full: 3 messages dropped"), 1);
  EXPECT_EQ(log.count(wxLOG_Warning, "dropped"), 1);
}

TEST(MidiInRingThreads, ConcurrentProducersKeepTheirOrderAndAccountForEveryMessage) {
  MidiInRing ring;
  constexpr int kProducers = 4, kEach = 4000;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&ring, p] {
      for (int i = 0; i < kEach; ++i) ring.push(makeMidiMsg(0x80 | p, i / 128, i % 128));
    });
  }
  std::atomic<bool> done{false};
  std::thread joiner([&] {
    for (auto& producer : producers) producer.join();
    done = true;
    ring.push(0);  // wakes the consumer
  });
  // Releases wait for room; only a consumer stalled past that wait (a slow,
  // loaded machine) can make one be dropped, and then it is counted.
  std::vector<int> last(kProducers, -1);
  int popped = 0;
  for (;;) {
    EngineEvent event;
    MidiMsg msg;
    if (!ring.pop(event, msg)) {
      if (done && ring.pendingEntries() == 0) break;
      continue;
    }
    int sequence = event.pitchCode * 128 + event.value;
    ASSERT_GT(sequence, last[event.channel]) << "producer " << event.channel;
    last[event.channel] = sequence;
    ++popped;
  }
  joiner.join();
  EXPECT_EQ(popped + static_cast<int>(ring.droppedCount()), kProducers * kEach);
}

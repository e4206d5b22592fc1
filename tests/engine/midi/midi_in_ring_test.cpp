/*
 * Puts raw MIDI messages into a MidiInRing and takes them out as the engine does, each pop giving
 * the raw message and, for notes, programmes and pedals, an EngineEvent. The tests centre on a
 * full ring: presses and other messages may be refused and counted, but releases are kept beyond
 * the capacity, so that no note hangs. The threaded test checks the same promise with several
 * producers and a consumer that stalls.
 */
#include "engine/midi/midi_in_ring.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "platform/midi/midi_ports.h"
#include "tests/support/log_capture.h"

using namespace std::chrono_literals;

namespace {
// Volume messages give no engine event and hold no key; their rising value, wrapping at 128, marks
// the order.
void fill(MidiInRing& ring, int count) {
  for (int i = 0; i < count; ++i) ASSERT_TRUE(ring.push(makeMidiMsg(0xB0, 7, i % 128)));
}
// The result of pop is left aside: it is false for a message without an engine event too, and the
// raw message comes out all the same.
MidiMsg popRaw(MidiInRing& ring) {
  EngineEvent event;
  MidiMsg msg;
  ring.pop(event, msg);
  return msg;
}
}  // namespace

// Programmes and pedals share the press and release path of keys through pitch codes above 127:
// programme 5 becomes 140, controllers 64 and 67 become 129 and 132. A pedal value of 63 or less
// is a release with value 0.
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
    // A value no case uses, so that a pop which leaves raw unwritten shows, even for message 0.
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
  // Two presses less one release leave a count of 1, so the key is still down.
  EXPECT_TRUE(ring.isInputKeyHeld(60, 3));
  EXPECT_FALSE(ring.isInputKeyHeld(60, 4));
  play(makeMidiMsg(0x93, 60, 0));
  EXPECT_FALSE(ring.isInputKeyHeld(60, 3));
  // A stray release must not hide the next press.
  play(makeMidiMsg(0x83, 60, 0));
  // Had the stray release taken the count to -1, this press would bring it to 0 and the key would
  // read as up.
  play(makeMidiMsg(0x93, 60, 90));
  EXPECT_TRUE(ring.isInputKeyHeld(60, 3));
  std::thread([&] { ring.clearHeldInputKeys(); }).join();
  EXPECT_FALSE(ring.isInputKeyHeld(60, 3));
  // A pitch or channel out of range is answered with false.
  EXPECT_FALSE(ring.isInputKeyHeld(128, 0));
  EXPECT_FALSE(ring.isInputKeyHeld(-1, 0));
  EXPECT_FALSE(ring.isInputKeyHeld(60, 16));
}

TEST(MidiInRing, AFullRingDropsPressesButKeepsEveryReleaseInItsPlace) {
  MidiInRing ring;
  fill(ring, MidiInRing::kCapacity);
  EXPECT_FALSE(ring.push(makeMidiMsg(0xB0, 7, 1)));
  EXPECT_FALSE(ring.push(makeMidiMsg(0x90, 60, 100)));
  // Three forms of release: a note-off, a pedal let up and a note-on with velocity 0.
  const MidiMsg kept[] = {makeMidiMsg(0x80, 61, 5), makeMidiMsg(0xB2, 64, 0), makeMidiMsg(0x90, 61, 0)};
  for (MidiMsg release : kept) EXPECT_TRUE(ring.push(release));
  EXPECT_EQ(ring.droppedCount(), 2u);
  ASSERT_EQ(ring.pendingEntries(), MidiInRing::kCapacity + 3);
  ASSERT_EQ(popRaw(ring), makeMidiMsg(0xB0, 7, 0));
  // The pop above freed a slot, yet the press is refused while kept releases wait: taken now, it
  // could come out before them.
  EXPECT_FALSE(ring.push(makeMidiMsg(0x90, 62, 100))) << "a press may not overtake the releases kept before it";
  for (std::uint32_t i = 1; i < MidiInRing::kCapacity; ++i) ASSERT_EQ(popRaw(ring), makeMidiMsg(0xB0, 7, i % 128));
  // Two releases of one key come out twice, as the latest of them.
  std::multiset<MidiMsg> released;
  // A multiset, since the order among the kept releases is not checked.
  for (int i = 0; i < 3; ++i) released.insert(popRaw(ring));
  EXPECT_EQ(released, (std::multiset<MidiMsg>{makeMidiMsg(0x90, 61, 0), makeMidiMsg(0x90, 61, 0), kept[1]}));
  EXPECT_EQ(ring.pendingEntries(), 0u);
  EXPECT_TRUE(ring.push(makeMidiMsg(0x90, 62, 100)));
}

// Producers are device delivery threads: only the consumer writes the log.
TEST(MidiInRing, DropsAreLoggedOnceWithTheirCountByTheConsumer) {
  LogCapture log;
  MidiInRing ring;
  fill(ring, MidiInRing::kCapacity);
  for (int i = 0; i < 3; ++i) ring.push(makeMidiMsg(0xB0, 1, i));
  platform::midi::countDroppedMessages(2);  // by a device's own queue
  EXPECT_EQ(log.count(wxLOG_Warning, "dropped"), 0);
  popRaw(ring);
  EXPECT_EQ(log.count(wxLOG_Warning, "MIDI input ring full: 3 messages dropped"), 1);
  EXPECT_EQ(log.count(wxLOG_Warning, "MIDI device queue full: 2 messages dropped"), 1);
  // Fits in the slot just freed, so nothing new is dropped and the log stays at two lines.
  ring.push(makeMidiMsg(0xB0, 1, 0));
  popRaw(ring);
  EXPECT_EQ(log.count(wxLOG_Warning, "dropped"), 2);
}

TEST(MidiInRingThreads, UnderConcurrentProducersNoReleaseIsLostAndPressesKeepTheirOrder) {
  MidiInRing ring;
  constexpr int kProducers = 4, kEach = 16000;  // 127 * 128 presses before the numbers wrap
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&ring, p] {
      for (int i = 0; i < kEach; ++i) {
        // The press number is spread over key and velocity: 300 gives key 44 and velocity 3, and
        // (3 - 1) * 128 + 44 is 300 again below. Velocity starts at 1 because 0 would be a
        // release.
        ring.push(makeMidiMsg(0x90 | p, i % 128, 1 + i / 128 % 127));
        ring.push(makeMidiMsg(0x80 | p, i % 128, 0));
      }
    });
  }
  std::atomic<bool> done{false};
  std::atomic<std::uint32_t> pressesDropped{0};
  std::thread joiner([&] {
    for (auto& producer : producers) producer.join();
    // Taken once the producers have ended and before the retries of push(0), so that it counts
    // their presses alone.
    pressesDropped = ring.droppedCount();
    done = true;
    while (!ring.push(0)) std::this_thread::yield();  // wakes the consumer
  });
  // A consumer that stalls now and then lets the ring fill.
  std::vector<int> lastPress(kProducers, -1);
  int presses = 0, releases = 0;
  for (int popped = 0;; ++popped) {
    if (popped % 4096 == 0) std::this_thread::sleep_for(2ms);
    EngineEvent event;
    MidiMsg msg;
    if (!ring.pop(event, msg)) {
      // False also comes back for message 0, so the end needs both: producers done and nothing
      // left, kept releases included.
      if (done && ring.pendingEntries() == 0) break;
      continue;
    }
    if (event.kind == EngineEvent::release) {
      ++releases;
      continue;
    }
    int sequence = (event.value - 1) * 128 + event.pitchCode;
    EXPECT_GT(sequence, lastPress[event.channel]) << "producer " << event.channel;
    lastPress[event.channel] = sequence;
    ++presses;
  }
  joiner.join();
  EXPECT_EQ(releases, kProducers * kEach);
  EXPECT_EQ(presses + static_cast<int>(pressesDropped), kProducers * kEach);
  // Releases whose press was dropped must not upset the counts: in the end no key is held.
  for (int p = 0; p < kProducers; ++p)
    for (int pitch = 0; pitch < 128; ++pitch) EXPECT_FALSE(ring.isInputKeyHeld(pitch, p));
}

/*
 * Pushes MIDI messages and engine notices into a GuiMessageRing and pops them as a window would,
 * first on one thread, then with several producers and one consumer. The threaded tests close with
 * the same sum: entries popped plus droppedCount equals entries pushed, so a loss that was not
 * counted shows. Wake-ups go out through the installed Neighbours, which is why the tests that
 * count them set up their own first. The last test leaves the ring for KeyMarkTable.
 */
#include "engine/midi/gui_message_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/midi/key_mark_table.h"
#include "engine/neighbours.h"
#include "tests/support/recording_doubles.h"

// Release velocities are flattened: 0x82 60 64 and 0x92 60 0 both give kindNoteOff with data2 0.
// Pedals count from controller 64, so 66 comes out as data1 2. Controller 123 sent on channel 5
// shows channel 0, while a message without a kind keeps its bytes and channel under -1.
TEST(GuiMessageRing, DecodesWhatTheWindowsShow) {
  struct Case {
    MidiMsg msg;
    GuiMessage out;  // kind, data1, data2, channel
  } cases[] = {
      {0, {-1, 0, 0, 0}},
      {makeMidiMsg(0x92, 60, 100), {kindNoteOn, 60, 100, 2}},
      {makeMidiMsg(0x82, 60, 64), {kindNoteOff, 60, 0, 2}},
      {makeMidiMsg(0x92, 60, 0), {kindNoteOff, 60, 0, 2}},
      {makeMidiMsg(0xC4, 5, 0), {kindProgramChange, 5, 0, 4}},
      {makeMidiMsg(0xB1, 66, 127), {kindDamper, 2, 127, 1}},
      {makeMidiMsg(0xB1, 64, 0), {kindDamper, 0, 0, 1}},
      {makeMidiMsg(0xB5, 123, 0), {kindAllNotesOff, 0, 0, 0}},
      {makeMidiMsg(0xB5, 7, 99), {-1, 7, 99, 5}},
      {makeMidiMsg(0xE3, 1, 64), {-1, 1, 64, 3}},
  };
  GuiMessageRing ring;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.msg);
    ASSERT_TRUE(ring.push(c.msg, GUI_MIDI_OUT, 3, 7));
    GuiMessage out;
    ASSERT_TRUE(ring.pop(out));
    EXPECT_EQ(out.kind, c.out.kind);
    EXPECT_EQ(out.data1, c.out.data1);
    EXPECT_EQ(out.data2, c.out.data2);
    EXPECT_EQ(out.channel, c.out.channel);
    EXPECT_EQ(out.code, GUI_MIDI_OUT);
    EXPECT_EQ(out.a, 3);
    EXPECT_EQ(out.b, 7);
  }
}

TEST(GuiMessageRing, WakesTheMainWindowOncePerBurst) {
  RecordingNeighbours neighbours;
  GuiMessageRing ring;
  GuiMessage out;
  EXPECT_FALSE(ring.pop(out));
  ring.push(0, GUI_TICK, -1, -1);
  ring.push(0, GUI_TRIGGER, -1, -1);
  EXPECT_EQ(RecordingNeighbours::wakeFrames, 1);
  // Emptied until pop returns false; the next push finds an empty ring and must wake the window
  // again.
  while (ring.pop(out)) {
  }
  ring.push(0, GUI_TICK, -1, -1);
  EXPECT_EQ(RecordingNeighbours::wakeFrames, 2);
}

TEST(GuiMessageRing, AFullRingDropsTheNewEntryAndCountsIt) {
  GuiMessageRing ring;
  // Each entry carries its index, so the pops below show that the refused push displaced nothing.
  for (std::uint32_t i = 0; i < GuiMessageRing::kCapacity; ++i) ASSERT_TRUE(ring.push(0, GUI_TICK, int(i), 0));
  EXPECT_FALSE(ring.push(0, GUI_TRIGGER, -1, -1));
  EXPECT_EQ(ring.droppedCount(), 1u);
  GuiMessage out;
  for (std::uint32_t i = 0; i < GuiMessageRing::kCapacity; ++i) {
    ASSERT_TRUE(ring.pop(out));
    ASSERT_EQ(out.a, int(i));
  }
  EXPECT_FALSE(ring.pop(out));
}

TEST(GuiMessageRingThreads, ProducersOnManyThreadsKeepTheirOrderWhileThePumpDrains) {
  GuiMessageRing ring;
  constexpr int kProducers = 4, kEach = 20000;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&ring, p] {
      for (int i = 0; i < kEach; ++i) ring.push(0, GUI_VOICE_PLAYING + p, p, i);
    });
  std::vector<int> last(kProducers, -1);
  int popped = 0;
  auto drain = [&] {
    GuiMessage out;
    while (ring.pop(out)) {
      // Greater, not the next number: a dropped push leaves a gap. Starting from -1 lets entry 0
      // pass.
      ASSERT_GT(out.b, last[out.a]);
      // Code and a come from one push, so a mismatch would mean an entry mixed from two producers.
      ASSERT_EQ(out.code, GUI_VOICE_PLAYING + out.a);
      last[out.a] = out.b;
      ++popped;
    }
  };
  for (int spin = 0; spin < 1000; ++spin) drain();
  for (auto& producer : producers) producer.join();
  drain();
  EXPECT_EQ(popped + int(ring.droppedCount()), kProducers * kEach);
}

// The pump drains only when woken, as the main window does: an entry stored
// while it drains must not wait for a wake-up that never comes.
TEST(GuiMessageRingThreads, APumpThatDrainsOnWakeUpsMissesNothing) {
  // Static, so that the lambda below reaches it without a capture.
  static std::atomic<int> wakes{0};
  Neighbours counting;
  counting.shell.wakeFrame = [] { wakes.fetch_add(1); };
  installNeighbours(counting);
  GuiMessageRing ring;
  constexpr int kProducers = 4, kEach = 50000;
  std::atomic<bool> producing{true};
  int popped = 0;
  std::thread pump([&] {
    int handled = 0;
    for (;;) {
      bool finished = !producing;  // read first: every wake-up before it is seen below
      int woken = wakes.load();
      if (woken == handled) {
        if (finished) break;
        std::this_thread::yield();
        continue;
      }
      // The count read before the drain, not after: a wake-up during the drain then still differs
      // from handled and brings another round.
      handled = woken;
      GuiMessage out;
      while (ring.pop(out)) ++popped;
    }
  });
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&ring, p] {
      for (int i = 0; i < kEach; ++i) ring.push(0, GUI_TICK, p, i);
    });
  for (auto& producer : producers) producer.join();
  // Set after the joins, so that no push can follow once the pump reads it as false.
  producing = false;
  pump.join();
  installNeighbours(Neighbours{});
  EXPECT_EQ(popped + int(ring.droppedCount()), kProducers * kEach);
}

// What the window's drain shows: each change once, and a clear of the
// marks with none written after it.
TEST(KeyMarkTable, TheWindowSeesEachChangeOnceAndAClearAlone) {
  KeyMarkTable table;
  std::vector<int> shown;  // the looks, in the order shown
  auto drain = [&] { table.take([&](KeyMarkTable::Side, int, int, int look) { shown.push_back(look); }); };
  table.set(KeyMarkTable::marked, 3, 64, 0x14);
  drain();
  // Finds nothing new; otherwise 0x14 would be shown twice.
  drain();
  table.clear();
  drain();
  EXPECT_EQ(shown, (std::vector<int>{0x14, 0}));
}

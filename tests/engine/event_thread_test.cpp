/*
 * Checks that the event thread interprets the notes from the input ring in order and under
 * engineMutex, by holding that mutex while the entries are queued and looking at what was recorded
 * before and after its release.
 */
#include "engine/event_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/engine_locks.h"
#include "tests/support/recording_doubles.h"

using namespace std::chrono_literals;

namespace {
bool waitForEvents(std::size_t count) {
  auto end = std::chrono::steady_clock::now() + 5s;
  while (RecordingEngineSteps::events().size() < count) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}
}  // namespace

TEST(EventThread, InterpretsEachEventInOrderUnderEngineMutex) {
  RecordingEngineSteps steps;
  tavuThread events;
  ASSERT_TRUE(events.run());
  lockEngineMutex();
  pushMidiInEvent(makeMidiMsg(0x91, 60, 100));
  pushMidiInEvent(makeMidiMsg(0xB1, 7, 100));  // no event: never interpreted
  pushMidiInEvent(0);
  pushMidiInEvent(makeMidiMsg(0x81, 60, 0));
  std::this_thread::sleep_for(30ms);
  // EXPECT, so that a failure still reaches the unlock below.
  EXPECT_TRUE(RecordingEngineSteps::events().empty()) << "interpreted without engineMutex";
  unlockEngineMutex();
  ASSERT_TRUE(waitForEvents(2));
  auto got = RecordingEngineSteps::events();
  // The control change and the null entry stand before the release in the ring, so had they been
  // interpreted they would be counted by now.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, EngineEvent::press);
  EXPECT_EQ(got[0].pitchCode, 60);
  EXPECT_EQ(got[0].channel, 1);
  EXPECT_EQ(got[1].kind, EngineEvent::release);
  events.stop();
  EXPECT_FALSE(events.running());
}

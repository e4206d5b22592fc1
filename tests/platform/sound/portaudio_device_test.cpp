// The PortAudio device on a stream of the test's: its stop and its close
// wait a bounded time for a stream that hangs, and then let the stream go
// with all its callback reaches, PortAudio's session included.

#include "platform/sound/portaudio_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/sound/render_clock.h"
#include "tests/support/returns_within.h"

using namespace platform::sound;
using namespace std::chrono_literals;

namespace {

// The stream the fake calls play: what the device handed over, what it
// called, and which call hangs until released.
struct FakeStream {
  // Set by the fake open and not cleared by the close, so playBlock can still call back after the
  // device is gone.
  PaStreamCallback* callback = nullptr;
  void* userData = nullptr;
  // Atomic because a hung call sits on another thread while the test reads the counts and sets the
  // flags.
  std::atomic<int> stops{0};
  std::atomic<int> closes{0};
  std::atomic<bool> stopHangs{false};
  std::atomic<bool> closeHangs{false};
  std::atomic<bool> released{false};
  std::atomic<int> hungCallsReturned{0};
};
FakeStream fake;
PaStreamInfo fakeInfo{1, 0, 0.01, 48000};

// The flag is read once, on entry, so clearing it later does not free a waiting call; only
// `released` does. Calls that did not hang are not counted.
void holdWhile(const std::atomic<bool>& hangs) {
  if (!hangs.load()) return;
  while (!fake.released.load()) std::this_thread::sleep_for(1ms);
  fake.hungCallsReturned.fetch_add(1);
}

// The entries stand in the order open, start, stop, close and stream info.
const StreamCalls kFakeCalls{
    [](PaStream** stream, const PaStreamParameters*, const PaStreamParameters*, double, unsigned long, PaStreamFlags,
       PaStreamCallback* callback, void* userData) {
      fake.callback = callback;
      fake.userData = userData;
      *stream = &fake;
      return static_cast<PaError>(paNoError);
    },
    [](PaStream*) { return static_cast<PaError>(paNoError); },
    [](PaStream*) {
      // Counted before the wait, so a stop that hangs still shows as one call; the close below
      // does the same.
      fake.stops.fetch_add(1);
      holdWhile(fake.stopHangs);
      return static_cast<PaError>(paNoError);
    },
    [](PaStream*) {
      fake.closes.fetch_add(1);
      holdWhile(fake.closeHangs);
      return static_cast<PaError>(paNoError);
    },
    [](PaStream*) -> const PaStreamInfo* { return &fakeInfo; },
};

constexpr unsigned long kBlock = 256;

// One block as PortAudio's thread asks for it; the left channel's first
// sample.
float playBlock() {
  // The buffers start at -1, so a block the callback left unwritten differs from both the rendered
  // 0.5 and the silence of 0.
  std::array<std::vector<float>, 2> channels{std::vector<float>(kBlock, -1.0f), std::vector<float>(kBlock, -1.0f)};
  // The callback gets one pointer per channel, while the render fills interleaved stereo, so the
  // device has to split the sides in between.
  std::array<float*, 2> out{channels[0].data(), channels[1].data()};
  fake.callback(nullptr, out.data(), kBlock, nullptr, 0, fake.userData);
  return channels[0][0];
}

enum class Hang { none, render, stop, close };

TEST(PortAudioDevice, AStreamThatHangsIsLetGoOfWithinABoundWithAllItsCallbackReaches) {
  const struct {
    const char* what;
    Hang hang;
    bool stopped;  // what the stop says
    // The counts hold after the device is destroyed. A hanging render keeps the stream from being
    // stopped or closed at all (0, 0), and a hanging stop is entered once with no close after it
    // (1, 0).
    int stops;
    int closes;
  } cases[] = {
      {"nothing hangs", Hang::none, true, 1, 1},
      {"a render that does not return", Hang::render, false, 0, 0},
      {"a stream that does not stop", Hang::stop, false, 1, 0},
      {"a stream that does not close", Hang::close, true, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The fake is shared by all the cases, so each one starts by resetting its counts and flags.
    fake.stops = fake.closes = fake.hungCallsReturned = 0;
    fake.released = false;
    fake.stopHangs = c.hang == Hang::stop;
    fake.closeHangs = c.hang == Hang::close;
    auto session = std::make_shared<int>(0);
    const std::weak_ptr<int> sessionLeft = session;
    auto rendered = std::make_shared<std::atomic<int>>(0);
    const std::weak_ptr<std::atomic<int>> renderLeft = rendered;
    auto renderHangs = std::make_shared<std::atomic<bool>>(false);
    // Moving `rendered` in leaves the callback as its only owner, so renderLeft expires exactly
    // when the callback is destroyed. `renderHangs` stays shared, because the test has to end the
    // hang itself.
    RenderBlock render = [rendered = std::move(rendered), renderHangs](float* stereo, int frames) {
      std::fill(stereo, stereo + 2 * frames, 0.5f);
      rendered->fetch_add(1);
      while (renderHangs->load()) std::this_thread::sleep_for(1ms);
    };
    auto device =
        std::make_unique<PortAudioDevice>(std::move(session), std::move(render), "ALSA (test)", 5.0, kFakeCalls);
    ASSERT_EQ(device->open(0, 0.01, 48000), paNoError);
    EXPECT_EQ(device->sampleRate(), 48000);
    platform::Problem error;
    ASSERT_TRUE(device->start(error)) << error;
    EXPECT_EQ(playBlock(), 0.5f);
    std::thread deviceThread;
    // The first block has already returned, so the count is 1. Waiting for 2 makes sure the second
    // render is inside its loop before the stop is tried.
    if (c.hang == Hang::render) {
      renderHangs->store(true);
      deviceThread = std::thread(playBlock);
      while (renderLeft.lock()->load() < 2) std::this_thread::sleep_for(1ms);
    }

    // Starts as the opposite of what is expected, so a stop that never delivers its answer fails
    // the comparison too.
    bool stopped = !c.stopped;
    EXPECT_TRUE(returnsWithin(3s, [&] { stopped = device->stop(); })) << "the stop waited for the stream";
    EXPECT_EQ(stopped, c.stopped);
    if (!c.stopped) {
      EXPECT_FALSE(device->start(error)) << "a device let go of started again";
    }
    EXPECT_TRUE(returnsWithin(3s, [&] { device.reset(); })) << "the close waited for the stream";
    EXPECT_EQ(fake.stops.load(), c.stops);
    EXPECT_EQ(fake.closes.load(), c.closes);
    // In every case but the first the stream may still use the session and the render, so both
    // must outlive the device; when nothing hangs, both must be gone with it.
    const bool letGo = c.hang != Hang::none;
    EXPECT_EQ(sessionLeft.expired(), !letGo) << "the session outlives only a stream let go of";
    EXPECT_EQ(renderLeft.expired(), !letGo) << "the render outlives only a stream let go of";

    // The hung call returns one day, and the stream may still call back:
    // on what was kept, and in silence.
    renderHangs->store(false);
    fake.released = true;
    if (deviceThread.joinable()) deviceThread.join();
    // The hung call has to be back before the next case resets the fake; otherwise it could go on
    // waiting or add to that case's count.
    if (c.hang == Hang::stop || c.hang == Hang::close) {
      while (fake.hungCallsReturned.load() == 0) std::this_thread::sleep_for(1ms);
    }
    if (letGo) {
      // The device is destroyed by now, so this runs on the state kept for the stream. It is
      // skipped when nothing hung, as that state is gone.
      EXPECT_EQ(playBlock(), 0.0f);
    }
  }
}

// PortAudio calls back as its period begins: what the render is asked for
// is due a period later.
TEST(PortAudioDevice, EachRenderIsDueAPeriodAfterItsCallback) {
  platform::MicroTime deadline = 0;
  RenderBlock render = [&deadline](float* stereo, int frames) {
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    // The deadline is read inside the render, on the thread that calls playBlock, so a plain
    // variable is enough.
    deadline = renderClock().deadlineUs;
  };
  auto device =
      std::make_unique<PortAudioDevice>(std::make_shared<int>(0), std::move(render), "ALSA (test)", 5.0, kFakeCalls);
  ASSERT_EQ(device->open(0, 0.01, 48000), paNoError);
  platform::Problem error;
  ASSERT_TRUE(device->start(error)) << error;
  const platform::MicroTime called = platform::steadyMicros();
  playBlock();
  const platform::MicroTime returned = platform::steadyMicros();
  // 256 frames at 48000 Hz are 5333.3 microseconds, cut to 5333 by the integer division; the 1
  // microsecond of slack below covers the rounding.
  const platform::MicroTime periodUs = kBlock * 1000000 / 48000;
  // The callback reads its clock somewhere between `called` and `returned`, so those two times
  // plus a period bound the deadline from both sides.
  EXPECT_GE(deadline, called + periodUs - 1);
  EXPECT_LE(deadline, returned + periodUs + 1);
  device.reset();
}

}  // namespace

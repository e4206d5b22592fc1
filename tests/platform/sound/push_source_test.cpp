#include "platform/sound/push_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using platform::sound::PushSource;

// The ramp from `first`, `count` long.
std::vector<float> ramp(float first, int count) {
  std::vector<float> values(static_cast<std::size_t>(count));
  std::iota(values.begin(), values.end(), first);
  return values;
}

// What the source renders into a buffer that starts out dirty, so that
// silence left unwritten shows.
std::vector<float> rendered(PushSource& source, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames), 99.0f);
  source.render(out.data(), frames);
  return out;
}

TEST(PushSource, KeepsTheOrderAcrossTheWrap) {
  PushSource source(6);
  for (int round = 0; round < 5; ++round) {
    std::vector<float> pushed = ramp(1.0f + 5 * round, 5);
    ASSERT_EQ(source.push(pushed.data(), 5), 5);
    EXPECT_EQ(rendered(source, 5), pushed) << "round " << round;
  }
}

// A capacity of 6 holds 8, the next power of two.
TEST(PushSource, AnOverfullPushDropsTheRestAndSaysHowManyFit) {
  PushSource source(6);
  std::vector<float> pushed = ramp(1, 10);
  EXPECT_EQ(source.push(pushed.data(), 10), 8);
  EXPECT_EQ(source.push(pushed.data(), 1), 0);
  std::vector<float> expected = ramp(1, 8);
  expected.resize(10, 0.0f);
  EXPECT_EQ(rendered(source, 10), expected);
}

TEST(PushSource, AnUnderrunIsSilence) {
  PushSource source;
  std::vector<float> pushed = {1, 2, 3};
  ASSERT_EQ(source.push(pushed.data(), 3), 3);
  EXPECT_EQ(rendered(source, 5), (std::vector<float>{1, 2, 3, 0, 0}));
  EXPECT_EQ(rendered(source, 4), std::vector<float>(4, 0.0f));
}

// An input thread pushes a ramp while the render thread takes it: every
// value arrives once and in order, whatever the interleaving.
TEST(PushSource, ARampPushedFromAnotherThreadArrivesWhole) {
  constexpr int kValues = 200000;
  PushSource source(256);
  std::atomic<bool> heardEnough{false};  // a faulty ring may never drain
  std::thread input([&source, &heardEnough] {
    std::vector<float> values = ramp(1, kValues);
    for (int sent = 0; sent < kValues && !heardEnough;) {
      sent += source.push(values.data() + sent, std::min(37, kValues - sent));
      std::this_thread::yield();
    }
  });
  std::vector<float> heard;
  heard.reserve(kValues);
  float block[64];
  while (static_cast<int>(heard.size()) < kValues) {
    source.render(block, 64);
    for (float value : block)
      if (value != 0) heard.push_back(value);
  }
  heardEnough = true;
  input.join();
  EXPECT_EQ(heard, ramp(1, kValues));
}

}  // namespace

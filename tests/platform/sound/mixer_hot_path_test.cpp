// The render thread touches no heap: while the control thread adds, tunes
// and removes sources and DSP units, every operator new and delete of this
// binary on the render thread is counted.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/sound/mixer.h"
#include "tests/platform/sound/mixer_churn.h"
#include "tests/support/counted_heap.h"

namespace {
std::atomic<bool> counting{false};
thread_local bool onRenderThread = false;
std::atomic<std::uint64_t> renderAllocations{0};
std::atomic<std::uint64_t> renderReleases{0};
std::atomic<std::size_t> firstSize{0};

bool counted() { return onRenderThread && counting.load(std::memory_order_relaxed); }

void noteAllocation(std::size_t size) {
  if (!counted()) return;
  renderAllocations.fetch_add(1, std::memory_order_relaxed);
  std::size_t none = 0;
  firstSize.compare_exchange_strong(none, size, std::memory_order_relaxed);
}

void noteRelease() {
  if (counted()) renderReleases.fetch_add(1, std::memory_order_relaxed);
}

TEST(MixerHotPath, TheRenderThreadNeitherAllocatesNorFreesWhileTheMixerChanges) {
  counted_heap::setHooks(noteAllocation, noteRelease);
  Tally tally;
  platform::sound::Mixer mixer;
  {
    // The thread's own start and end allocate: only the blocks between count.
    RenderThread renderer(mixer, [] { onRenderThread = true; });
    counting = true;
    ASSERT_TRUE(churn(mixer, tally, renderer, 2000));
    counting = false;
  }
  EXPECT_EQ(renderAllocations, 0u) << "the first was " << firstSize << " bytes";
  EXPECT_EQ(renderReleases, 0u);
  EXPECT_EQ(tally.destroyed, tally.created);
  EXPECT_GT(tally.created, 2000);
}

}  // namespace

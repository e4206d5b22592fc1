// The render thread touches no heap: while the control thread adds, tunes
// and removes sources and DSP units, and while sources that read files play,
// every operator new and delete of this binary on the render thread is
// counted.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "platform/sound/audio_file_source.h"
#include "platform/sound/mixer.h"
#include "platform/sound/module_source.h"
#include "tests/platform/sound/mixer_churn.h"
#include "tests/support/counted_heap.h"
#include "tests/support/sine_file.h"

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

// Renders `source` in blocks of 256 frames on a thread of its own, counted.
void renderCounted(platform::sound::SoundSource& source, int blocks) {
  counted_heap::setHooks(noteAllocation, noteRelease);
  renderAllocations = 0;
  renderReleases = 0;
  firstSize = 0;
  std::thread renderer([&source, blocks] {
    onRenderThread = true;
    float block[2 * 256];
    counting = true;
    for (int i = 0; i < blocks; ++i) source.render(block, 256);
    counting = false;
  });
  renderer.join();
}

// 20 s of the module's 84. libopenmpt allocates a few bytes in the block
// where a song ends, as it resets its loop detection: that block is not
// among these.
TEST(SourceHotPath, AModuleRendersWithoutTheHeap) {
  platform::Problem error;
  auto source = platform::sound::ModuleSource::open("/usr/share/games/tecnoballz/musics/area1-game.mod", 48000, error);
  ASSERT_NE(source, nullptr) << error;
  ASSERT_TRUE(source->setTempo(120, error)) << error;
  renderCounted(*source, 20 * 48000 / 256);
  EXPECT_EQ(renderAllocations, 0u) << "the first was " << firstSize << " bytes";
  EXPECT_EQ(renderReleases, 0u);
}

// Played while its decoder reads and resamples on.
TEST(SourceHotPath, AnAudioFileRendersWithoutTheHeap) {
  TempFolder folder;
  writeSineFile(folder.file("sine.wav"), 22050, {440, 660}, 2);
  platform::Problem error;
  auto source = platform::sound::AudioFileSource::open(folder.file("sine.wav"), 48000, error);
  ASSERT_NE(source, nullptr) << error;
  renderCounted(*source, 3 * 48000 / 256);
  EXPECT_EQ(renderAllocations, 0u) << "the first was " << firstSize << " bytes";
  EXPECT_EQ(renderReleases, 0u);
}

}  // namespace

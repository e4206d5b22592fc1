#pragma once
// A mixer changed without pause from the control thread while another
// thread renders it block after block, as a device would. Every source and
// DSP unit notes which thread destroys it.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/sound/mixer.h"

struct Tally {
  std::thread::id controlThread = std::this_thread::get_id();
  std::atomic<int> created{0};
  std::atomic<int> destroyed{0};
  std::atomic<int> destroyedElsewhere{0};  // off the control thread

  void noteDestroyed() {
    destroyed.fetch_add(1);
    if (std::this_thread::get_id() != controlThread) destroyedElsewhere.fetch_add(1);
  }
};

class TalliedSource final : public platform::sound::SoundSource {
 public:
  TalliedSource(Tally& tally, int channels) : tally_(tally), channels_(channels) { tally_.created.fetch_add(1); }
  ~TalliedSource() override { tally_.noteDestroyed(); }
  int channels() const override { return channels_; }
  // Render thread.
  void render(float* out, int frames) override {
    for (int i = 0; i < frames * channels_; ++i) out[i] = 1;
  }

 private:
  Tally& tally_;
  int channels_;
};

class TalliedDsp final : public platform::sound::Dsp {
 public:
  explicit TalliedDsp(Tally& tally) : tally_(tally) { tally_.created.fetch_add(1); }
  ~TalliedDsp() override { tally_.noteDestroyed(); }
  // Render thread.
  void process(float* stereo, int frames) override {
    for (int i = 0; i < frames * 2; ++i) stereo[i] *= 0.5f;
  }

 private:
  Tally& tally_;
};

// Renders `mixer` in blocks of 64 frames on a thread of its own until
// destroyed; `atStart` runs first on that thread.
class RenderThread {
 public:
  RenderThread(platform::sound::Mixer& mixer, const std::function<void()>& atStart) {
    thread_ = std::thread([this, &mixer, atStart] {
      atStart();
      float block[2 * 64];
      while (!stopping_.load()) {
        mixer.render(block, 64);
        blocks_.fetch_add(1);
      }
    });
  }
  ~RenderThread() {
    stopping_ = true;
    thread_.join();
  }
  RenderThread(const RenderThread&) = delete;
  RenderThread& operator=(const RenderThread&) = delete;

  // Returns once `count` more blocks have been rendered, so that what was
  // sent before has been taken.
  void awaitBlocks(long count) const {
    const long target = blocks_.load() + count;
    while (blocks_.load() < target) std::this_thread::yield();
  }

 private:
  std::atomic<bool> stopping_{false};
  std::atomic<long> blocks_{0};
  std::thread thread_;
};

// `rounds` rounds of adds, changes and removals with a block rendered
// between rounds; everything still held is removed at the end and what the
// render thread let go collected. Fails at the first refused call.
inline testing::AssertionResult churn(platform::sound::Mixer& mixer, Tally& tally, const RenderThread& renderer,
                                      int rounds) {
  using platform::sound::Mixer;
  using platform::sound::MixerHandle;
  std::vector<MixerHandle> sources, dsps;
  auto refused = [&](int round, const char* call) {
    return testing::AssertionFailure() << call << " refused in round " << round << " with " << sources.size()
                                       << " sources and " << dsps.size() << " DSP units";
  };
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < 3 && sources.size() < Mixer::kMaxSources; ++i) {
      const int channels = 1 + (round + i) % 2;
      MixerHandle handle = mixer.addSource(std::make_unique<TalliedSource>(tally, channels));
      if (!handle) return refused(round, "addSource");
      if (!mixer.setVolume(handle, 0.5f)) return refused(round, "setVolume");
      if (channels == 1 && !mixer.setMatrix(handle, 0.25f, 0.75f)) return refused(round, "setMatrix");
      sources.push_back(handle);
    }
    if (dsps.size() < Mixer::kMaxDsps) {
      MixerHandle handle = mixer.addDsp(std::make_unique<TalliedDsp>(tally), round % 3);
      if (!handle) return refused(round, "addDsp");
      dsps.push_back(handle);
    }
    // Out of the middle, so that slots are reused while others stay.
    for (int i = 0; i < 2 && !sources.empty(); ++i) {
      auto victim = sources.begin() + static_cast<long>((round * 7 + i) % sources.size());
      if (!mixer.removeSource(*victim)) return refused(round, "removeSource");
      sources.erase(victim);
    }
    if (round % 2 == 1) {
      if (!mixer.removeDsp(dsps.front())) return refused(round, "removeDsp");
      dsps.erase(dsps.begin());
    }
    renderer.awaitBlocks(1);
  }
  for (MixerHandle handle : sources)
    if (!mixer.removeSource(handle)) return refused(rounds, "removeSource");
  for (MixerHandle handle : dsps)
    if (!mixer.removeDsp(handle)) return refused(rounds, "removeDsp");
  renderer.awaitBlocks(2);
  mixer.collect();
  return testing::AssertionSuccess();
}

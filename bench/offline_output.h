#pragma once
// The engine's output opened on the default device of an offline backend
// at 48 kHz, at full volume, and closed with the object. Blocks are
// rendered as the benchmark pulls them, each frame at its moment as if the
// device had run in real time from its start.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_output.h"
#include "platform/sound/offline_audio.h"

class OfflineOutput {
 public:
  static constexpr int kSampleRate = 48000;

  explicit OfflineOutput(int blockFrames) : blockFrames_(blockFrames) {
    auto owned = std::make_unique<platform::sound::OfflineAudio>(kSampleRate, blockFrames, 20);
    offline_ = owned.get();
    offline_->addDevice(platform::sound::DeviceRole::systemDefault, "Default");
    platform::sound::installAudioBackend(std::move(owned));
    AudioInputRows none{};
    none.inputChannel.fill(-1);
    open_ = initAudio(0, -1, 0, false, none, 127, 127);
  }
  ~OfflineOutput() {
    resetAudioOutput();
    platform::sound::installAudioBackend(nullptr);
  }
  OfflineOutput(const OfflineOutput&) = delete;
  OfflineOutput& operator=(const OfflineOutput&) = delete;

  bool open() const { return open_; }
  void renderBlock() { benchmark::DoNotOptimize(offline_->pull(blockFrames_).data()); }
  // Interleaved stereo.
  std::vector<float> pull(int frames) { return offline_->pull(frames); }
  std::int64_t framesRendered() const { return offline_->framesRendered(); }
  platform::MicroTime momentOfFrame(std::int64_t frame) const { return offline_->momentOfFrame(frame); }

 private:
  int blockFrames_;
  platform::sound::OfflineAudio* offline_ = nullptr;
  bool open_ = false;
};

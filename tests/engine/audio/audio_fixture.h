#pragma once
// The audio engine over the offline backend: a low-latency device "Studio"
// and a default device, rendered only when the test pulls blocks.

#include <gtest/gtest.h>
#include <wx/log.h>

#include <memory>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/audio_recorder.h"
#include "platform/sound/offline_audio.h"

// A source of constant samples, left and right.
class ConstantSource final : public platform::sound::SoundSource {
 public:
  ConstantSource(float left, float right) : left_(left), right_(right) {}
  int channels() const override { return 2; }
  void render(float* out, int frames) override {
    for (int i = 0; i < frames; ++i) {
      out[2 * i] = left_;
      out[2 * i + 1] = right_;
    }
  }

 private:
  float left_, right_;
};

// Rows that put no audio input in use.
inline AudioInputRows noInputs() {
  AudioInputRows rows;
  rows.inputChannel.fill(-1);
  rows.referencePitch.fill(60);
  rows.playChannel.fill(-1);
  rows.referenceChannel.fill(-1);
  return rows;
}

// The offline backend installed for the life of the object; the audio
// output it served is closed with it.
class ScopedOfflineAudio {
 public:
  explicit ScopedOfflineAudio(double sampleRate = 48000, double minBufferMs = 20, int blockFrames = 64) {
    auto owned = std::make_unique<platform::sound::OfflineAudio>(sampleRate, blockFrames, minBufferMs);
    offline = owned.get();
    offline->addDevice(platform::sound::DeviceRole::lowLatency, "Studio");
    offline->addDevice(platform::sound::DeviceRole::systemDefault, "Default");
    platform::sound::installAudioBackend(std::move(owned));
    wxLog::SetVerbose(true);
  }
  ~ScopedOfflineAudio() {
    resetAudioOutput();
    waitForAudioRecordings();
    setRecordFileName("");
    platform::sound::installAudioBackend(nullptr);
    wxLog::SetVerbose(false);
  }
  ScopedOfflineAudio(const ScopedOfflineAudio&) = delete;
  ScopedOfflineAudio& operator=(const ScopedOfflineAudio&) = delete;

  platform::sound::OfflineAudio* offline = nullptr;
};

class AudioTest : public testing::Test {
 protected:
  explicit AudioTest(double sampleRate = 48000, double minBufferMs = 20)
      : audio(sampleRate, minBufferMs), offline(audio.offline) {}

  // Low latency (driver 0) or the default device (driver -1), full volumes.
  bool open(int driver, const AudioInputRows& rows = noInputs(), int inputVolume = 127, int outputVolume = 127) {
    return initAudio(0, driver, 0, true, rows, inputVolume, outputVolume);
  }
  void addConstant(float left, float right) {
    ASSERT_NE(audioOutput().outputMixer->addSource(std::make_unique<ConstantSource>(left, right)), 0u);
  }

  ScopedOfflineAudio audio;
  platform::sound::OfflineAudio* offline = nullptr;
};

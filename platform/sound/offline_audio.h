#pragma once
// An audio backend without a sound card: named devices of both roles whose
// open device renders only when a test pulls a block, with input fed from
// test buffers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/sound/audio_device.h"

namespace platform::sound {

class OfflineAudio final : public AudioBackend {
 public:
  OfflineAudio(double sampleRate = 48000, int blockFrames = 64, double minBufferMs = 20);
  ~OfflineAudio() override;

  void addDevice(DeviceRole role, std::string name);
  // Its devices then play at a server's period, as a JACK server's do.
  void actAsAServer();

  std::vector<std::string> deviceNames(DeviceRole role) override;
  std::unique_ptr<AudioDevice> open(const DeviceRequest& request, RenderBlock render, InputBlock input,
                                    Problem& error) override;

  // The device opened last, while it runs: `frames` frames of stereo output,
  // rendered block by block, each block first delivering the input fed for
  // it. Empty when no device runs.
  std::vector<float> pull(int frames);
  // Queues samples for an input channel; the next pulls deliver them.
  void feedInput(int channel, const std::vector<float>& samples);
  bool running() const;
  // The steady-clock moment the device opened last gives frame `frame`
  // (counted from its start) as it renders it: the frames follow one another
  // at the rate from the start, whenever they are pulled. 0 when none runs.
  MicroTime momentOfFrame(std::int64_t frame) const;
  // Frames it has rendered since its start.
  std::int64_t framesRendered() const;
  // The request the device opened last was made with.
  DeviceRequest lastRequest() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform::sound

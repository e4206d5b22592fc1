#pragma once
// The system's default output device through PortAudio, for the default
// role (the low-latency one has none here). PortAudio starts when a device
// is first listed or opened, not before: a start that plays through JACK
// never waits on it. An open device keeps PortAudio alive after the
// backend is gone.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sound/audio_device.h"

namespace platform::sound {

class PortAudioBackend final : public AudioBackend {
 public:
  PortAudioBackend();
  ~PortAudioBackend() override;
  bool ok() const;  // false when PortAudio does not initialise

  std::vector<std::string> deviceNames(DeviceRole role) override;
  // A device's blockFrames() is the length of the last block it asked for,
  // 0 before the first.
  std::unique_ptr<AudioDevice> open(const DeviceRequest& request, RenderBlock render, InputBlock input,
                                    std::string& error) override;

  struct Session;

 private:
  const std::shared_ptr<Session>& session() const;

  mutable std::once_flag sessionMade_;
  mutable std::shared_ptr<Session> session_;
};

}  // namespace platform::sound

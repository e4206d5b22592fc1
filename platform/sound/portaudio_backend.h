#pragma once
// The system's default output device through PortAudio's ALSA host, for
// the default role (the low-latency one has none here); PortAudio's own
// JACK host never joins a server, so that the program stays one client of
// it. PortAudio starts when a device is first listed or opened, not
// before: a start that plays through JACK never waits on it. An open
// device keeps PortAudio alive after the backend is gone.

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

  // The ALSA host's default output, when it has one.
  std::vector<std::string> deviceNames(DeviceRole role) override;
  std::unique_ptr<AudioDevice> open(const DeviceRequest& request, RenderBlock render, InputBlock input,
                                    Problem& error) override;

  struct Session;

 private:
  const std::shared_ptr<Session>& session() const;

  mutable std::once_flag sessionMade_;
  mutable std::shared_ptr<Session> session_;
};

}  // namespace platform::sound

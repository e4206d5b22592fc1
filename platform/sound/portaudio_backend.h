#pragma once
// The sound card through PortAudio. The low-latency devices are the
// clients of the JACK server, as PortAudio found them when the backend was
// made; the default role is PortAudio's default output device. An open
// device keeps PortAudio alive after the backend is gone. Once that server
// stops, its devices stop and close without waiting for it, and none opens
// again: PortAudio joins a server only when the program starts.

#include <memory>
#include <string>
#include <vector>

#include "platform/sound/audio_device.h"

namespace platform::sound {

class PortAudioBackend final : public AudioBackend {
 public:
  // Joins the running JACK server as client "Sorvalinte"; never starts one.
  PortAudioBackend();
  ~PortAudioBackend() override;
  bool ok() const;  // false when PortAudio did not initialise

  std::vector<std::string> deviceNames(DeviceRole role) override;
  // The low-latency role opens at the server's rate and period with
  // firstOutputChannel + 2 output channels, the ones below the pair silent.
  // A device's blockFrames() is the length of the last block it asked for,
  // 0 before the first.
  std::unique_ptr<AudioDevice> open(const DeviceRequest& request, RenderBlock render, InputBlock input,
                                    std::string& error) override;

  struct Session;

 private:
  std::shared_ptr<Session> session_;
};

}  // namespace platform::sound

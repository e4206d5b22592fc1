#pragma once
// The low-latency audio device on the process's JACK client, beside its
// MIDI ports: the devices are the server's other clients that take audio,
// by name; a device is our ports "out_1" and "out_2" (and "in_N" for input
// channel N-1) connected to that client's ports. Each cycle renders in the
// same callback that reads the cycle's MIDI input, on its first frame.
//
// Once the server stops, the device renders no more and closes without a
// call to it; the next listing or open joins whatever server answers then.

#include <memory>
#include <string>
#include <vector>

#include "platform/sound/audio_device.h"

namespace platform::sound {

class JackAudioBackend final : public AudioBackend {
 public:
  // The low-latency role only.
  std::vector<std::string> deviceNames(DeviceRole role) override;
  // At the server's rate and period: the pair on the device's playback
  // ports from firstOutputChannel, the inputs from its capture ports.
  std::unique_ptr<AudioDevice> open(const DeviceRequest& request, RenderBlock render, InputBlock input,
                                    std::string& error) override;
};

}  // namespace platform::sound

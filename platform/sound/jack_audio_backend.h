#pragma once
// The audio devices on the process's JACK client, beside its MIDI ports.
// The low-latency devices are the server's other clients that take audio,
// by name; the default one is the server's own output, its first physical
// playback ports. A device is our ports "out_1" and "out_2" (and "in_N" for
// input channel N-1) connected to that client's ports. Each cycle renders
// in the same callback that reads the cycle's MIDI input, on its first
// frame. A port that a restart of the hardware opens again for the same
// device port keeps what other clients connected it to (kept_connections.h).
//
// Once the server stops, the device renders no more and closes without a
// call to it; the next listing or open joins whatever server answers then.
// A server that does not answer holds no close beyond the client's
// patience: the client is let go of instead.

#include <memory>
#include <string>
#include <vector>

#include "platform/sound/audio_device.h"

namespace platform::sound {

class JackAudioBackend final : public AudioBackend {
 public:
  std::vector<std::string> deviceNames(DeviceRole role) override;
  // At the server's rate and period: the pair on the device's playback
  // ports from firstOutputChannel (the first two for the default role),
  // the inputs (of the low-latency role) from its capture ports.
  std::unique_ptr<AudioDevice> open(const DeviceRequest& request, RenderBlock render, InputBlock input,
                                    Problem& error) override;
};

}  // namespace platform::sound

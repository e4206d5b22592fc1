#pragma once
// The audio backend of the program: each role's devices from the layer
// that plays them. The default role falls back on the low-latency layer's
// own default output when its layer has no device that opens (no sound
// card, or one a JACK server holds): the program then plays through the
// one client it has of that server.

#include <memory>
#include <string>
#include <vector>

#include "platform/sound/audio_device.h"

namespace platform::sound {

class DeviceRoles final : public AudioBackend {
 public:
  DeviceRoles(std::unique_ptr<AudioBackend> lowLatency, std::unique_ptr<AudioBackend> systemDefault);

  // The default role's are the fallback's when its own layer lists none.
  std::vector<std::string> deviceNames(DeviceRole role) override;
  // A default device that does not open is asked of the fallback; when
  // neither opens, `error` gives both reasons.
  std::unique_ptr<AudioDevice> open(const DeviceRequest& request, RenderBlock render, InputBlock input,
                                    Problem& error) override;

 private:
  AudioBackend& of(DeviceRole role) const;

  std::unique_ptr<AudioBackend> lowLatency_;
  std::unique_ptr<AudioBackend> systemDefault_;
};

}  // namespace platform::sound

#pragma once
// The audio backend of the program: each role's devices from the layer
// that plays them.

#include <memory>
#include <string>
#include <vector>

#include "platform/sound/audio_device.h"

namespace platform::sound {

class DeviceRoles final : public AudioBackend {
 public:
  DeviceRoles(std::unique_ptr<AudioBackend> lowLatency, std::unique_ptr<AudioBackend> systemDefault);

  std::vector<std::string> deviceNames(DeviceRole role) override;
  std::unique_ptr<AudioDevice> open(const DeviceRequest& request, RenderBlock render, InputBlock input,
                                    std::string& error) override;

 private:
  AudioBackend& of(DeviceRole role) const;

  std::unique_ptr<AudioBackend> lowLatency_;
  std::unique_ptr<AudioBackend> systemDefault_;
};

}  // namespace platform::sound

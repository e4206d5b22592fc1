#include "platform/sound/device_roles.h"

namespace platform::sound {

DeviceRoles::DeviceRoles(std::unique_ptr<AudioBackend> lowLatency, std::unique_ptr<AudioBackend> systemDefault)
    : lowLatency_(std::move(lowLatency)), systemDefault_(std::move(systemDefault)) {}

AudioBackend& DeviceRoles::of(DeviceRole role) const {
  return role == DeviceRole::lowLatency ? *lowLatency_ : *systemDefault_;
}

std::vector<std::string> DeviceRoles::deviceNames(DeviceRole role) { return of(role).deviceNames(role); }

std::unique_ptr<AudioDevice> DeviceRoles::open(const DeviceRequest& request, RenderBlock render, InputBlock input,
                                               std::string& error) {
  return of(request.role).open(request, std::move(render), std::move(input), error);
}

}  // namespace platform::sound

/*
 * Sends each role's requests to its own backend, with the low-latency one standing in when the
 * default role's yields nothing.
 */
#include "platform/sound/device_roles.h"

namespace platform::sound {

DeviceRoles::DeviceRoles(std::unique_ptr<AudioBackend> lowLatency, std::unique_ptr<AudioBackend> systemDefault)
    : lowLatency_(std::move(lowLatency)), systemDefault_(std::move(systemDefault)) {}

// Neither backend may be null: both are dereferenced unchecked.
AudioBackend& DeviceRoles::of(DeviceRole role) const {
  return role == DeviceRole::lowLatency ? *lowLatency_ : *systemDefault_;
}

std::vector<std::string> DeviceRoles::deviceNames(DeviceRole role) {
  std::vector<std::string> names = of(role).deviceNames(role);
  if (names.empty() && role == DeviceRole::systemDefault) names = lowLatency_->deviceNames(role);
  return names;
}

std::unique_ptr<AudioDevice> DeviceRoles::open(const DeviceRequest& request, RenderBlock render, InputBlock input,
                                               Problem& error) {
  // The callbacks are copied here, since the fallback below may still need them.
  if (auto device = of(request.role).open(request, render, input, error)) return device;
  if (request.role != DeviceRole::systemDefault) return nullptr;
  Problem fallbackError;
  // The request keeps its systemDefault role, which tells the low-latency backend to ignore the
  // numbered device.
  if (auto device = lowLatency_->open(request, std::move(render), std::move(input), fallbackError)) return device;
  // Appended second, keeping the reasons in the order tried.
  error.add(fallbackError);
  return nullptr;
}

}  // namespace platform::sound

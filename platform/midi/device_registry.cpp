/*
 * Numbers names by their place in two parallel vectors that only grow, so an index stays valid.
 */
#include "platform/midi/device_registry.h"

#include <algorithm>

namespace platform::midi {

void DeviceRegistry::update(const std::vector<std::string>& names) {
  std::fill(present_.begin(), present_.end(), false);
  for (const std::string& name : names) {
    auto known = std::find(names_.begin(), names_.end(), name);
    // Given B and C when A and B are known, A keeps 0 but is absent, B keeps 1 and C gets 2.
    if (known == names_.end()) {
      names_.push_back(name);
      present_.push_back(true);
    } else {
      present_[known - names_.begin()] = true;
    }
  }
}

std::string DeviceRegistry::name(int index) const {
  return index >= 0 && index < count() ? names_[index] : std::string();
}

bool DeviceRegistry::present(int index) const { return index >= 0 && index < count() && present_[index]; }

}  // namespace platform::midi

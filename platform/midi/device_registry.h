#pragma once
// Device numbers that stay put while the system's ports come and go: a
// name keeps the number it got when first seen, gone or not, and finds it
// again when its port comes back.

#include <string>
#include <vector>

namespace platform::midi {

class DeviceRegistry {
 public:
  // Adds the names not seen before, in the order given; the present ones
  // are exactly `names` from now on.
  void update(const std::vector<std::string>& names);
  int count() const { return static_cast<int>(names_.size()); }
  // Empty for an unknown number.
  std::string name(int index) const;
  bool present(int index) const;

 private:
  std::vector<std::string> names_;
  std::vector<bool> present_;
};

}  // namespace platform::midi

#pragma once
// A MIDI backend installed in the port layer for the owner's lifetime.

#include <memory>
#include <string>
#include <utility>

#include "platform/midi/midi_ports.h"

template <typename Backend>
class InstalledBackend {
 public:
  template <typename... Args>
  explicit InstalledBackend(Args&&... args) {
    auto owned = std::make_unique<Backend>(std::forward<Args>(args)...);
    backend_ = owned.get();
    platform::midi::installBackend(std::move(owned));
  }
  ~InstalledBackend() { platform::midi::installBackend(nullptr); }
  InstalledBackend(const InstalledBackend&) = delete;
  InstalledBackend& operator=(const InstalledBackend&) = delete;

  Backend& operator*() const { return *backend_; }
  Backend* operator->() const { return backend_; }

 private:
  Backend* backend_;
};

// The installed backend's device of that name; -1 when there is none.
inline int findMidiDevice(platform::midi::Direction direction, const std::string& name) {
  for (int i = 0; i < platform::midi::deviceCount(direction); ++i)
    if (platform::midi::deviceName(direction, i) == name) return i;
  return -1;
}

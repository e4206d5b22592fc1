#pragma once
// A MIDI backend installed in the port layer for the owner's lifetime.

#include <memory>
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

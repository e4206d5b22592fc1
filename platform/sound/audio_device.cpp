/*
 * Owns the program's one audio backend and lends it out as a raw pointer.
 */
#include "platform/sound/audio_device.h"

namespace platform::sound {

namespace {
std::unique_ptr<AudioBackend>& installed() {
  static std::unique_ptr<AudioBackend> backend;
  return backend;
}
}  // namespace

// Destroys the previous backend, so pointers to it dangle.
void installAudioBackend(std::unique_ptr<AudioBackend> backend) { installed() = std::move(backend); }

AudioBackend* audioBackend() { return installed().get(); }

}  // namespace platform::sound

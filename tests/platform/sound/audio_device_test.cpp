/*
 * Checks the one slot that holds the audio backend: empty at first, then the very object
 * installed, then empty again after a null install.
 */
#include "platform/sound/audio_device.h"

#include <gtest/gtest.h>

namespace {
class NoDevices final : public platform::sound::AudioBackend {
 public:
  std::vector<std::string> deviceNames(platform::sound::DeviceRole) override { return {"only"}; }
  std::unique_ptr<platform::sound::AudioDevice> open(const platform::sound::DeviceRequest&,
                                                     platform::sound::RenderBlock, platform::sound::InputBlock,
                                                     std::string& error) override {
    error = "none";
    return nullptr;
  }
};
}  // namespace

TEST(AudioBackend, TheInstalledBackendServesUntilReplaced) {
  EXPECT_EQ(platform::sound::audioBackend(), nullptr);
  auto owned = std::make_unique<NoDevices>();
  // Taken before the move, which leaves `owned` null; the test compares only this address.
  auto* backend = owned.get();
  platform::sound::installAudioBackend(std::move(owned));
  EXPECT_EQ(platform::sound::audioBackend(), backend);
  // Also restores the empty slot that the first expectation needs if the test repeats in one
  // process.
  platform::sound::installAudioBackend(nullptr);
  EXPECT_EQ(platform::sound::audioBackend(), nullptr);
}

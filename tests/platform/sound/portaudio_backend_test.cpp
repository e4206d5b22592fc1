// The default role through PortAudio.

#include "platform/sound/portaudio_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::sound;

// Without a sound card PortAudio has no default output: nothing to list,
// nothing to open. It has no low-latency devices at all.
TEST(PortAudioBackend, TheDefaultRoleIsTheDefaultOutputOrNothing) {
  PortAudioBackend backend;
  ASSERT_TRUE(backend.ok());
  EXPECT_TRUE(backend.deviceNames(DeviceRole::lowLatency).empty());
  std::vector<std::string> names = backend.deviceNames(DeviceRole::systemDefault);
  ASSERT_LE(names.size(), 1u);
  if (!names.empty()) GTEST_SKIP() << "this machine has a default output: " << names.front();
  std::string error;
  EXPECT_EQ(backend.open(
                DeviceRequest{}, [](float*, int) {}, nullptr, error),
            nullptr);
  EXPECT_FALSE(error.empty());
}

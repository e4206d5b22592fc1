// The program's backend of both roles over two offline layers: each role
// opens on its own layer, and the default role falls back on the
// low-latency layer's default output when its own has none that opens.

#include "platform/sound/device_roles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sound/offline_audio.h"

using namespace platform::sound;

namespace {

using Names = std::vector<std::string>;

// One layer's devices of each role.
struct Layer {
  Names lowLatency;
  Names systemDefault;

  std::unique_ptr<AudioBackend> make() const {
    auto layer = std::make_unique<OfflineAudio>();
    for (const std::string& name : lowLatency) layer->addDevice(DeviceRole::lowLatency, name);
    for (const std::string& name : systemDefault) layer->addDevice(DeviceRole::systemDefault, name);
    return layer;
  }
};

TEST(DeviceRoles, EachRoleOpensOnItsLayerAndTheDefaultFallsBackOnTheLowLatencyOne) {
  const struct {
    const char* what;
    Layer lowLatency;
    Layer systemDefault;
    DeviceRole role;
    const char* opened;  // null: none opens
    Names listed;
  } cases[] = {
      {"a card: the default plays on it",
       {{"studio"}, {"JACK (system)"}},
       {{}, {"ALSA (card)"}},
       DeviceRole::systemDefault,
       "ALSA (card)",
       {"ALSA (card)"}},
      {"no card: the default plays through JACK",
       {{"studio"}, {"JACK (system)"}},
       {{}, {}},
       DeviceRole::systemDefault,
       "JACK (system)",
       {"JACK (system)"}},
      {"neither layer has a default", {{"studio"}, {}}, {{}, {}}, DeviceRole::systemDefault, nullptr, {}},
      {"a low-latency device",
       {{"studio"}, {"JACK (system)"}},
       {{"wrong"}, {"ALSA (card)"}},
       DeviceRole::lowLatency,
       "studio",
       {"studio"}},
      {"a low-latency device never falls back",
       {{}, {}},
       {{"wrong"}, {"ALSA (card)"}},
       DeviceRole::lowLatency,
       nullptr,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeviceRoles roles(c.lowLatency.make(), c.systemDefault.make());
    EXPECT_EQ(roles.deviceNames(c.role), c.listed);
    DeviceRequest request;
    request.role = c.role;
    platform::Problem error;
    std::unique_ptr<AudioDevice> device = roles.open(
        request, [](float*, int) {}, nullptr, error);
    if (!c.opened) {
      EXPECT_EQ(device, nullptr);
      EXPECT_FALSE(error.empty());
      continue;
    }
    ASSERT_NE(device, nullptr) << error;
    EXPECT_EQ(device->outputName(), c.opened);
  }
}

// The user learns why the default role has no sound from either layer.
TEST(DeviceRoles, ADefaultThatOpensNowhereGivesBothReasons) {
  DeviceRoles roles(Layer{}.make(), Layer{}.make());
  platform::Problem error;
  ASSERT_EQ(roles.open(
                DeviceRequest{}, [](float*, int) {}, nullptr, error),
            nullptr);
  const std::string reason = "no audio device 0 among 0";
  EXPECT_EQ(error.english(), reason + "; " + reason);
}

}  // namespace

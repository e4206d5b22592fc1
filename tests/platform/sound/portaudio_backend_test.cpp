// The default role through PortAudio.

#include "platform/sound/portaudio_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/jack_server.h"
#include "tests/support/server_clients.h"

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
  platform::Problem error;
  EXPECT_EQ(backend.open(
                DeviceRequest{}, [](float*, int) {}, nullptr, error),
            nullptr);
  EXPECT_FALSE(error.empty());
}

// PortAudio started while a JACK server runs offers none of the server's
// clients as a device, and joins the server with no client of its own: the
// program stays the server's one client.
TEST(PortAudioBesideJackAudio, ItOffersNoJackDeviceAndJoinsNoClient) {
  if (!JackServer::installed()) GTEST_SKIP() << "jackd is not installed: no JACK server to test against";
  JackServer server;
  ASSERT_TRUE(server.waitReady()) << "jackd did not come up";
  PortAudioBackend backend;
  ASSERT_TRUE(backend.ok());
  const std::vector<std::string> names = backend.deviceNames(DeviceRole::systemDefault);

  const ServerClients clients = serverClients();
  EXPECT_FALSE(clients.portAudio) << "PortAudio's JACK host joined the server";
  ASSERT_TRUE(clients.withPorts.count("system"));
  for (const std::string& name : names)
    EXPECT_EQ(clients.withPorts.count(name), 0u) << name << " is a client of the server";
}

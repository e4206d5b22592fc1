#pragma once
// A private JACK server and the JACK backend installed in the port layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/jack_midi_backend.h"
#include "platform/midi/midi_ports.h"
#include "tests/support/jack_peer.h"
#include "tests/support/jack_server.h"

class JackMidiFixture : public testing::Test {
 public:
  static int findDevice(platform::midi::Direction direction, const std::string& name) {
    for (int i = 0; i < platform::midi::deviceCount(direction); ++i)
      if (platform::midi::deviceName(direction, i) == name) return i;
    return -1;
  }

 protected:
  void SetUp() override {
    if (!JackServer::installed()) GTEST_SKIP() << "jackd is not installed: no JACK server to test against";
    server = std::make_unique<JackServer>(periodFrames);
    ASSERT_TRUE(server->waitReady()) << "jackd did not come up";
    auto owned = std::make_unique<platform::midi::JackMidiBackend>();
    ASSERT_TRUE(owned->ok());
    backend = owned.get();
    platform::midi::installBackend(std::move(owned));
  }
  void TearDown() override {
    if (backend) platform::midi::installBackend(nullptr);
  }

  // Each message heard as played, in order, exactly one period later (a
  // frame or two for rounding); the first `comparedBytes` bytes compared.
  void expectOnePeriodLater(const std::vector<JackPeer::Event>& played, const std::vector<JackPeer::Event>& heard,
                            int comparedBytes) {
    ASSERT_EQ(heard.size(), played.size());
    auto period = static_cast<std::int32_t>(backend->periodFrames());
    for (std::size_t i = 0; i < played.size(); ++i) {
      SCOPED_TRACE("message " + std::to_string(i));
      EXPECT_TRUE(std::equal(played[i].bytes, played[i].bytes + comparedBytes, heard[i].bytes));
      auto delay = static_cast<std::int32_t>(heard[i].frame - played[i].frame);
      EXPECT_GE(delay, period);
      EXPECT_LE(delay, period + 2);
    }
  }

  // A fixture whose tests need more room to schedule sets it before SetUp.
  int periodFrames = 256;
  std::unique_ptr<JackServer> server;
  platform::midi::JackMidiBackend* backend = nullptr;
};

// The test servers' places in JACK's table of servers on the machine,
// which has room for eight: a test killed mid-run must not leave the later
// ones without room.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/jack_server.h"

using testing::Contains;
using testing::Not;

TEST(JackServerTable, APlaceLeftByAKilledTestIsGivenBackByTheNextServer) {
  if (!JackServer::installed()) GTEST_SKIP() << "jackd is not installed";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::string> before = JackServer::abandonedNames();
  // Killed as a timeout would: its server dies with it and nothing unregisters it.
  EXPECT_EXIT(
      {
        JackServer server;
        if (!server.waitReady()) std::_Exit(2);
        server.crash();
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
  std::vector<std::string> left;
  for (const std::string& name : JackServer::abandonedNames())
    if (std::find(before.begin(), before.end(), name) == before.end()) left.push_back(name);
  ASSERT_EQ(left.size(), 1u);

  JackServer next;
  EXPECT_TRUE(next.waitReady());
  EXPECT_THAT(JackServer::namesInTable(), Not(Contains(left.front())));
}

// The process's JACK client against a private JACK server.

#include "platform/jack/jack_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "tests/support/jack_server.h"
#include "tests/support/returns_within.h"
#include "tests/support/server_stop_notices.h"

using platform::jack::JackClient;
using namespace std::chrono_literals;

namespace {

// A death test's exit code, and why.
int failed(int code, const char* why) {
  std::fprintf(stderr, "%s\n", why);
  return code;
}

// A server stuck in its driver answers nothing: the last holder's close of
// the client still returns within a bound, and once the server runs again
// a client joins it. The process's exit code: 0 when all went so.
int closeOnAServerThatHangs() {
  JackServer server;
  if (!server.waitReady()) return failed(2, "jackd did not come up");
  std::shared_ptr<JackClient> client = JackClient::join();
  if (!client) return failed(2, "no client joined");
  server.freeze();
  const bool closed = returnsWithin(5s, [&] { client.reset(); });
  server.thaw();
  if (!closed) return failed(3, "the close waited for the server");
  if (!JackClient::join()) return failed(4, "no client joins the server that runs again");
  return 0;
}

// A server that ends under a client in use is told once; under a client
// let go of (one a hung call may still come back to), not at all: that
// client is no one's device any more. The process's exit code: 0 when all
// went so.
int onlyAClientInUseTellsItsServersEnd() {
  for (bool letGo : {false, true}) {
    JackServer server;
    if (!server.waitReady()) return failed(2, "jackd did not come up");
    ServerStopNotices notices;
    std::shared_ptr<JackClient> client = JackClient::join();
    if (!client) return failed(2, "no client joined");
    if (letGo) client->letGo();
    server.crash();
    // The notice thread gathers a stop's posts for a quarter of a second.
    std::this_thread::sleep_for(1s);
    if (notices.count() != (letGo ? 0 : 1))
      return failed(3, letGo ? "a client let go of told its server's end" : "a client in use did not tell it once");
  }
  return 0;
}

}  // namespace

TEST(JackClientDeathTest, OnlyAClientInUseTellsItsServersEnd) {
  if (!JackServer::installed()) GTEST_SKIP() << "jackd is not installed: no JACK server to test against";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(onlyAClientInUseTellsItsServersEnd()), testing::ExitedWithCode(0), "");
}

// The client let go of keeps its library's threads: in a process of its own.
TEST(JackClientDeathTest, AServerThatHangsHoldsNoClose) {
  if (!JackServer::installed()) GTEST_SKIP() << "jackd is not installed: no JACK server to test against";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(closeOnAServerThatHangs()), testing::ExitedWithCode(0), "");
}

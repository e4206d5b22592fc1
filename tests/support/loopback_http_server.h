#pragma once
// A web site on 127.0.0.1 for the tests of the update check: it answers
// every request with one status and body, or holds the connection and never
// answers. It stops when it goes.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    bool silent = false;  // accepts, reads the request, never answers
  };

  explicit LoopbackHttpServer(Reply reply);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // "http://127.0.0.1:<port>/".
  std::string address() const;
  // The paths asked so far, in order.
  std::vector<std::string> requestedPaths();

 private:
  void serve();
  void answer(int connection);

  Reply reply_;
  int listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> paths_;
  std::vector<int> held_;  // the silent server's connections
  std::thread thread_;
};

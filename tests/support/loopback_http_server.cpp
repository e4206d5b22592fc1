/*
 * Serves canned HTTP answers on a loopback socket from one background thread, which takes
 * connections in turn. Each request's path is noted under the mutex before any reply goes out, so
 * a client holding its answer can already find its path in requestedPaths. A silent server keeps
 * its connections open until destruction.
 */
#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

LoopbackHttpServer::LoopbackHttpServer(Reply reply) : reply_(std::move(reply)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free one, which getsockname then reads back.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no loopback socket to listen on");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // Wakes the accept, which then fails.
  shutdown(listener_, SHUT_RDWR);
  // Joined before the descriptors are closed, so the thread no longer uses the listener or adds to
  // held_.
  thread_.join();
  close(listener_);
  for (int connection : held_) close(connection);
}

std::string LoopbackHttpServer::address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::vector<std::string> LoopbackHttpServer::requestedPaths() {
  std::lock_guard lock(mutex_);
  return paths_;
}

void LoopbackHttpServer::serve() {
  for (;;) {
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    answer(connection);
  }
}

void LoopbackHttpServer::answer(int connection) {
  std::string request;
  char buffer[1024];
  // Reads up to the blank line that ends the headers, which may come in several pieces, or until
  // 16384 bytes have gathered.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
    const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<size_t>(got));
  }
  // "GET /path HTTP/1.x"
  const size_t start = request.find(' ');
  const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
  {
    std::lock_guard lock(mutex_);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so two characters from 4 give "/a". Without
    // two spaces nothing is recorded.
    if (end != std::string::npos) paths_.push_back(request.substr(start + 1, end - start - 1));
    if (reply_.silent) {
      // Left open, so that the client goes on waiting rather than seeing the connection close.
      held_.push_back(connection);
      return;
    }
  }
  const std::string response = "HTTP/1.0 " + std::to_string(reply_.status) + " Answer\r\nContent-Type: text/html\r\n" +
                               "Content-Length: " + std::to_string(reply_.body.size()) +
                               "\r\nConnection: close\r\n\r\n" + reply_.body;
  for (size_t sent = 0; sent < response.size();) {
    // May take only part of the response, hence the loop; MSG_NOSIGNAL makes a client that hung up
    // an error here, not a SIGPIPE that ends the test.
    const ssize_t wrote = send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) break;
    sent += static_cast<size_t>(wrote);
  }
  close(connection);
}

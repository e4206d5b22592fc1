#pragma once
// A private JACK server on the dummy driver, started for a test or a
// benchmark and stopped by its process id. Clients of this process reach
// it through JACK_DEFAULT_SERVER, which the constructor sets.

#include <sys/types.h>

#include <chrono>
#include <string>

class JackServer {
 public:
  static bool installed();

  // The server's output goes to a file, not to the caller's pipes, and the
  // server dies with the caller even when the caller crashes.
  explicit JackServer(int periodFrames = 256, int sampleRate = 48000);
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  // True once a client can connect.
  bool waitReady(std::chrono::milliseconds limit = std::chrono::seconds(10));
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string log_;
  pid_t pid_ = -1;
};

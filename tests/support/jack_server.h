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

  // Kills the server at once, as a crash would: it tells its clients
  // nothing, they learn of it when their connections break. A client of
  // the test left on it is closed before the process opens another one:
  // libjack frees the clients of a stopped server then.
  void crash();
  // Starts it again after a crash, with the same name and settings.
  void start();

 private:
  void stop();

  std::string name_;
  std::string log_;
  std::string period_;
  std::string rate_;
  pid_t pid_ = -1;
  bool crashed_ = false;
};

#pragma once
// A private JACK server on the dummy driver, started for a test or a
// benchmark and stopped by its process id. Clients of this process reach
// it through JACK_DEFAULT_SERVER, which the constructor sets.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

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
  // Holds the server still, as one stuck in its driver would be: it stays
  // connected and answers nothing until thawed.
  void freeze();
  void thaw();

  // The servers this fixture named in JACK's table of servers on the
  // machine, and those of them whose test process is gone: a test killed
  // mid-run (a timeout, a crash) takes its server with it while the table
  // keeps its place. Each new server gives those places back first.
  static std::vector<std::string> namesInTable();
  static std::vector<std::string> abandonedNames();

 private:
  JackServer(std::string name, int periodFrames, int sampleRate);
  static void reclaimAbandoned(int periodFrames, int sampleRate);
  void stop();

  std::string name_;
  std::string log_;
  std::string period_;
  std::string rate_;
  pid_t pid_ = -1;
  bool crashed_ = false;
};

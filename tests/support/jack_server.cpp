#include "tests/support/jack_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {
constexpr const char* kJackd = "/usr/bin/jackd";
std::atomic<int> serversStarted{0};
}  // namespace

bool JackServer::installed() { return access(kJackd, X_OK) == 0; }

JackServer::JackServer(int periodFrames, int sampleRate)
    : name_("sorvalinte-test-" + std::to_string(getpid()) + "-" + std::to_string(serversStarted++)),
      log_("/tmp/" + name_ + ".log") {
  setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  std::string period = std::to_string(periodFrames);
  std::string rate = std::to_string(sampleRate);
  pid_ = fork();
  if (pid_ != 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, STDOUT_FILENO);
  dup2(fd, STDERR_FILENO);
  execl(kJackd, "jackd", "--no-realtime", "-n", name_.c_str(), "-d", "dummy", "-r", rate.c_str(), "-p", period.c_str(),
        nullptr);
  _exit(127);
}

JackServer::~JackServer() {
  if (pid_ <= 0) return;
  unlink(log_.c_str());
  kill(pid_, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool JackServer::waitReady(std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
    if (jack_client_t* client = jack_client_open("probe", JackNoStartServer, nullptr)) {
      jack_client_close(client);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

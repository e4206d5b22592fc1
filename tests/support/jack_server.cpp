#include "tests/support/jack_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {
constexpr const char* kJackd = "/usr/bin/jackd";
std::atomic<int> serversStarted{0};
}  // namespace

bool JackServer::installed() { return access(kJackd, X_OK) == 0; }

JackServer::JackServer(int periodFrames, int sampleRate)
    : name_("sorvalinte-test-" + std::to_string(getpid()) + "-" + std::to_string(serversStarted++)),
      log_("/tmp/" + name_ + ".log"),
      period_(std::to_string(periodFrames)),
      rate_(std::to_string(sampleRate)) {
  setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  start();
}

void JackServer::start() {
  pid_ = fork();
  if (pid_ != 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, STDOUT_FILENO);
  dup2(fd, STDERR_FILENO);
  execl(kJackd, "jackd", "--no-realtime", "-n", name_.c_str(), "-d", "dummy", "-r", rate_.c_str(), "-p",
        period_.c_str(), nullptr);
  _exit(127);
}

void JackServer::crash() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  crashed_ = true;
}

void JackServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

JackServer::~JackServer() {
  // A killed server keeps its place in JACK's table of servers, which has
  // room for eight on the machine and gives it back only to a server of
  // the same name: one runs once more to stop properly.
  if (crashed_ && pid_ <= 0) {
    start();
    waitReady();
  }
  stop();
  unlink(log_.c_str());
  if (!crashed_) return;
  // And the semaphores of its clients that never came back.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
    std::string file = entry.path().filename().string();
    if (file.rfind("jack_sem.", 0) == 0 && file.find("_" + name_ + "_") != std::string::npos)
      std::filesystem::remove(entry.path(), error);
  }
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

#include "tests/support/jack_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

namespace {
constexpr const char* kJackd = "/usr/bin/jackd";
constexpr const char* kNamePrefix = "sorvalinte-test-";
std::atomic<int> serversStarted{0};

bool processGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// The owner's process id in a name this fixture gave, or 0.
pid_t ownerOf(const std::string& name) {
  char* rest = nullptr;
  long owner = std::strtol(name.c_str() + std::strlen(kNamePrefix), &rest, 10);
  return owner > 0 && *rest == '-' ? static_cast<pid_t>(owner) : 0;
}
}  // namespace

bool JackServer::installed() { return access(kJackd, X_OK) == 0; }

JackServer::JackServer(int periodFrames, int sampleRate)
    : name_(kNamePrefix + std::to_string(getpid()) + "-" + std::to_string(serversStarted++)),
      log_("/tmp/" + name_ + ".log"),
      period_(std::to_string(periodFrames)),
      rate_(std::to_string(sampleRate)) {
  reclaimAbandoned(periodFrames, sampleRate);
  setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  start();
}

JackServer::JackServer(std::string name, int periodFrames, int sampleRate)
    : name_(std::move(name)),
      log_("/tmp/" + name_ + ".log"),
      period_(std::to_string(periodFrames)),
      rate_(std::to_string(sampleRate)) {
  start();
}

std::vector<std::string> JackServer::namesInTable() {
  std::ifstream registry("/dev/shm/jack-shm-registry", std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(registry), std::istreambuf_iterator<char>()};
  const std::string entry = "jack-" + std::to_string(getuid()) + ":" + kNamePrefix;
  std::vector<std::string> names;
  for (size_t at = bytes.find(entry); at != std::string::npos; at = bytes.find(entry, at + 1)) {
    size_t start = at + entry.size() - std::strlen(kNamePrefix);
    size_t end = bytes.find(':', start);
    if (end != std::string::npos) names.push_back(bytes.substr(start, end - start));
  }
  return names;
}

std::vector<std::string> JackServer::abandonedNames() {
  std::vector<std::string> names;
  for (std::string& name : namesInTable()) {
    pid_t owner = ownerOf(name);
    if (owner != 0 && owner != getpid() && processGone(owner)) names.push_back(std::move(name));
  }
  return names;
}

// The table has room for eight servers on the machine and gives a place
// back only to a server of the same name: each abandoned one runs once more
// to stop properly, or every later test would find no room for its own.
void JackServer::reclaimAbandoned(int periodFrames, int sampleRate) {
  for (const std::string& name : abandonedNames()) {
    JackServer again(name, periodFrames, sampleRate);
    again.waitReady(std::chrono::seconds(5));
  }
}

void JackServer::start() {
  // The server loads every driver it finds to list them, a third of its
  // start on a loaded machine: it is shown only the dummy one it runs. Made
  // before the fork, which leaves the child only async-signal-safe calls;
  // of two entries of one name, the first is the one read.
  std::vector<char*> envp;
#ifdef SORV_JACK_DRIVERS
  static char drivers[] = "JACK_DRIVER_DIR=" SORV_JACK_DRIVERS;
  envp.push_back(drivers);
#endif
  for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ != 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, STDOUT_FILENO);
  dup2(fd, STDERR_FILENO);
  // In real time, as on a stage: a client late for a cycle misses what
  // another wrote in it, and a loaded machine made the test clients late
  // often enough to lose a note-off. Where real time is refused, the
  // server runs without it.
  execle(kJackd, "jackd", "--realtime", "-n", name_.c_str(), "-d", "dummy", "-r", rate_.c_str(), "-p",
         period_.c_str(), nullptr, envp.data());
  _exit(127);
}

void JackServer::crash() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  crashed_ = true;
}

void JackServer::freeze() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void JackServer::thaw() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

void JackServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  thaw();  // a frozen server hears it only then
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
    if (jack_client_t* client = jack_client_open("probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), nullptr,
                                                   name_.c_str())) {
      jack_client_close(client);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

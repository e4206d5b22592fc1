// The RtMidi backend against a real JACK server with the dummy driver,
// started and stopped by the test.

#include <RtMidi.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/midi_bytes.h"
#include "platform/midi/midi_ports.h"
#include "platform/midi/rtmidi_backend.h"

using namespace platform::midi;
using namespace std::chrono_literals;

namespace {

constexpr const char* kJackd = "/usr/bin/jackd";

class JackServer {
 public:
  // The server's output goes to a file, not to the test's pipes, and the
  // server dies with the test even when the test crashes.
  explicit JackServer(const std::string& name) : log_("/tmp/" + name + ".log") {
    pid_ = fork();
    if (pid_ != 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    execl(kJackd, "jackd", "--no-realtime", "-n", name.c_str(), "-d", "dummy", "-r", "48000", "-p", "256", nullptr);
    _exit(127);
  }

  ~JackServer() {
    if (pid_ <= 0) return;
    unlink(log_.c_str());
    kill(pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(100ms);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  // True once a client can connect to the server named by JACK_DEFAULT_SERVER.
  bool waitReady(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      if (jack_client_t* client = jack_client_open("probe", JackNoStartServer, nullptr)) {
        jack_client_close(client);
        return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

 private:
  std::string log_;
  pid_t pid_ = -1;
};

// JACK makes a new connection live at a later cycle of its graph, so a
// message sent at once may find none: it is sent again until it arrives.
template <typename Send, typename Predicate>
bool arrives(Send send, Predicate arrived) {
  auto end = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < end) {
    send();
    for (int i = 0; i < 20; ++i) {
      if (arrived()) return true;
      std::this_thread::sleep_for(5ms);
    }
  }
  return false;
}

int findDevice(Direction direction, const std::string& part) {
  for (int i = 0; i < deviceCount(direction); ++i)
    if (deviceName(direction, i).find(part) != std::string::npos) return i;
  return -1;
}

struct Inbox {
  std::mutex mutex;
  std::vector<std::uint32_t> messages;
  void add(std::uint32_t message) {
    std::lock_guard lock(mutex);
    messages.push_back(message);
  }
  bool has(std::uint32_t message) {
    std::lock_guard lock(mutex);
    return std::find(messages.begin(), messages.end(), message) != messages.end();
  }
};

}  // namespace

TEST(RtMidiJack, NotesCrossARealJackServerThroughThePortLayer) {
  if (access(kJackd, X_OK) != 0) GTEST_SKIP() << "jackd is not installed: no JACK server to test against";
  std::string name = "sorvalinte-test-" + std::to_string(getpid());
  setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  JackServer server(name);
  ASSERT_TRUE(server.waitReady(10s)) << "jackd did not come up";

  // The test's own peers: a keyboard the layer reads and a synth it plays.
  RtMidiOut keyboard(RtMidi::UNIX_JACK, "peer-keyboard");
  keyboard.openVirtualPort("keyboard");
  Inbox synthInbox;
  RtMidiIn synth(RtMidi::UNIX_JACK, "peer-synth");
  synth.setCallback(
      [](double, std::vector<unsigned char>* bytes, void* inbox) {
        static_cast<Inbox*>(inbox)->add(platform::midi::packShortMessage(bytes->data(), bytes->size()));
      },
      &synthInbox);
  synth.openVirtualPort("synth");

  auto backend = std::make_unique<RtMidiBackend>(std::vector{RtMidiApi::jack});
  ASSERT_TRUE(backend->ok());
  installBackend(std::move(backend));
  int in = findDevice(Direction::input, "peer-keyboard:keyboard");
  int out = findDevice(Direction::output, "peer-synth:synth");
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);

  Inbox layerInbox;
  MidiInHandle inHandle = 0;
  MidiOutHandle outHandle = 0;
  auto record = [](void* inbox, const MidiInput& input) { static_cast<Inbox*>(inbox)->add(input.message); };
  ASSERT_EQ(openInput(in, record, &layerInbox, inHandle), kMidiOk);
  ASSERT_EQ(startInput(inHandle), kMidiOk);
  ASSERT_EQ(openOutput(out, outHandle), kMidiOk);

  EXPECT_TRUE(
      arrives([&] { EXPECT_EQ(sendShort(outHandle, 0x643C90), kMidiOk); }, [&] { return synthInbox.has(0x643C90); }))
      << "the layer's note did not reach the synth";

  const unsigned char noteOff[] = {0x80, 0x3C, 0x40};
  EXPECT_TRUE(arrives([&] { keyboard.sendMessage(noteOff, sizeof noteOff); }, [&] { return layerInbox.has(0x403C80); }))
      << "the keyboard's note did not reach the layer";

  installBackend(nullptr);
}

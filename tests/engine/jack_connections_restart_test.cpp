// The connections a user makes to the program's JACK ports from another
// client, as a patchbay would, across restarts of the hardware over a
// private server: a port the restart opens again for the same device gets
// them back; one the documents no longer open, or open for another device,
// gets none of them.

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "engine/audio/audio_output.h"
#include "engine/hardware_startup.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/port_numbers.h"
#include "engine/midi/processors.h"
#include "platform/sound/device_roles.h"
#include "platform/sound/jack_audio_backend.h"
#include "platform/sound/offline_audio.h"
#include "tests/support/jack_listener.h"
#include "tests/support/jack_midi_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"

using namespace std::chrono_literals;

namespace {

enum class Kind { midiOut, midiIn, audioOut };

// One of our ports, the user's peer it is connected to, and the two
// devices the documents may open it for: as the documents name each, and
// the device's port they connect ours to.
struct PortCase {
  const char* name;
  Kind kind;
  const char* ours;
  const char* userPeer;
  const char* home;
  const char* homePort;
  const char* elsewhere;
  const char* elsewherePort;
};
void PrintTo(const PortCase& c, std::ostream* out) { *out << c.name; }

const PortCase kPorts[] = {
    {"MidiOut", Kind::midiOut, "Sorvalinte:out-1", "sink:in", "keys:in", "keys:in", "other:in", "other:in"},
    {"MidiIn", Kind::midiIn, "Sorvalinte:in-1", "sink:out", "keys:out", "keys:out", "other:out", "other:out"},
    {"AudioOut", Kind::audioOut, "Sorvalinte:out_1", "recorder:in_1", "system", "system:playback_1", "desk",
     "desk:in_1"},
};

class JackConnectionsRestart : public JackMidiFixture, public testing::WithParamInterface<PortCase> {
 protected:
  void SetUp() override {
    JackMidiFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    clients = std::make_unique<Clients>();
    ASSERT_TRUE(clients->ok());
    patchbay = jack_client_open("patchbay", JackNoStartServer, nullptr);
    ASSERT_TRUE(patchbay);
    // The system's default device off the server: a document that names no
    // low-latency device then opens no port of ours.
    auto card = std::make_unique<platform::sound::OfflineAudio>();
    card->addDevice(platform::sound::DeviceRole::systemDefault, "card");
    platform::sound::installAudioBackend(std::make_unique<platform::sound::DeviceRoles>(
        std::make_unique<platform::sound::JackAudioBackend>(), std::move(card)));
    TavuMateriel& hw = *currentSolution->hardware;
    hw.midiInDevice = {-1, -1, -1, -1, -1, 0};
    hw.porton[kSynthPort] = 0;
    // The audio plays on the server's own card unless a case says
    // otherwise.
    choose(Kind::audioOut, "system");
  }
  void TearDown() override {
    ::closeAllPorts();
    platform::sound::installAudioBackend(nullptr);
    hardwareReady = false;
    if (patchbay) jack_client_close(patchbay);
    clients.reset();
    JackMidiFixture::TearDown();
  }

  // The documents open the case's port for `device`; none when empty.
  void choose(Kind kind, const std::string& device) {
    TavuMateriel& hw = *currentSolution->hardware;
    switch (kind) {
      case Kind::midiOut:
        hw.midiOutDevice[0] = device.empty() ? -1 : findDevice(platform::midi::Direction::output, device);
        break;
      case Kind::midiIn:
        hw.midiInDevice[0] = device.empty() ? -1 : findDevice(platform::midi::Direction::input, device);
        break;
      case Kind::audioOut:
        hw.bassasio = device.empty() ? -1 : audioDevice(device);
        break;
    }
  }
  static int audioDevice(const std::string& name) {
    std::string listed;
    const int count = getAsioDeviceName(0, listed);
    for (int i = 0; i < count; ++i) {
      getAsioDeviceName(i, listed);
      if (listed == name) return i;
    }
    return -1;
  }

  // The user connects our port and their own, the way the signal flows,
  // and waits for the server to show it.
  void patch(const PortCase& c) {
    const bool ourOutput = c.kind != Kind::midiIn;
    ASSERT_EQ(jack_connect(patchbay, ourOutput ? c.ours : c.userPeer, ourOutput ? c.userPeer : c.ours), 0);
    ASSERT_TRUE(eventuallyLinked(c.ours, c.userPeer));
  }
  bool linked(const std::string& ours, const std::string& peer) {
    jack_port_t* port = jack_port_by_name(patchbay, ours.c_str());
    return port && jack_port_connected_to(port, peer.c_str());
  }
  // A connection shows once a cycle has run after it was made.
  bool eventuallyLinked(const std::string& ours, const std::string& peer) {
    for (auto end = std::chrono::steady_clock::now() + 5s; !linked(ours, peer); std::this_thread::sleep_for(5ms))
      if (std::chrono::steady_clock::now() > end) return false;
    return true;
  }
  // Whether `peer` is linked once the document's own connection, made
  // before any other, shows, and a few cycles after.
  bool linkedBesides(const std::string& documentPort, const std::string& peer) {
    const PortCase& c = GetParam();
    if (!eventuallyLinked(c.ours, documentPort)) {
      ADD_FAILURE() << c.ours << " is not connected to " << documentPort;
      return false;
    }
    std::this_thread::sleep_for(50ms);
    return linked(c.ours, peer);
  }

  // The devices the documents open, and the user's own clients.
  struct Clients {
    JackPeer keys{"keys"};
    JackPeer other{"other"};
    JackPeer sink{"sink"};
    JackListener recorder{"recorder"};
    JackListener desk{"desk"};
    bool ok() const { return keys.ok() && other.ok() && sink.ok() && recorder.ok() && desk.ok(); }
  };

  ScopedSolution solution;
  LogCapture log;
  std::unique_ptr<Clients> clients;  // on the fixture's server
  jack_client_t* patchbay = nullptr;
};

TEST_P(JackConnectionsRestart, TheUsersConnectionsComeBackWithTheDocumentsOwn) {
  const PortCase& c = GetParam();
  choose(c.kind, c.home);
  ASSERT_TRUE(restartHardware());
  patch(c);

  ASSERT_TRUE(restartHardware());
  EXPECT_TRUE(eventuallyLinked(c.ours, c.homePort)) << "the documents' connection";
  EXPECT_TRUE(eventuallyLinked(c.ours, c.userPeer)) << "the user's";

  ASSERT_TRUE(restartHardware());
  EXPECT_TRUE(eventuallyLinked(c.ours, c.userPeer)) << "and again at the next restart";
}

TEST_P(JackConnectionsRestart, APortTheDocumentsNoLongerOpenLosesItsConnections) {
  const PortCase& c = GetParam();
  choose(c.kind, c.home);
  ASSERT_TRUE(restartHardware());
  patch(c);

  choose(c.kind, "");
  restartHardware();
  EXPECT_EQ(jack_port_by_name(patchbay, c.ours), nullptr) << "the port closed";
  choose(c.kind, c.home);
  ASSERT_TRUE(restartHardware());
  EXPECT_FALSE(linkedBesides(c.homePort, c.userPeer)) << "the connection went with the port";
}

TEST_P(JackConnectionsRestart, ThePortsNameOpenedForAnotherDeviceGetsNoneOfTheOldConnections) {
  const PortCase& c = GetParam();
  choose(c.kind, c.home);
  ASSERT_TRUE(restartHardware());
  patch(c);

  choose(c.kind, c.elsewhere);
  ASSERT_TRUE(restartHardware());
  EXPECT_FALSE(linkedBesides(c.elsewherePort, c.userPeer));
  EXPECT_FALSE(linked(c.ours, c.homePort));
}

INSTANTIATE_TEST_SUITE_P(Ports, JackConnectionsRestart, testing::ValuesIn(kPorts),
                         [](const testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

}  // namespace

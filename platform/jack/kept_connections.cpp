#include "platform/jack/kept_connections.h"

#include <jack/jack.h>

#include <map>
#include <mutex>
#include <vector>

#include "platform/jack/jack_client.h"

namespace platform::jack {

namespace {

struct Kept {
  std::string device;
  std::vector<std::string> peers;  // full names
};

// No JACK callback takes it: it may be held across a call to the server.
std::mutex keptMutex;
bool restarting = false;
std::map<std::string, Kept> kept;  // by our port's short name

std::vector<std::string> peersOf(jack_client_t* client, jack_port_t* port) {
  std::vector<std::string> peers;
  if (const char** names = jack_port_get_all_connections(client, port)) {
    for (const char** name = names; *name; ++name) peers.emplace_back(*name);
    jack_free(names);
  }
  return peers;
}

}  // namespace

HardwareRestart::HardwareRestart() {
  std::lock_guard lock(keptMutex);
  restarting = true;
}

HardwareRestart::~HardwareRestart() {
  std::lock_guard lock(keptMutex);
  restarting = false;
  kept.clear();
}

void keepConnections(const JackClient& client, jack_port_t* port, const std::string& device) {
  std::lock_guard lock(keptMutex);
  if (restarting) kept[jack_port_short_name(port)] = Kept{device, peersOf(client.handle(), port)};
}

void restoreConnections(const JackClient& client, jack_port_t* port, const std::string& device) {
  std::vector<std::string> peers;
  {
    std::lock_guard lock(keptMutex);
    auto found = kept.find(jack_port_short_name(port));
    if (found == kept.end()) return;
    // The same name on another device: the documents opened other ports.
    if (found->second.device == device) peers = std::move(found->second.peers);
    kept.erase(found);
  }
  const std::string own = jack_port_name(port);
  const bool output = (jack_port_flags(port) & JackPortIsOutput) != 0;
  // A peer that has left stays unconnected; the device's own connection
  // is there already.
  for (const std::string& peer : peers)
    jack_connect(client.handle(), output ? own.c_str() : peer.c_str(), output ? peer.c_str() : own.c_str());
}

}  // namespace platform::jack

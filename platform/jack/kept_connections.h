#pragma once
// The connections our JACK ports have with other clients' ports, kept
// across a restart of the hardware, which gives each port the same name
// when it opens it again. A port that closes while a restart is under way
// leaves its connections here; the port of the same name that the restart
// opens again for the same device gets them back, besides the one the
// documents name. What the restart does not open again is forgotten as it
// ends: no later open finds it.
//
// Never from JACK's threads. What a stopped server held is lost with it:
// nothing is asked of it.

#include <jack/types.h>

#include <string>

namespace platform::jack {

class JackClient;

// A restart of the hardware while it lives, from its closes to its opens.
// Not nested.
class HardwareRestart {
 public:
  HardwareRestart();
  ~HardwareRestart();
  HardwareRestart(const HardwareRestart&) = delete;
  HardwareRestart& operator=(const HardwareRestart&) = delete;
};

// Before our `port`, opened for the other client's port `device`, is
// unregistered from `client`, whose server still runs.
void keepConnections(const JackClient& client, jack_port_t* port, const std::string& device);
// Once our `port` is connected to `device`: its connections of before the
// restart, to the ports that are still there.
void restoreConnections(const JackClient& client, jack_port_t* port, const std::string& device);

}  // namespace platform::jack

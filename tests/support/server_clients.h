#pragma once
// The clients of the default JACK server, asked of it by a client of the
// test's own.

#include <set>
#include <string>

struct ServerClients {
  std::set<std::string> withPorts;  // by name, as a patchbay lists them
  bool portAudio = false;           // PortAudio's own client, even without ports
};

// Empty when no server answers.
ServerClients serverClients();

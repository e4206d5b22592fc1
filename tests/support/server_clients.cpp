/*
 * Opens a short-lived client on a JACK server that is already running, gathers the client names
 * from its ports, and closes it again.
 */
#include "tests/support/server_clients.h"

#include <jack/jack.h>

ServerClients serverClients() {
  ServerClients clients;
  jack_client_t* look = jack_client_open("look", JackNoStartServer, nullptr);
  if (!look) return clients;
  if (const char** ports = jack_get_ports(look, nullptr, nullptr, 0)) {
    for (const char** port = ports; *port; ++port) {
      const std::string name = *port;
      // JACK names ports "client:port", so the set keeps one entry per client.
      clients.withPorts.insert(name.substr(0, name.find(':')));
    }
    jack_free(ports);
  }
  if (char* uuid = jack_get_uuid_for_client_name(look, "PortAudio")) {
    clients.portAudio = true;
    jack_free(uuid);
  }
  jack_client_close(look);
  return clients;
}

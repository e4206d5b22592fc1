/*
 * Hands the news of a JACK server stop from the thread that learns of it to the GUI thread,
 * through one atomic flag.
 */
#include "engine/jack_server_stop.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <atomic>

namespace {
std::atomic<bool> stopNoted{false};
}  // namespace

void noteJackServerStop() { stopNoted = true; }

void reportJackServerStop() {
  // Reading and clearing are one step, so a stop noted meanwhile is not lost; several stops before
  // a call give one message.
  if (!stopNoted.exchange(false)) return;
  wxLogError("%s", wxGetTranslation("Le serveur JACK s'est arrete : les ports Midi et la sortie audio qui passaient "
                                    "par lui sont coupes. Une fois le serveur relance, Outils / Initialisation "
                                    "materiel les rouvre."));
}

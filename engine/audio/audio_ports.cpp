// The output ports of the built-in sound, as the output dispatch reaches
// them.

#include "engine/audio/background_playback.h"
#include "engine/audio/synth_port.h"
#include "engine/engine_steps.h"
#include "engine/midi/port_numbers.h"

bool audioPortAvailable(int port) { return port == kSynthPort && synthOpen(); }

MidiMsg sendToAudioPort(MidiMsg msg, int port) { return port == kSynthPort ? sendToSynthPort(msg) : 0; }

void stopAudioNotes() {
  stopBackgroundPlayers();
  clearSynthSostenuto();
}

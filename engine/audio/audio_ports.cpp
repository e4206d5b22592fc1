// The output ports of the built-in sound, as the output dispatch reaches
// them.

#include "engine/audio/audio_instrument.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/background_playback.h"
#include "engine/audio/synth_port.h"
#include "engine/audio/vst_slots.h"
#include "engine/engine_steps.h"
#include "engine/midi/port_numbers.h"

// Routes the built-in sound's ports to the synth, the live-input instrument or a VST slot. A port
// that is neither of the first two is taken as a VST port, and its slot is counted from
// kFirstVstPort.
bool audioPortAvailable(int port) {
  if (port == kSynthPort) return synthOpen();
  if (port == kAudioInstrumentPort) return audioOutput().audioInstrumentOpen;
  return vstInstrumentOpen(port - kFirstVstPort);
}

MidiMsg sendToAudioPort(MidiMsg msg, int port) {
  if (port == kSynthPort) return sendToSynthPort(msg);
  if (port == kAudioInstrumentPort) return sendToAudioInstrument(msg);
  return sendToVstInstrument(msg, port - kFirstVstPort);
}

// Besides stopping the players, this drops the live inputs' current notes and bend.
void stopAudioNotes() {
  stopBackgroundPlayers();
  resetAudioInstrument();
  clearSynthSostenuto();
}

// Starts the MIDI layer and the engine's worker threads over the machine's
// MIDI devices and runs until a termination signal, which closes every port
// and stops the threads.

#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

#include <memory>

#include "engine/audio/audio_recorder.h"
#include "engine/audio/background_playback.h"
#include "engine/clock_thread.h"
#include "engine/event_thread.h"
#include "engine/midi/midi_input.h"
#include "engine/solution.h"
#include "platform/clock/termination_signals.h"
#include "platform/midi/jack_midi_backend.h"
#include "platform/midi/loopback_midi.h"
#include "platform/midi/midi_ports.h"
#include "platform/midi/rtmidi_backend.h"

namespace {
void installMidiBackend() {
  if (auto alsa = std::make_unique<platform::midi::RtMidiBackend>(); alsa->ok()) {
    platform::midi::installBackend(std::move(alsa));
  } else if (auto jack = std::make_unique<platform::midi::JackMidiBackend>(); jack->ok()) {
    platform::midi::installBackend(std::move(jack));
  } else {
    // No MIDI system at all: the engine still runs, with no devices.
    platform::midi::installBackend(std::make_unique<platform::midi::LoopbackMidi>());
  }
}
}  // namespace

int main(int argc, char** argv) {
  tavuTimer timer;
  tavuThread eventThread;
  // Before any thread starts, so that the signals reach only their thread.
  platform::installTerminationHandler([&] {
    onConsoleCtrl();
    stopMidiFileForwarding();
    waitForAudioRecordings();
    eventThread.stop();
    timer.stop();
    clockThread = nullptr;
  });

  wxInitializer toolkit(argc, argv);
  if (!toolkit.IsOk()) return 1;
  installMidiBackend();
  initMidiEngine();

  clockThread = &timer;
  if (!timer.run()) {
    wxLogError("Can't create thread for MIDI clock");
    clockThread = nullptr;
  }
  cloneSolution();
  if (!eventThread.run()) wxLogError("Can't create thread for MIDI event processor");
  wxLogMessage("Sorvalinte is running; Ctrl-C stops it.");
  for (;;) pause();
}

// Starts the MIDI layer and the engine's worker threads over the machine's
// MIDI devices, loads the user's default documents (copied in from the
// program's resources the first time) and starts the hardware they name,
// then runs until a termination signal, which closes every port and stops
// the threads.

#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <memory>

#include "documents/user_data_folder.h"
#include "engine/audio/audio_recorder.h"
#include "engine/audio/background_playback.h"
#include "engine/clock_thread.h"
#include "engine/document_loads.h"
#include "engine/event_thread.h"
#include "engine/hardware_startup.h"
#include "engine/midi/midi_input.h"
#include "engine/solution.h"
#include "platform/clock/termination_signals.h"
#include "platform/midi/jack_midi_backend.h"
#include "platform/midi/loopback_midi.h"
#include "platform/midi/midi_ports.h"
#include "platform/midi/rtmidi_backend.h"
#include "platform/sound/portaudio_backend.h"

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

// The user's folder with its default documents; they make the solution, and
// the hardware document's devices start.
void loadDefaultSolution() {
  const std::string folder = wxStandardPaths::Get().GetUserDataDir().ToStdString();
  fillUserDataFolder(folder, SORV_RESOURCES_DIR);
  setUserDataFolder(folder);
  cloneSolution();
  loadUserLocked(folder + "/default.tvu");
  loadTranslatorLocked(folder + "/default.tvt");
  currentSolution->filehardware = folder + "/default.tvm";
  if (!restartHardware(true)) wxLogMessage("Not every device of the hardware document started.");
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
  platform::sound::installAudioBackend(std::make_unique<platform::sound::PortAudioBackend>());
  initMidiEngine();

  clockThread = &timer;
  if (!timer.run()) {
    wxLogError("Can't create thread for MIDI clock");
    clockThread = nullptr;
  }
  loadDefaultSolution();
  if (!eventThread.run()) wxLogError("Can't create thread for MIDI event processor");
  wxLogMessage("Sorvalinte is running; Ctrl-C stops it.");
  for (;;) pause();
}

// The program: the MIDI and audio systems of the machine, then the
// application object, whose main window starts everything else.

#include <wx/app.h>
#include <wx/log.h>

#include <memory>

#include "app/startup/gdk_backend.h"
#include "app/startup/my_app.h"
#include "app/startup/termination.h"
#include "app/startup/toolkit_assertions.h"
#include "engine/hardware_startup.h"
#include "engine/jack_server_stop.h"
#include "platform/clock/termination_signals.h"
#include "platform/jack/server_stop.h"
#include "platform/library_messages.h"
#include "platform/midi/jack_midi_backend.h"
#include "platform/midi/loopback_midi.h"
#include "platform/midi/midi_ports.h"
#include "platform/midi/rtmidi_backend.h"
#include "platform/sound/device_roles.h"
#include "platform/sound/jack_audio_backend.h"
#include "platform/sound/portaudio_backend.h"

wxIMPLEMENT_APP_NO_MAIN(MyApp);

namespace {
void installMidiBackend() {
  if (auto alsa = std::make_unique<platform::midi::RtMidiBackend>(); alsa->ok()) {
    platform::midi::installBackend(std::move(alsa));
  } else if (auto jack = std::make_unique<platform::midi::JackMidiBackend>(); jack->ok()) {
    platform::midi::installBackend(std::move(jack));
  } else {
    // No MIDI system at all: the program still runs, with no devices, and
    // the start-up says so with the other devices that did not start.
    platform::midi::installBackend(std::make_unique<platform::midi::LoopbackMidi>());
    setMidiSystemMissing(true);
  }
}
}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts, so that the signals reach only their thread.
  // A terminated program leaves no note sounding and no recording unclosed.
  platform::installTerminationHandler(endOnTerminationSignal);
  // Their own words stay in the log collection; what matters the start-up
  // says itself.
  platform::routeLibraryMessages([](const std::string& text) { wxLogVerbose("%s", text); });
  platform::jack::setServerStopListener(noteJackServerStop);
  installMidiBackend();
  platform::sound::installAudioBackend(std::make_unique<platform::sound::DeviceRoles>(
      std::make_unique<platform::sound::JackAudioBackend>(), std::make_unique<platform::sound::PortAudioBackend>()));
#ifdef NDEBUG
  wxSetAssertHandler(logToolkitAssertion);
#endif
  // The toolkit's debugging notes (menu keys the desktop leaves to the
  // window) are no concern of the player's console.
  wxLog::SetLogLevel(wxLOG_Info);
  preferX11Backend();
  const int exitCode = wxEntry(argc, argv);
  // No one reads the log once the application is gone.
  platform::jack::setServerStopListener(nullptr);
  return exitCode;
}

#include "app/startup/termination.h"

#include <wx/app.h>

#include <future>
#include <memory>

#include "app/shell/main_frame.h"
#include "app/shell/window_globals.h"
#include "app/startup/shutdown.h"
#include "engine/audio/audio_recorder.h"
#include "engine/audio/background_playback.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_out_ports.h"

bool storeConfigurationBeforeTermination(std::chrono::milliseconds limit) {
  wxAppConsole* app = wxTheApp;
  if (!app) return false;
  auto stored = std::make_shared<std::promise<bool>>();
  std::future<bool> done = stored->get_future();
  app->CallAfter([stored] {
    tavuDurmelin* frame = mainFrame;
    stored->set_value(frame && storeConfiguration(*frame));
  });
  return done.wait_for(limit) == std::future_status::ready && done.get();
}

void endOnTerminationSignal() {
  // First: whatever comes after may wait, and the signal's time may end
  // before the closes do.
  silenceMidiOutPorts();
  // Before any device stops: a close that hangs would lose it. Within the
  // handler's time, so that the closes still run when the window does not
  // answer.
  storeConfigurationBeforeTermination(std::chrono::milliseconds(500));
  onConsoleCtrl();
  stopBackgroundPlaybackThreads();
  waitForAudioRecordings();
}

#pragma once
// One performance window alone on its own display, over the MIDI input
// fixture: a solution, the fake clock, loopback ports, and every message
// the program gives itself echoed to output port 0, where the tests read it.

#include <wx/app.h>
#include <wx/uiaction.h>

#include "app/shell/window_globals.h"
#include "tests/app/settle.h"
#include "tests/support/log_capture.h"
#include "tests/support/midi_input_fixture.h"
#include "windows/performance_canvas.h"

template <typename Window>
class PerformanceWindowTest : public MidiInputTest {
 protected:
  PerformanceWindowTest() {
    setUserDataFolder(SORV_RESOURCES_DIR);
    hardware().defaultin = 2;
  }
  ~PerformanceWindowTest() override {
    if (window) window->Close(true);
    settle();
  }

  Window& open() {
    window = new Window(nullptr);
    window->Show();
    window->Raise();
    for (int i = 0; i < 100 && !window->IsShownOnScreen(); ++i) settle(10);
    window->canvas()->SetFocus();
    settle();
    loopback->clearSent();
    return *window;
  }

  // The toolkit's pending work: events, idle handlers, deletions.
  static void settle(int ms = 30) { settleToolkit(ms); }

  // What port 0 got since the last call; the engine's own work on the same
  // input is dropped, so only the echo counts.
  std::vector<MidiMsg> takeSent() {
    std::vector<MidiMsg> messages = sentTo(0);
    loopback->clearSent();
    EngineEvent event;
    MidiMsg msg;
    while (midiInRing.pendingEntries() > 0) popMidiInEvent(event, msg);
    return messages;
  }

  wxPoint onScreen(int x, int y) const { return window->canvas()->ClientToScreen(wxPoint(x, y)); }

  wxUIActionSimulator simulator;
  LogCapture log;
  Window* window = nullptr;
};

#pragma once
// A loopback keyboard on MIDI-in port 0 and a loopback device on output
// port 0, a solution root, the MIDI layer started and its start-up silence
// over. Tests inject input on the test thread and run the engine thread's
// work by hand.

#include "engine/engine_locks.h"
#include "engine/interpreter/event_dispatcher.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/interpreter/velocity_curves.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/processors.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "tests/support/midi_output_fixture.h"

class MidiInputTest : public MidiOutputTest {
 protected:
  MidiInputTest() {
    keyboard = loopback->addDevice(platform::midi::Direction::input, "Keyboard");
    cloneSolution();
    hardwareReady = true;
    initMidiEngine();
    fake->advance(500);
    openPorts({0});
    EXPECT_TRUE(openMidiInPort(0, keyboard, 0, false, 0));
  }
  ~MidiInputTest() override {
    hardwareReady = false;
    recognisers() = Recognisers{};
    resetChannelCurves();
    runEngine();
    TavuSolution* solution = currentSolution;
    currentSolution = nullptr;
    freeSolution(solution);
  }

  TavuMateriel& hardware() { return *currentSolution->hardware; }
  TavuUtilisateur& user() { return *currentSolution->user; }

  void inject(std::vector<std::uint8_t> bytes) { loopback->injectNow(keyboard, bytes); }
  void inject(MidiMsg msg) {
    std::uint8_t bytes[3];
    std::size_t length = platform::midi::unpackShortMessage(msg, bytes);
    inject(std::vector<std::uint8_t>(bytes, bytes + length));
  }
  // The engine thread's work for every entry waiting in the input ring.
  std::vector<EngineEvent> runEngine() {
    std::vector<EngineEvent> events;
    for (std::uint32_t n = midiInRing.pendingEntries(); n > 0; --n) {
      EngineEvent event;
      MidiMsg msg;
      if (!popMidiInEvent(event, msg)) continue;
      events.push_back(event);
      lockEngineMutex();
      dispatchPerformanceEvent(event);
      unlockEngineMutex();
    }
    return events;
  }
  // Input played and interpreted; returns what port 0 got.
  std::vector<MidiMsg> play(std::initializer_list<MidiMsg> messages) {
    loopback->clearSent();
    for (MidiMsg msg : messages) {
      inject(msg);
      runEngine();
    }
    return sentTo(0);
  }

  // Without thru processors every input is echoed straight to the outputs;
  // this one cancels the echo so that only the interpreter plays.
  void cancelThruEcho() { hardware().thruProcessors.insert(nullptr, -1)->cancel = 1; }

  int keyboard = 0;
};

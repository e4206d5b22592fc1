#pragma once
// The engine as it runs on stage, over whatever MIDI backend is installed
// and the real clock: a solution root in which only the interpreter plays
// (no echo of the input, no humanisation), the MIDI layer past its start-up
// silence, input port 0 and output port 0, and the engine thread.

#include <chrono>
#include <thread>

#include "engine/event_thread.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/processors.h"
#include "engine/solution.h"

class StageEngine {
 public:
  StageEngine() {
    cloneSolution();
    currentSolution->hardware->thruProcessors.insert(nullptr, -1)->cancel = 1;
    currentSolution->user->zeroalea = 1;
    hardwareReady = true;
  }
  StageEngine(const StageEngine&) = delete;
  StageEngine& operator=(const StageEngine&) = delete;
  ~StageEngine() {
    events.stop();
    closeAllPorts();
    hardwareReady = false;
    TavuSolution* solution = currentSolution;
    currentSolution = nullptr;
    freeSolution(solution);
  }

  // Once the documents are set up; false when a port or the thread failed.
  bool start(int inputDevice = 0, int outputDevice = 0) {
    initMidiEngine();
    // The start-up silence's timer may come late on a busy machine.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!midiInputEnabled && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return midiInputEnabled && openMidiOutPort(0, outputDevice, 0) && openMidiInPort(0, inputDevice, 0, false, 0) &&
           events.run();
  }

  tavuThread events;
};
